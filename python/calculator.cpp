#include "calculator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "parallelrows.h"
#include "pythonvalues.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tavolin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void RaiseDataFileError(const DataFileError& e)
{
    py::object error = py::reinterpret_borrow<py::object>(Classes().dataFileError)(e.Message());
    error.attr("file") = e.file;
    error.attr("line") = e.line;
    error.attr("field") = e.field;
    error.attr("reason") = e.reason.Japanese();
    PyErr_SetObject(Classes().dataFileError.ptr(), error.ptr());
    throw py::error_already_set();
}

[[noreturn]] void RaiseRefused(const OkResult& ok)
{
    py::object error = py::reinterpret_borrow<py::object>(Classes().refused)(ok.refusal->message.Japanese());
    error.attr("message") = ok.refusal->message.Japanese();
    error.attr("reason") = std::string(ok.refusal->message.Key());
    error.attr("warnings") = py::cast(JapaneseTexts(ok.warnings));
    PyErr_SetObject(Classes().refused.ptr(), error.ptr());
    throw py::error_already_set();
}

// The arguments in one list: the six boxes, rectifier, unit, measured.
constexpr std::size_t kRectifierArgument = kTextBoxCount;
constexpr std::size_t kUnitArgument = kTextBoxCount + 1;
constexpr std::size_t kMeasuredArgument = kTextBoxCount + 2;
constexpr std::size_t kArgumentCount = kTextBoxCount + 3;

std::array<py::object, kArgumentCount> ArgumentList(const CalculatorArguments& a)
{
    std::array<py::object, kArgumentCount> list;
    for (std::size_t k = 0; k < kTextBoxCount; ++k)
        list[k] = a.boxes[k];
    list[kRectifierArgument] = a.rectifier;
    list[kUnitArgument] = a.unit;
    list[kMeasuredArgument] = a.measured;
    return list;
}

// One argument of compute_many: a single value used by every row, or one value per row.
struct Column {
    bool single = true;
    py::object value;  // the single value
    py::list items;    // the values of the rows, flattened in C order
    py::handle At(std::size_t row) const { return single ? value : items[row]; }
};

// Reads argument `a` of a row into `in`; raises as Compute would.
void ReadArgument(std::size_t a, py::handle value, FreshOkRequest& in)
{
    if (a < kTextBoxCount)
        in.texts[Index(kInputFields[a].box)] = BoxText(value, kInputFields[a].key);
    else if (a == kRectifierArgument)
        in.rectifierType = Rectifier(value);
    else if (a == kUnitArgument)
        in.unit = Unit(value);
    else
        in.measured = Measured(value, in.unit);
}

// An object array of `shape` whose element k is make(k).
template <class Make>
py::array ObjectArray(const py::module_& numpy, const py::tuple& shape, std::size_t rows, Make make)
{
    py::array array = numpy.attr("empty")(shape, "dtype"_a = "object");
    auto** data = static_cast<PyObject**>(array.mutable_data());
    for (std::size_t k = 0; k < rows; ++k) {
        py::object item = make(k);
        Py_XDECREF(data[k]);
        data[k] = item.release().ptr();
    }
    return array;
}

py::array_t<double> Energies()
{
    py::array_t<double> energies(kBinCount);
    for (int i = 1; i <= kBinCount; ++i)
        energies.mutable_data()[i - 1] = BinEnergy(i);
    return energies;
}

// What a row leaves besides its numbers, kept until the GIL is held again.
struct RowTexts {
    std::uint16_t known = 0;  // bit a: argument a was read
    std::string error;        // why the row gives no values; empty when it does
    bool ran = false;         // the row reached the calculation
    bool computed = false;
    std::vector<std::string> warnings;
    std::array<std::string, kResultLabelCount> labels;
    std::string correctedKv, correctedInherent;
};

}  // namespace

Calculator::Calculator(const std::optional<std::filesystem::path>& dataDir,
                       const std::vector<std::filesystem::path>& places)
{
    FoundDataFiles found = FindDataFiles(dataDir ? std::vector<std::filesystem::path>{*dataDir} : places);
    if (!found.AllFound())
        RaiseDataFileError(DataFileError{found.attenuation.path ? found.output.name : found.attenuation.name,
                                         MissingDataFiles(found)});
    if (found.error)
        RaiseDataFileError(*found.error);
    tables_ = std::make_shared<const DataFileSet>(std::move(found.files));
    used_ = {found.attenuation, found.output};
}

