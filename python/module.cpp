#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "calculator.h"
#include "datalocation.h"
#include "grid.h"
#include "inputtable.h"
#include "pythonvalues.h"
#include "resultformat.h"
#include "version.h"

namespace py = pybind11;
using namespace pybind11::literals;
using namespace tavolin;

namespace {

// The directory this module was loaded from.
std::filesystem::path ModuleDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path() : path.parent_path();
}

py::object OptionalNumber(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::object(py::none()); }

py::array_t<double> SpectrumArray(const Grid& grid)
{
    py::array_t<double> a(kBinCount);
    std::copy(grid.begin() + 1, grid.end(), a.mutable_data());
    return a;
}

py::dict InputsDict(const FreshOkRequest& in)
{
    py::dict d;
    for (const InputField& f : kInputFields)
        d[py::str(std::string(f.key))] = in.texts[Index(f.box)];
    d["rectifier"] = in.rectifierType;
    d["measured"] = in.measured ? py::object(py::str(*in.measured)) : py::object(py::none());
    d["unit"] = std::string(MeasuredUnitName(in.unit));
    return d;
}

CalculatorArguments Arguments(py::object kv, py::object angle, py::object inherent, py::object al, py::object cu,
                              py::object mas, py::object rectifier, py::object measured, py::object unit)
{
    CalculatorArguments a;
    const std::array<py::object, kTextBoxCount> byKey{kv, angle, inherent, al, cu, mas};
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        a.boxes[k] = byKey[k];
    a.rectifier = std::move(rectifier);
    a.measured = std::move(measured);
    a.unit = std::move(unit);
    return a;
}

std::optional<std::filesystem::path> DataDir(const py::object& dataDir)
{
    if (dataDir.is_none())
        return std::nullopt;
    return std::filesystem::path(py::str(py::module_::import("os").attr("fspath")(dataDir)).cast<std::string>());
}

constexpr const char* kModuleDoc = R"(Tavolin's X-ray spectrum calculation for scripts.

From the settings of an X-ray tube (tube voltage, target angle, inherent filtration, added
aluminium and copper, rectifier, mAs) the calculation models the photon spectrum of a tungsten
target, filters it, and gives at 1 m from the focus the exposure (C/kg), air kerma (Gy), water
absorbed dose (Gy), photon fluence (cm^-2) and energy fluence (J/cm^2), with the beam quality
(half-value layers, homogeneity, mean and effective energy). The numbers are those of the window
and of tavolin-calc, bit for bit: the same code computes them.

    >>> import tavolin
    >>> calc = tavolin.Calculator()
    >>> r = calc.compute(kv=80, al=1, rectifier="single-phase")
    >>> r.labels["air_kerma"], round(r.hvl1_mm_al, 3)
    ('1.99E-05', 2.853)
    >>> many = calc.compute_many(kv=range(60, 151, 10), cu=[[0], [0.1]])
    >>> many.hvl1_mm_al.shape
    (2, 10)

Every value is read as the window reads the text typed into its box: a str as it is
("1 00" is 100), a number as the shortest text that reads back as the same double.
Corrections the window makes (30..150 kV, at least 1 mm Al inherent) come back as warnings.
)";

constexpr const char* kComputeDoc = R"(One press of OK in a freshly started window.

kv        peak tube voltage, kV (held within 30..150 with a warning)
angle     target angle, degrees
inherent  inherent filtration, mm Al equivalent (at least 1, with a warning)
al, cu    added aluminium and copper filters, mm
mas       tube current-time product, mAs
rectifier "constant" (1), "12-pulse" (2) or "single-phase" (3)
measured  measured value at 1 m in `unit`, used instead of the output table; None: the table
unit      "C/kg" or "R" (exposure), "Gy" (air kerma)

Raises ValueError for NaN, infinities, bools, an unknown rectifier or unit, and a measured value
that is not a positive number; TypeError for a value that is neither a number nor a str;
tavolin.Refused when the inputs give no usable spectrum or result.
)";

constexpr const char* kComputeManyDoc = R"(Many computations at once: every argument may be a single value or a sequence or numpy array
(also of texts), and they are broadcast against each other as numpy broadcasts, e.g.
kv=[60, 80, 100] with cu=[[0], [0.1]] gives shape (2, 3). Each element is one row, computed
from a fresh start, equal to compute() with the row's values.

The rows are computed in C++ on `threads` threads (None or 0: every core this process may run
on) with the GIL released.

A row that is refused, or whose values compute() would reject, does not raise: its numbers are
NaN and `error` holds the message (an empty str for a computed row). A single value (not a
sequence) that is invalid raises, as in compute(); so does a shape mismatch. For rows without a
measured value inside a sequence of them, give None.
)";

constexpr const char* kCalculatorDoc = R"(Calculator(data_dir=None)

Loads the two data files once: Mus2018.dat (attenuation and energy-absorption coefficients) and
default-output.op (tube output at 1 m per mAs). Each is looked for on its own in the working
directory, then in the data installed with this module (share/tavolin of its installation, or
the copy beside the module in a build tree); with `data_dir`, there only. `data_files` says
which files were read. A file that cannot be found, read or parsed raises tavolin.DataFileError.

