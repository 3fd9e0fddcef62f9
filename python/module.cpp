/*
 * Builds the extension module: its constants, exception classes, field tables, free functions and
 * the Calculator class. Initialisation first fills the shared class record that value conversion
 * reads, then publishes the tables, then registers the classes, and last lets the dose and export
 * code add their parts. A call from Python passes through KeywordArguments into a Calculator
 * method, which holds the data read when it was constructed. The helpers above the module
 * definition settle where that data is sought.
 */
#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "calculator.h"
#include "export.h"
#include "datalocation.h"
#include "figuretable.h"
#include "grid.h"
#include "inputtable.h"
#include "parallelrows.h"
#include "pendingquality.h"
#include "pythonvalues.h"
#include "resultformat.h"
#include "roomdose.h"
#include "textarray.h"
#include "version.h"

namespace py = pybind11;
using namespace pybind11::literals;
using namespace tavolin;

// The compiled half of the tavolin package: the calculation on C++ values. The package's Python
// half (tavolin/__init__.py) makes the public classes of it.

namespace {

// The directory this module was loaded from.
std::filesystem::path ModuleDirectory()
{
    // dladdr finds the shared object that contains an address, and this function's own address
    // lies in the module. canonical() then makes the path absolute and resolves symbolic links, so
    // a linked module is located by its real directory. Failure of either step gives an empty
    // path.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path() : path.parent_path();
}

// The data directory as given: a str (os.fspath of a path-like object, decoded as the file
// system does for bytes); a NUL in it is refused, as the operating system would cut it there.
std::optional<std::filesystem::path> DataDir(const py::object& dataDir)
{
    if (dataDir.is_none())
        return std::nullopt;
    const py::object os = py::module_::import("os");
    // fspath raises TypeError for an object that is no path, and fsdecode turns bytes into str.
    // Bytes that do not decode become lone surrogates, which Utf8Text then refuses with
    // ValueError.
    const py::object text = os.attr("fsdecode")(os.attr("fspath")(dataDir));
    const std::string path = Utf8Text(text, "data_dir");
    if (path.find('\0') != std::string::npos)
        throw py::value_error("data_dir: " + Utf8Text(py::repr(text), "data_dir") + " holds a NUL character");
    // An empty path joined with a file name is just that name, which would quietly mean the
    // working directory.
    if (path.empty())
        throw py::value_error("data_dir: an empty path names no directory (give None for the usual places)");
    return std::filesystem::path(path);
}

}  // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The calculation behind the tavolin package; use tavolin, not this module.";
    m.attr("version") = kVersion;
    m.attr("BIN_COUNT") = kBinCount;
    m.attr("BIN_WIDTH_KEV") = kBinWidthKeV;

    const py::module_ numpy = py::module_::import("numpy");
    // A reference to the one record that the conversion functions read, so it has to be filled
    // before any Python value is converted.
    ModuleClasses& classes = Classes();
    // release() gives up ownership without dropping the reference. The classes thus stay alive for
    // the rest of the process, and no destructor touches them after the interpreter has shut down.
    classes.numpyBool = py::object(numpy.attr("bool_")).release();
    classes.numpyNumber = py::object(numpy.attr("number")).release();
    classes.numpyInteger = py::object(numpy.attr("integer")).release();
    classes.numpyFloating = py::object(numpy.attr("floating")).release();
    classes.numpyComplex = py::object(numpy.attr("complexfloating")).release();
    // The part before the last dot becomes the exception's __module__, so tracebacks show it as
    // belonging to the package and not to _core. With no base given, it derives from Exception.
    classes.dataFileError = PyErr_NewExceptionWithDoc(
        "tavolin.DataFileError",
        "A data file could not be found, read or parsed. str() is the message the window shows; the "
        "attributes file, line, field (1-based; 0 when the failure has no place in the file) and reason "
        "say where and why.",
        nullptr, nullptr);
    classes.refused = PyErr_NewExceptionWithDoc(
        "tavolin.Refused",
        "The inputs give no usable result (e.g. a target angle of 0, or filters that absorb every photon). "
        "str() and `message` are the window's message, `reason` names the refusal (e.g. "
        "\"angle_undefined\"), `warnings` the window's warnings in order, the message last.",
        nullptr, nullptr);
    m.attr("DataFileError") = classes.dataFileError;
    m.attr("Refused") = classes.refused;

    // Every input, as (key, default, unit, place, optional, description), in table order: the
    // main window's boxes ("window"), then the entrance dose's ("entrance_dose"), which are
    // optional (None: not given).
    py::list inputFields;
    // The keys, defaults and units are read from the same table that KeywordArguments follows. An
    // optional input is listed with an empty default text, its flag telling Python that it may be
    // left out.
    for (const InputField& f : kInputFields)
        inputFields.append(py::make_tuple(std::string(f.key), std::string(f.optional ? "" : f.defaultText),
                                          std::string(f.unit),
                                          f.place == InputPlace::MainWindow ? "window" : "entrance_dose", f.optional,
                                          std::string(f.captionEn)));
    m.attr("INPUT_FIELDS") = inputFields;
    py::list resultFields;
    for (const ResultField& f : kResultFields)
        resultFields.append(py::make_tuple(std::string(f.key), std::string(f.labelColumn), std::string(f.unit)));
    m.attr("RESULT_FIELDS") = resultFields;
    // Every figure of a result, as (key, kind, description, unit, whole number), in table order.
    py::list figures;
    for (const FigureField& f : kFigures) {
        // The last branch takes every kind not tested before it, so a new FigureKind would be
        // published as "entrance_dose" until it has a branch of its own.
        const char* kind = f.kind == FigureKind::Result        ? "result"
                           : f.kind == FigureKind::Source      ? "source"
                           : f.kind == FigureKind::Spectrum    ? "spectrum"
                           : f.kind == FigureKind::BeamQuality ? "beam_quality"
                                                               : "entrance_dose";
        figures.append(py::make_tuple(std::string(f.key), kind, DescriptionEn(f), std::string(f.unit),
                                      f.format == FigureFormat::Integer));
    }
    m.attr("FIGURES") = figures;

    m.def("usable_cores", &UsableCores, "The number of processors this process may run on.");
    m.def("energies", [] {
        // BinEnergy counts bins from 1 and the array from 0, so bin 1 goes to element 0 and bin
        // kBinCount to the last.
        py::array_t<double> e(kBinCount);
        for (int i = 1; i <= kBinCount; ++i)
            e.mutable_data()[i - 1] = BinEnergy(i);
        return e;
    });
    // Accepts an array of any shape. The conversion yields contiguous doubles in row-major order,
    // so one index k reaches every element: in a 2 by 3 array, k = 4 is row 1, column 1. A 0-d
    // value has an empty shape and a size of 1, so it makes one text.
    m.def("format_results", [](const py::array_t<double, py::array::c_style | py::array::forcecast>& values) {
        const double* v = values.data();
        const auto rows = static_cast<std::size_t>(values.size());
        const py::tuple shape = py::cast(std::vector<py::ssize_t>(values.shape(), values.shape() + values.ndim()));
        return TextArray(shape, rows, [&](std::size_t k) -> std::optional<std::string> {
            return std::isnan(v[k]) ? std::string() : FormatResult(v[k]);
        });
    }, "The values as the window shows them (\"0.00E+00\"), an empty text for NaN.");

    // No constructor is bound, so Python cannot make one itself and only receives those that C++
    // returns.
    py::class_<PendingQuality>(m, "PendingQuality").def("compute", &PendingQuality::Compute);

    py::class_<Calculator>(m, "Calculator")
        .def(py::init([](const py::object& dataDir) {
                 // DataDir gives nullopt for None, which selects the search through the usual
                 // places; a given directory is used alone. The files are read here, once for each
                 // Calculator.
                 return Calculator(DataDir(dataDir), DataSearchPath(ModuleDirectory(), TAVOLIN_MODULE_TO_DATADIR));
             }),
             "data_dir"_a)
        .def_property_readonly("data_files", [](const Calculator& c) {
            py::list files;
            for (const DataFileInUse& f : c.DataFiles())
                files.append(py::make_tuple(f.location.name, f.location.path->string(), f.location.sha256, f.place));
            return files;
        })
        .def("compute", [](const Calculator& c, const py::kwargs& kw) { return c.Compute(KeywordArguments(kw, "compute")); })
        .def("time_calculation",
             [](const Calculator& c, long count, bool withBeamQuality, const py::kwargs& kw) {
                 // count and withBeamQuality have no argument names bound, so they are passed by
                 // position and everything given by keyword goes to KeywordArguments. compute_many
                 // treats threads and spectra the same way.
                 return c.TimeCalculation(KeywordArguments(kw, "time_calculation"), count, withBeamQuality);
             })
        .def("compute_many",
             [](const Calculator& c, int threads, bool spectra, const py::kwargs& kw) {
                 return c.ComputeMany(KeywordArguments(kw, "compute_many"), threads, spectra);
             });
    // Every input of compute as a Python signature reads it, defaults included, for the Python
    // half's signatures and docstrings.
    m.attr("KEYWORD_SIGNATURE") = KeywordSignature();
    RegisterPatientDose(m);
    // Has to follow the Calculator registration above, as it fetches that class from the module to
    // add methods to it.
    RegisterSpectrumExport(m);
}