Result Calculator::Compute(const CalculatorArguments& arguments) const
{
    Result r;
    const auto list = ArgumentList(arguments);
    for (std::size_t a = 0; a < kArgumentCount; ++a)
        ReadArgument(a, list[a], r.inputs);
    {
        py::gil_scoped_release release;
        r.outcome = ComputeFreshOk(r.inputs, *tables_);
    }
    if (!r.outcome.Computed())
        RaiseRefused(r.outcome.ok);
    return r;
}

Results Calculator::ComputeMany(const CalculatorArguments& arguments, int threads) const
{
    const py::module_ numpy = py::module_::import("numpy");
    const auto list = ArgumentList(arguments);

    // Broadcast the arguments as numpy does; a mismatch raises numpy's ValueError.
    std::array<py::object, kArgumentCount> arrays;
    py::list shapes;
    for (std::size_t a = 0; a < kArgumentCount; ++a) {
        arrays[a] = numpy.attr("asarray")(list[a], "dtype"_a = "object");
        shapes.append(arrays[a].attr("shape"));
    }
    const py::tuple shape = numpy.attr("broadcast_shapes")(*shapes);
    std::vector<py::ssize_t> dims;
    std::size_t rows = 1;
    for (const py::handle d : shape) {
        dims.push_back(d.cast<py::ssize_t>());
        rows *= d.cast<std::size_t>();
    }

    // A single value is read once and raises; the values of the rows are read row by row.
    std::array<Column, kArgumentCount> columns;
    FreshOkRequest common;
    for (std::size_t a = 0; a < kArgumentCount; ++a) {
        Column& c = columns[a];
        c.single = arrays[a].attr("ndim").cast<int>() == 0;
        if (c.single) {
            c.value = arrays[a][py::tuple()];
            const bool measuredNeedsRowUnit = a == kMeasuredArgument && !columns[kUnitArgument].single;
            if (!measuredNeedsRowUnit)
                ReadArgument(a, c.value, common);
        } else {
            c.items = numpy.attr("broadcast_to")(arrays[a], shape).attr("ravel")().attr("tolist")();
        }
    }
    std::vector<FreshOkRequest> inputs(rows, common);
    std::vector<RowTexts> texts(rows);
    for (std::size_t k = 0; k < rows; ++k) {
        for (std::size_t a = 0; a < kArgumentCount; ++a) {
            const bool readOnce = columns[a].single && !(a == kMeasuredArgument && !columns[kUnitArgument].single);
            if (readOnce) {
                texts[k].known |= 1u << a;
                continue;
            }
            if (a == kMeasuredArgument && !(texts[k].known & (1u << kUnitArgument)))
                continue;
            try {
                ReadArgument(a, columns[a].At(k), inputs[k]);
                texts[k].known |= 1u << a;
            } catch (const py::builtin_exception& e) {
                if (texts[k].error.empty())
                    texts[k].error = e.what();
            } catch (py::error_already_set& e) {
                if (texts[k].error.empty())
                    texts[k].error = e.what();
            }
        }
    }

    std::vector<py::ssize_t> spectrumDims = dims;
    spectrumDims.push_back(kBinCount);
    // Left uninitialised: every row writes all of its elements on its own thread, so that the
    // first touch of the pages is shared out too.
    std::array<py::array_t<double>, kResultLabelCount> quantities;
    for (auto& q : quantities)
        q = py::array_t<double>(dims);
    constexpr std::size_t kNumberCount = 8;
    std::array<py::array_t<double>, kNumberCount> numbers;
    for (auto& n : numbers)
        n = py::array_t<double>(dims);
    py::array_t<std::int64_t> exposureSource(dims);
    py::array_t<double> spectrum(spectrumDims);

    std::array<double*, kResultLabelCount> q;
    for (std::size_t f = 0; f < kResultLabelCount; ++f)
        q[f] = quantities[f].mutable_data();
    std::array<double*, kNumberCount> v;
    for (std::size_t n = 0; n < kNumberCount; ++n)
        v[n] = numbers[n].mutable_data();
    std::int64_t* source = exposureSource.mutable_data();
    double* spectra = spectrum.mutable_data();
    const DataFileSet& tables = *tables_;
    {
        py::gil_scoped_release release;
        ForEachRow(0, rows, threads == 0 ? UsableCores() : threads, [&](std::size_t k) {
            RowTexts& t = texts[k];
            const auto noValues = [&] {
                for (std::size_t f = 0; f < kResultLabelCount; ++f)
                    q[f][k] = kNaN;
                for (std::size_t n = 0; n < kNumberCount; ++n)
                    v[n][k] = kNaN;
                source[k] = 0;
                std::fill_n(spectra + k * kBinCount, kBinCount, kNaN);
            };
            if (!t.error.empty())
                return noValues();
            const FreshOkResult o = ComputeFreshOk(inputs[k], tables);
            t.ran = true;
            t.warnings = JapaneseTexts(o.ok.warnings);
            t.correctedKv = o.ok.texts[Index(TextBox::Text1)];
            t.correctedInherent = o.ok.texts[Index(TextBox::Text2)];
            t.computed = o.Computed();
            if (!t.computed) {
                t.error = o.ok.refusal->message.Japanese();
                return noValues();
            }
            for (std::size_t f = 0; f < kResultLabelCount; ++f) {
                q[f][k] = o.ok.quantities.*kResultFields[f].value;
                t.labels[f] = o.ok.labels[Index(kResultFields[f].label)];
            }
            source[k] = o.exposureSource;
            v[0][k] = o.ok.exposureAt1m;
            v[1][k] = o.ok.spectrum.filterCorrection;
            v[2][k] = o.ok.spectrum.peak;
            v[3][k] = o.quality ? o.quality->hvl1MmAl : kNaN;
            v[4][k] = o.quality ? o.quality->hvl2MmAl : kNaN;
            v[5][k] = o.quality ? o.quality->homogeneity : kNaN;
            v[6][k] = o.quality ? o.quality->meanEnergyKeV : kNaN;
            v[7][k] = o.quality ? o.quality->effectiveEnergyKeV.value_or(kNaN) : kNaN;
            std::copy(o.ok.spectrum.spectrum.begin() + 1, o.ok.spectrum.spectrum.end(),
                      spectra + k * kBinCount);
        });
    }

    const auto text = [](const std::string& s) -> py::object { return py::str(s); };
    py::dict inputDict;
    for (std::size_t a = 0; a < kTextBoxCount; ++a) {
        const TextBox box = kInputFields[a].box;
        // A single value's text is one str object shared by every row.
        const py::object single = columns[a].single ? text(common.texts[Index(box)]) : py::object(py::none());
        inputDict[py::str(std::string(kInputFields[a].key))] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
            if (columns[a].single)
                return single;
            return texts[k].known & (1u << a) ? text(inputs[k].texts[Index(box)]) : py::object(py::none());
        });
    }
    py::array_t<std::int64_t> rectifier(dims);
    for (std::size_t k = 0; k < rows; ++k)
        rectifier.mutable_data()[k] = texts[k].known & (1u << kRectifierArgument) ? inputs[k].rectifierType : 0;
    inputDict["rectifier"] = rectifier;
    inputDict["measured"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
        const auto& m = inputs[k].measured;
        return texts[k].known & (1u << kMeasuredArgument) && m ? text(*m) : py::object(py::none());
    });
    inputDict["unit"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
        if (!(texts[k].known & (1u << kUnitArgument)))
            return py::object(py::none());
        return text(std::string(MeasuredUnitName(inputs[k].unit)));
    });

    py::dict attributes;
    attributes["inputs"] = inputDict;
    py::dict corrected;
    corrected["kv"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
        return texts[k].ran ? text(texts[k].correctedKv) : py::object(py::none());
    });
    corrected["inherent"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
        return texts[k].ran ? text(texts[k].correctedInherent) : py::object(py::none());
    });
    attributes["corrected_texts"] = corrected;
    attributes["warnings"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) { return py::cast(texts[k].warnings); });
    attributes["exposure_source"] = exposureSource;
    py::dict labels;
    for (std::size_t f = 0; f < kResultLabelCount; ++f) {
        attributes[py::str(std::string(kResultFields[f].key))] = quantities[f];
        labels[py::str(std::string(kResultFields[f].key))] =
            ObjectArray(numpy, shape, rows, [&](std::size_t k) { return text(texts[k].labels[f]); });
    }
    attributes["labels"] = labels;
    const std::array<const char*, kNumberCount> numberNames{
        "exposure_at_1m", "filter_correction", "spectrum_peak", "hvl1_mm_al",
        "hvl2_mm_al",     "homogeneity",       "mean_energy_kev", "effective_energy_kev"};
    for (std::size_t n = 0; n < kNumberCount; ++n)
        attributes[numberNames[n]] = numbers[n];
    const py::object noError = text("");
    attributes["error"] = ObjectArray(numpy, shape, rows, [&](std::size_t k) {
        return texts[k].error.empty() ? noError : text(texts[k].error);
    });
    attributes["energies_kev"] = Energies();
    attributes["spectrum"] = spectrum;
    return Results(shape, rows, attributes);
}

}  // namespace tavolin