A Calculator is immutable once made; any number of threads may use it at once.
)";

constexpr const char* kResultDoc = R"(The result of Calculator.compute().

Attributes are named as tavolin-calc's JSON keys: the five quantities at 1 m (exposure C/kg,
air_kerma Gy, water_dose Gy, fluence cm^-2, energy_fluence J/cm^2), exposure_at_1m (C/kg),
exposure_source (1 measured, 2 output table), filter_correction, spectrum_peak, energies_kev and
spectrum (numpy arrays over bins 1..300, 0.5..150 keV; relative photon fluence, unit sum), the
beam quality (hvl1_mm_al, hvl2_mm_al, homogeneity, mean_energy_kev, effective_energy_kev: None
when no energy has the attenuation of HVL1), warnings (the window's texts, in order),
corrected_texts ({"kv", "inherent"} after the limits), inputs (the box texts as read) and labels
(the five values as the window shows them, "0.00E+00").
)";

constexpr const char* kResultsDoc = R"(The results of Calculator.compute_many().

The same attribute names as Result, each a numpy array in the broadcast shape of the arguments:
float64 for the numbers (NaN for a row without values), int64 for exposure_source (0 for a row
without values), object arrays for warnings (a list per row) and error (an empty str for a
computed row); labels, corrected_texts and inputs are dicts of such arrays; spectrum has one
more axis of 300 bins, energies_kev is the one axis of them. len() is the number of rows.
records() gives one dict per row, e.g. for pandas.DataFrame(results.records()).
)";

}  // namespace

