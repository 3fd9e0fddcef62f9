#include "pythonvalues.h"

#include <cmath>

#include "resultformat.h"

namespace py = pybind11;

namespace tavolin {

namespace {

bool IsInstance(py::handle value, py::handle type) { return PyObject_IsInstance(value.ptr(), type.ptr()) == 1; }

std::string TypeName(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

}  // namespace

ModuleClasses& Classes()
{
    static ModuleClasses classes;
    return classes;
}

std::string BoxText(py::handle value, std::string_view key)
{
    const std::string name(key);
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    if (PyBool_Check(value.ptr()) || IsInstance(value, Classes().numpyBool))
        throw py::value_error(name + ": a bool is not a value (" + std::string(py::repr(value)) + ")");
    if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()) || IsInstance(value, Classes().numpyNumber)) {
        if (IsInstance(value, Classes().numpyComplex))
            throw py::type_error(name + ": a complex number is not a value");
        const double v = PyFloat_AsDouble(value.ptr());
        if (v == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error(name + ": " + std::string(py::repr(value)) + " is beyond the range of a double");
        }
        if (!std::isfinite(v))
            throw py::value_error(name + ": " + std::string(py::repr(value)) + " is not a finite number");
        return FormatShortest(v);
    }
    throw py::type_error(name + ": expected a number or a str, got " + TypeName(value));
}

int Rectifier(py::handle value)
{
    if (py::isinstance<py::str>(value)) {
        const std::string text = value.cast<std::string>();
        if (text == "constant" || text == "1")
            return 1;
        if (text == "12-pulse" || text == "2")
            return 2;
        if (text == "single-phase" || text == "3")
            return 3;
    } else if (!PyBool_Check(value.ptr()) && !IsInstance(value, Classes().numpyBool) &&
               (PyLong_Check(value.ptr()) || IsInstance(value, Classes().numpyInteger))) {
        const long long type = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())).ptr());
        if (PyErr_Occurred())
            PyErr_Clear();
        else if (type >= 1 && type <= 3)
            return static_cast<int>(type);
    }
    throw py::value_error("rectifier: expected \"constant\", \"12-pulse\", \"single-phase\" or 1, 2, 3, got " +
                          std::string(py::repr(value)));
}

MeasuredUnit Unit(py::handle value)
{
    if (py::isinstance<py::str>(value)) {
        if (const auto unit = ParseMeasuredUnit(value.cast<std::string>()))
            return *unit;
    }
    throw py::value_error("unit: expected one of " + MeasuredUnitNames(", ") + ", got " + std::string(py::repr(value)));
}

std::optional<std::string> Measured(py::handle value, MeasuredUnit unit)
{
    if (value.is_none())
        return std::nullopt;
    std::string text = BoxText(value, "measured");
    if (!MeasuredExposure(text, unit))
        throw py::value_error("measured: " + std::string(py::repr(value)) +
                              " is not a positive number (give None to use the output table)");
    return text;
}

}  // namespace tavolin
