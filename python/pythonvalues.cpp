/*
 * Converts single Python values to the texts, codes and units the calculation takes, and figures
 * back to Python objects. Numbers become text, so a number and a typed str follow the same path
 * afterwards. Type tests run from the narrow to the broad, because Python and numpy classes
 * overlap, and they rely on the record in Classes() having been filled by the module's
 * initialisation. Values that do not fit raise ValueError or TypeError naming the argument.
 */
#include "pythonvalues.h"

#include <cmath>

#include "resultformat.h"

namespace py = pybind11;

namespace tavolin {

namespace {

bool IsInstance(py::handle value, py::handle type) { return PyObject_IsInstance(value.ptr(), type.ptr()) == 1; }

std::string TypeName(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

std::string Repr(py::handle value)
{
    // repr() of a str with a lone surrogate is itself printable ASCII-safe text.
    return Utf8Text(py::repr(value), "repr");
}

// Python's bool is a subclass of int, so PyLong_Check accepts True; callers test for bool first,
// or True would pass as 1. numpy's bool is a class apart and needs its own test.
bool IsBool(py::handle value) { return PyBool_Check(value.ptr()) || IsInstance(value, Classes().numpyBool); }

}  // namespace

ModuleClasses& Classes()
{
    static ModuleClasses classes;
    return classes;
}

py::object FigureObject(const FigureField& field, const std::optional<double>& value)
{
    if (!value)
        return py::none();
    // The cast drops any fraction, so 12.0 becomes 12.
    if (field.format == FigureFormat::Integer)
        return py::int_(static_cast<long long>(*value));
    return py::float_(*value);
}

// Copies the text with its length, so a NUL inside it is kept and the caller can test for it. The
// source buffer belongs to the str object and must not outlive it.
std::string Utf8Text(py::handle str, std::string_view key)
{
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(str.ptr(), &size);
    if (!data) {
        PyErr_Clear();
        const py::object escaped = py::reinterpret_steal<py::object>(PyObject_ASCII(str.ptr()));
        throw py::value_error(std::string(key) + ": " + (escaped ? escaped.cast<std::string>() : "the text") +
                              " is not valid text (it holds a lone surrogate)");
    }
    return std::string(data, static_cast<std::size_t>(size));
}

// Reports a bad number through `error` instead of throwing, and touches no Python object, so it
// does not need the GIL.
std::optional<std::string> NumberText(double value, std::string_view key, std::string& error)
{
    if (std::isfinite(value))
        return FormatShortest(value);
    error = std::string(key) + ": " + (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") +
            " is not a finite number";
    return std::nullopt;
}

std::string BoxText(py::handle value, std::string_view key)
{
    const std::string name(key);
    if (py::isinstance<py::str>(value))
        return Utf8Text(value, key);
    if (IsBool(value))
        throw py::value_error(name + ": a bool is not a value (" + Repr(value) + ")");
    if (PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()) || IsInstance(value, Classes().numpyNumber)) {
        // numpy's complex types are also numpy numbers, so they must be turned away before the
        // conversion to double.
        if (IsInstance(value, Classes().numpyComplex))
            throw py::type_error(name + ": a complex number is not a value");
        const double v = PyFloat_AsDouble(value.ptr());
        // -1.0 is both a valid value and the error mark of PyFloat_AsDouble; only a pending
        // exception tells them apart. An int such as 10**400 ends here, while a plain -1 goes on.
        if (v == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw py::value_error(name + ": " + Repr(value) + " is beyond the range of a double");
        }
        if (!std::isfinite(v))
            throw py::value_error(name + ": " + Repr(value) + " is not a finite number");
        return FormatShortest(v);
    }
    throw py::type_error(name + ": expected a number or a str, got " + TypeName(value));
}

// Accepts a name, its digit as text, an integer or a whole float. Whatever matches none of these
// falls through to the one ValueError at the end.
int Rectifier(py::handle value)
{
    if (py::isinstance<py::str>(value)) {
        const std::string text = Utf8Text(value, "rectifier");
        if (text == "constant" || text == "1")
            return 1;
        if (text == "12-pulse" || text == "2")
            return 2;
        if (text == "single-phase" || text == "3")
            return 3;
    } else if (!IsBool(value) && (PyLong_Check(value.ptr()) || IsInstance(value, Classes().numpyInteger))) {
        const long long type = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())).ptr());
        // An integer too large for long long leaves an exception pending. It is cleared so that
        // the value is refused like any other code out of range.
        if (PyErr_Occurred())
            PyErr_Clear();
        else if (type >= 1 && type <= 3)
            return static_cast<int>(type);
    } else if (PyFloat_Check(value.ptr()) || IsInstance(value, Classes().numpyFloating)) {
        // A column of codes that pandas read as floats (a CSV with a gap elsewhere) holds 1.0.
        const double type = PyFloat_AsDouble(value.ptr());
        // Exact comparison: 2.0 gives 2, while 1.5 and NaN match nothing and are refused.
        if (type == 1 || type == 2 || type == 3)
            return static_cast<int>(type);
    }
    throw py::value_error("rectifier: expected \"constant\", \"12-pulse\", \"single-phase\" or 1, 2, 3, got " +
                          Repr(value));
}

MeasuredUnit Unit(py::handle value)
{
    if (py::isinstance<py::str>(value)) {
        if (const auto unit = ParseMeasuredUnit(Utf8Text(value, "unit")))
            return *unit;
    }
    throw py::value_error("unit: expected one of " + MeasuredUnitNames(", ") + ", got " + Repr(value));
}

bool IsMissing(py::handle value)
{
    if (value.is_none())
        return true;
    if (PyFloat_Check(value.ptr()) || IsInstance(value, Classes().numpyFloating))
        return std::isnan(PyFloat_AsDouble(value.ptr()));
    // pandas' NA is recognised by its type's name and module, so pandas need not be imported. The
    // rfind from position 0 tests that the module name starts with "pandas".
    const py::handle type = py::type::handle_of(value);
    return py::str(type.attr("__name__")).cast<std::string>() == "NAType" &&
           py::str(type.attr("__module__")).cast<std::string>().rfind("pandas", 0) == 0;
}

// An empty result means the text is accepted. `shown` is separate from `text` so that the message
// can quote the value as the caller wrote it and not its converted form.
std::string MeasuredTextError(const std::string& text, MeasuredUnit unit, const std::string& shown)
{
    if (MeasuredExposure(text, unit))
        return {};
    return "measured: " + shown + " is not a positive number (give None to use the output table)";
}

std::optional<std::string> Measured(py::handle value, MeasuredUnit unit)
{
    // Must come before BoxText, which refuses NaN as not finite: a float NaN means no measurement
    // here, while infinity still raises. The str "nan" is not missing and is checked as text.
    if (IsMissing(value))
        return std::nullopt;
    std::string text = BoxText(value, "measured");
    if (std::string error = MeasuredTextError(text, unit, Repr(value)); !error.empty())
        throw py::value_error(error);
    return text;
}

}  // namespace tavolin