PYBIND11_MODULE(tavolin, m)
{
    m.doc() = kModuleDoc;
    m.attr("__version__") = kVersion;

    const py::module_ numpy = py::module_::import("numpy");
    ModuleClasses& classes = Classes();
    classes.numpyBool = py::object(numpy.attr("bool_")).release();
    classes.numpyNumber = py::object(numpy.attr("number")).release();
    classes.numpyInteger = py::object(numpy.attr("integer")).release();
    classes.numpyComplex = py::object(numpy.attr("complexfloating")).release();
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

    py::class_<Result> result(m, "Result", kResultDoc);
    const std::map<std::string_view, const char*> quantityDocs{
        {"exposure", "Exposure at 1 m, C/kg."},
        {"air_kerma", "Air kerma at 1 m, Gy."},
        {"water_dose", "Water absorbed dose at 1 m, Gy."},
        {"fluence", "Photon fluence at 1 m, cm^-2."},
        {"energy_fluence", "Energy fluence at 1 m, J/cm^2."}};
    for (const ResultField& f : kResultFields)
        result.def_property_readonly(
            std::string(f.key).c_str(), [value = f.value](const Result& r) { return r.outcome.ok.quantities.*value; },
            quantityDocs.at(f.key));
    result
        .def_property_readonly("exposure_at_1m", [](const Result& r) { return r.outcome.ok.exposureAt1m; },
                               "Exposure at 1 m in force, C/kg.")
        .def_property_readonly("exposure_source", [](const Result& r) { return r.outcome.exposureSource; },
                               "1: the measured value, 2: the output table.")
        .def_property_readonly("filter_correction", [](const Result& r) { return r.outcome.ok.spectrum.filterCorrection; },
                               "Air kerma behind the user's filtration over that behind the table's reference filtration.")
        .def_property_readonly("spectrum_peak", [](const Result& r) { return r.outcome.ok.spectrum.peak; },
                               "Largest value of the spectrum.")
        .def_property_readonly("energies_kev", [](const Result&) {
            py::array_t<double> e(kBinCount);
            for (int i = 1; i <= kBinCount; ++i)
                e.mutable_data()[i - 1] = BinEnergy(i);
            return e;
        }, "Photon energies of the bins, keV: 0.5, 1.0, ... 150.0.")
        .def_property_readonly("spectrum", [](const Result& r) { return SpectrumArray(r.outcome.ok.spectrum.spectrum); },
                               "Relative photon fluence per 0.5 keV bin (unit sum), over energies_kev.")
        .def_property_readonly("hvl1_mm_al", [](const Result& r) {
            return OptionalNumber(r.outcome.quality ? std::optional(r.outcome.quality->hvl1MmAl) : std::nullopt);
        }, "First half-value layer, mm Al.")
        .def_property_readonly("hvl2_mm_al", [](const Result& r) {
            return OptionalNumber(r.outcome.quality ? std::optional(r.outcome.quality->hvl2MmAl) : std::nullopt);
        }, "Second half-value layer, mm Al.")
        .def_property_readonly("homogeneity", [](const Result& r) {
            return OptionalNumber(r.outcome.quality ? std::optional(r.outcome.quality->homogeneity) : std::nullopt);
        }, "Homogeneity coefficient HVL1 / HVL2.")
        .def_property_readonly("mean_energy_kev", [](const Result& r) {
            return OptionalNumber(r.outcome.quality ? std::optional(r.outcome.quality->meanEnergyKeV) : std::nullopt);
        }, "Fluence-weighted mean photon energy, keV.")
        .def_property_readonly("effective_energy_kev", [](const Result& r) {
            return OptionalNumber(r.outcome.quality ? r.outcome.quality->effectiveEnergyKeV : std::nullopt);
        }, "Energy whose aluminium attenuation coefficient is ln 2 / HVL1, keV; None when none has it.")
        .def_property_readonly("warnings", [](const Result& r) { return JapaneseTexts(r.outcome.ok.warnings); },
                               "The window's warnings, in the order shown.")
        .def_property_readonly("corrected_texts", [](const Result& r) {
            py::dict d;
            d["kv"] = r.outcome.ok.texts[Index(TextBox::Text1)];
            d["inherent"] = r.outcome.ok.texts[Index(TextBox::Text2)];
            return d;
        }, "The voltage and inherent-filtration boxes after the limits were applied.")
        .def_property_readonly("inputs", [](const Result& r) { return InputsDict(r.inputs); },
                               "The box texts, rectifier (1..3), measured text and unit as read.")
        .def_property_readonly("labels", [](const Result& r) {
            py::dict d;
            for (const ResultField& f : kResultFields)
                d[py::str(std::string(f.key))] = r.outcome.ok.labels[Index(f.label)];
            return d;
        }, "The five quantities as the window shows them (\"0.00E+00\"), by the same keys.")
        .def("__repr__", [](const Result& r) {
            std::string s = "<tavolin.Result";
            for (const ResultField& f : kResultFields)
                s += " " + std::string(f.key) + "=" + r.outcome.ok.labels[Index(f.label)];
            if (r.outcome.quality)
                s += " hvl1_mm_al=" + FormatShortest(r.outcome.quality->hvl1MmAl);
            return s + ">";
        });

    py::class_<Results> results(m, "Results", kResultsDoc);
    for (const std::string& name : Results::Names())
        results.def_property_readonly(name.c_str(), [name](const Results& r) { return r.Get(name); },
                                      ("As Result." + name + ", one per row.").c_str());
    results.def_property_readonly("shape", &Results::Shape, "The broadcast shape of the arguments.")
        .def("__len__", &Results::Rows)
        .def("records", &Results::Records, py::kw_only(), "spectrum"_a = false,
             "One dict per row (C order): the inputs, corrected_kv, corrected_inherent, warnings, "
             "exposure_source, the quantities, their labels (<key>_label), the beam quality and error; "
             "with spectrum=True also the spectrum. pandas.DataFrame(results.records()) makes a table.")
        .def("__repr__", [](const Results& r) {
            return "<tavolin.Results shape=" + std::string(py::str(r.Shape())) + ">";
        });

    py::class_<Calculator>(m, "Calculator", kCalculatorDoc)
        .def(py::init([](const py::object& dataDir) {
                 return Calculator(DataDir(dataDir),
                                   DataSearchPath(ModuleDirectory(), TAVOLIN_MODULE_TO_DATADIR));
             }),
             "data_dir"_a = py::none())
        .def_property_readonly("data_files", [](const Calculator& c) {
            py::dict d;
            for (const DataFileLocation& f : c.DataFiles())
                d[py::str(f.name)] = py::dict("path"_a = f.path->string(), "sha256"_a = f.sha256);
            return d;
        }, "The data files read, by file name, as tavolin-calc's JSON key data_files: {\"path\": the file "
           "read, \"sha256\": the SHA-256 of its bytes}.")
        .def("compute",
             [](const Calculator& c, py::object kv, py::object angle, py::object inherent, py::object al,
                py::object cu, py::object mas, py::object rectifier, py::object measured, py::object unit) {
                 return c.Compute(Arguments(kv, angle, inherent, al, cu, mas, rectifier, measured, unit));
             },
             kComputeDoc, py::kw_only(), "kv"_a = 100, "angle"_a = 12, "inherent"_a = 2.5, "al"_a = 0, "cu"_a = 0,
             "mas"_a = 1, "rectifier"_a = "constant", "measured"_a = py::none(), "unit"_a = "C/kg")
        .def("compute_many",
             [](const Calculator& c, py::object kv, py::object angle, py::object inherent, py::object al,
                py::object cu, py::object mas, py::object rectifier, py::object measured, py::object unit,
                py::object threads) {
                 int n = 0;
                 if (!threads.is_none()) {
                     if (PyBool_Check(threads.ptr()) || !PyLong_Check(threads.ptr()) || threads.cast<long long>() < 0)
                         throw py::value_error("threads: expected None or a whole number >= 0, got " +
                                               std::string(py::repr(threads)));
                     n = static_cast<int>(std::min<long long>(threads.cast<long long>(), 1024));
                 }
                 return c.ComputeMany(Arguments(kv, angle, inherent, al, cu, mas, rectifier, measured, unit), n);
             },
             kComputeManyDoc, py::kw_only(), "kv"_a = 100, "angle"_a = 12, "inherent"_a = 2.5, "al"_a = 0,
             "cu"_a = 0, "mas"_a = 1, "rectifier"_a = "constant", "measured"_a = py::none(), "unit"_a = "C/kg",
             "threads"_a = py::none());
}
