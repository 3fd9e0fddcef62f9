/*
 * Turns Python keyword arguments into calls of ComputeOk and its outcomes back into dicts, numpy
 * arrays and Python exceptions. KeywordArguments gives each argument a value or its default,
 * ArgumentList puts them in one fixed order, and ReadArgument loads them one at a time into an
 * OkInputs, after which AcceptMeasured must run before the calculation. Single calculations raise
 * on a bad or refused input, while ComputeMany records such trouble per row and goes on. The data
 * tables are loaded once by the constructor and afterwards only read, so calculations can share
 * them with the GIL released. Anything that touches Python objects stays outside those released
 * stretches.
 */
#include "calculator.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "figuretable.h"
#include "interruptiblerows.h"
#include "pendingquality.h"
#include "pythonvalues.h"
#include "resultformat.h"
#include "textarray.h"
#include "textnumber.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tavolin {

namespace {

// Stands for a missing number in every double that goes to Python; Compute turns it into None in
// its "used" dict, while ComputeMany leaves it in the arrays.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Messages as (code, English, Japanese, {parameter: value}) tuples, for the Python half.
py::tuple MessageTuple(const Message& m)
{
    py::dict args;
    for (const MessageArg& a : m.Args())
        args[py::str(a.name)] = a.value;
    return py::make_tuple(std::string(m.Key()), m.English(), m.Japanese(), args);
}

py::list MessageTuples(const std::vector<Message>& messages)
{
    py::list list;
    for (const Message& m : messages)
        list.append(MessageTuple(m));
    return list;
}

// Calls the Python exception class to get an instance, hangs the details on it as attributes, then
// sets it as the current Python error. The order matters: error_already_set picks up the error
// that is set at the moment it is constructed, so PyErr_SetObject has to come first.
[[noreturn]] void RaiseDataFileError(const DataFileError& e)
{
    py::object error = py::reinterpret_borrow<py::object>(Classes().dataFileError)(e.English());
    error.attr("code") = std::string(e.Code());
    error.attr("message") = e.English();
    error.attr("message_ja") = e.Message();
    error.attr("file") = e.file;
    error.attr("line") = e.line;
    error.attr("field") = e.field;
    error.attr("reason") = e.reason.Japanese();
    PyErr_SetObject(Classes().dataFileError.ptr(), error.ptr());
    throw py::error_already_set();
}

// tavolin.Refused for a refused OK, or for an OK whose entrance-dose inputs give no dose.
[[noreturn]] void RaiseRefused(const OkOutcome& ok)
{
    // One of the two refusals must be present, since the second is dereferenced without a test.
    // Compute keeps this by calling only when the OK was not computed or when an entrance result
    // exists without a dose.
    const Message& m = ok.refusal ? ok.refusal->message : *ok.entrance->refusal;
    py::object error = py::reinterpret_borrow<py::object>(Classes().refused)(m.English());
    error.attr("code") = std::string(m.Key());
    error.attr("message") = m.English();
    error.attr("message_ja") = m.Japanese();
    error.attr("reason") = std::string(m.Key());
    std::vector<Message> warnings = ok.warnings;
    if (!ok.refusal)
        warnings.push_back(m);  // the refusal's message last, as for a refused OK
    error.attr("warnings") = py::cast(JapaneseTexts(warnings));
    error.attr("messages") = MessageTuples(warnings);
    PyErr_SetObject(Classes().refused.ptr(), error.ptr());
    throw py::error_already_set();
}

// The arguments in one list: the inputs, rectifier, unit, measured.
constexpr std::size_t kRectifierArgument = kInputCount;
// These positions fix the order of reading as well as the slots: the unit comes before the
// measured value because ReadArgument reads the latter in in.unit.
constexpr std::size_t kUnitArgument = kInputCount + 1;
constexpr std::size_t kMeasuredArgument = kInputCount + 2;
constexpr std::size_t kArgumentCount = kInputCount + 3;

// Puts the named members into the order of the constants above, so that the callers can loop over
// a plain index and report the first bad argument in that order.
std::array<py::object, kArgumentCount> ArgumentList(const CalculatorArguments& a)
{
    std::array<py::object, kArgumentCount> list;
    for (std::size_t k = 0; k < kInputCount; ++k)
        list[k] = a.boxes[k];
    list[kRectifierArgument] = a.rectifier;
    list[kUnitArgument] = a.unit;
    list[kMeasuredArgument] = a.measured;
    return list;
}

// Reads argument `a` of a row into `in`; raises as Compute would.
void ReadArgument(std::size_t a, py::handle value, OkInputs& in)
{
    if (a < kInputCount) {
        // An optional input is not given by None or NaN, as a missing measured value.
        const InputField& f = kInputFields[a];
        // An empty text is how "not given" is stored for an optional input. A required input gets
        // no such exception, so its None or NaN goes on to BoxText like any other value.
        in.texts[Index(f.box)] = f.optional && IsMissing(value) ? std::string() : BoxText(value, f.key);
    } else if (a == kRectifierArgument)
        in.rectifierType = Rectifier(value);
    else if (a == kUnitArgument)
        in.unit = Unit(value);
    else
        in.measured = Measured(value, in.unit);
}

// The numbers the calculation used, after the limits, in the boxes' units, by key.
constexpr std::size_t kUsedCount = kTextBoxCount + 1;
// Reads the numbers back from the outcome's texts, not from the caller's, so a value that the
// limits changed shows up changed. The first kTextBoxCount entries of kInputFields must be the
// text boxes. The extra last slot holds the exposure at 1 m when the exposure source is 1, and NaN
// otherwise.
std::array<double, kUsedCount> UsedNumbers(const OkOutcome& o)
{
    std::array<double, kUsedCount> used{};
    for (std::size_t a = 0; a < kTextBoxCount; ++a)
        used[a] = TextToNumber(o.texts[Index(kInputFields[a].box)]);
    used[kTextBoxCount] = o.inputs.exposureSource == 1 ? o.exposureAt1m : kNaN;
    return used;
}

// Entry n names entry n of UsedNumbers, so a change to the order or length of one must be made in
// the other.
std::array<std::string, kUsedCount> UsedNames()
{
    std::array<std::string, kUsedCount> names;
    for (std::size_t a = 0; a < kTextBoxCount; ++a)
        names[a] = kInputFields[a].key;
    names[kTextBoxCount] = "measured_exposure";
    return names;
}

bool IsWholeNumber(const FigureField& f) { return f.format == FigureFormat::Integer; }

// A figure's value in its array: 0 for a whole number the row lacks, NaN for another.
void SetFigure(const FigureField& f, void* data, std::size_t k, const std::optional<double>& value)
{
    // The cast must match the element type the array was allocated with; ComputeMany chooses int64
    // or double by the same IsWholeNumber test. The conversion to int64 drops any fraction, so 3.9
    // would be stored as 3.
    if (IsWholeNumber(f))
        static_cast<std::int64_t*>(data)[k] = value ? static_cast<std::int64_t>(*value) : 0;
    else
        static_cast<double*>(data)[k] = value.value_or(kNaN);
}

// Copies the grid without its element 0, so the grid must hold one element more than the kBinCount
// of the array.
py::array_t<double> ReadOnlySpectrum(const Grid& grid)
{
    py::array_t<double> a(kBinCount);
    std::copy(grid.begin() + 1, grid.end(), a.mutable_data());
    // The write flag is cleared only after the copy, because mutable_data throws on an array that
    // is already read-only.
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// The names of the arguments in the order of ArgumentList.
std::string ArgumentName(std::size_t a)
{
    if (a < kInputCount)
        return std::string(kInputFields[a].key);
    return a == kRectifierArgument ? "rectifier" : a == kUnitArgument ? "unit" : "measured";
}

// The shape the arguments' shapes broadcast to, as numpy broadcasts; a ValueError naming the
// two arguments that cannot be broadcast together when there is none.
py::tuple BroadcastShape(const py::module_& numpy, const py::list& shapes)
{
    // Starts from the empty shape of a single value and widens it argument by argument: (3,) gives
    // (3,), and a following (2, 1) gives (2, 3). When all the arguments are single values the
    // result stays ().
    py::object shape = py::tuple();
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        try {
            shape = numpy.attr("broadcast_shapes")(shape, shapes[a]);
        } catch (py::error_already_set&) {
            // numpy has refused the shape gathered so far, which belongs to no one argument, so
            // the earlier arguments are tried one by one against this one to find the pair to
            // name. With (3,), (2, 1) and then (4,), the gathered shape is (2, 3) and the message
            // names the first and the third.
            for (std::size_t b = 0; b < a; ++b) {
                try {
                    numpy.attr("broadcast_shapes")(shapes[b], shapes[a]);
                } catch (py::error_already_set&) {
                    throw py::value_error(ArgumentName(b) + " (shape " + std::string(py::str(shapes[b])) + ") and " +
                                          ArgumentName(a) + " (shape " + std::string(py::str(shapes[a])) +
                                          ") cannot be broadcast together");
                }
            }
            // Reached only when no single earlier argument clashes with this one, so the gathered
            // shape is all there is to report.
            throw py::value_error(ArgumentName(a) + " (shape " + std::string(py::str(shapes[a])) +
                                  ") cannot be broadcast with the arguments before it (shape " +
                                  std::string(py::str(shape)) + ")");
        }
    }
    return shape;
}

// One argument of compute_many.
struct Column {
    // Single values are read once into the inputs common to all rows. Numbers are turned into text
    // inside the row function, and Values are read in advance with the GIL held because they are
    // Python objects.
    enum class Kind { Single, Numbers, Values } kind = Kind::Single;
    py::object single;             // the 0-d value (Single)
    py::array_t<double> numbers;   // one double per row, C order (Numbers)
    py::object values;             // the numeric array as given, for the repr of a row's value
    std::vector<std::string> texts;                  // the box or measured text of each row (Values)
    std::vector<std::int8_t> codes;                  // the rectifier or unit of each row (Values)
    std::vector<std::optional<std::string>> measured;  // each row's measured text (Values)
    // A row listed here has only a default entry in texts, codes or measured, so look here before
    // using those.
    std::unordered_map<std::size_t, std::string> errors;  // rows whose value raised, and why
    // Points into the buffer owned by numbers, so the row function can read it without touching a
    // Python object. It stays null for the other kinds.
    const double* number = nullptr;
};

// What a row leaves besides its numbers; made only for the few rows that leave something.
struct RowNote {
    // At 0 or above, the error text is still to be made once the threads are done, since making it
    // needs Python. At -1, either error already holds the text or the row did not fail on an
    // argument.
    int failedArgument = -1;   // a numeric argument whose value the window cannot be given
    std::string error;         // why the row gives no values; empty when it does
    // Separates a row that was calculated, even if refused, from one whose arguments could not be
    // read; only the former has corrected texts to show.
    bool ran = false;          // the row reached the calculation
    std::vector<Message> warnings;  // the refusal's message last, as the window shows them
    std::optional<Message> refusal;
    std::optional<std::string> correctedKv, correctedInherent;  // where the limits changed them
};

}  // namespace

Calculator::Calculator(const std::optional<std::filesystem::path>& dataDir,
                       const std::vector<std::filesystem::path>& places)
{
    // A given data directory replaces the usual places altogether; there is no falling back to
    // them when a file is missing from it.
    const std::vector<std::filesystem::path> searched = dataDir ? std::vector<std::filesystem::path>{*dataDir} : places;
    FoundDataFiles found = FindDataFiles(searched);
    // One file is named even when both are missing: the attenuation file if it has no path,
    // otherwise the output file.
    if (!found.AllFound())
        RaiseDataFileError(DataFileError{found.attenuation.path ? found.output.name : found.attenuation.name,
                                         MissingDataFiles(found)});
    if (found.error)
        RaiseDataFileError(*found.error);
    tables_ = std::make_shared<const DataFileSet>(std::move(found.files));
    // Matched by index with the searched places, so the caller must pass them in this order. A
    // file found in the second of them is reported as "installed data".
    static const std::array<const char*, 3> kPlaceNames{"working directory", "installed data", "module directory"};
    for (const DataFileLocation& f : {found.attenuation, found.output}) {
        // A given data directory fills the label at once, and the loop below then does not run.
        // Otherwise the first searched place whose file is the same file on disk gives the label.
        std::string place = dataDir ? "data_dir" : "";
        for (std::size_t p = 0; p < searched.size() && place.empty(); ++p) {
            // With an error code, equivalent returns false for a path that does not exist instead
            // of throwing, so the search just moves on to the next place.
            std::error_code ec;
            if (std::filesystem::equivalent(searched[p] / f.name, *f.path, ec))
                place = p < kPlaceNames.size() ? kPlaceNames[p] : "";
        }
        used_.push_back({f, place});
    }
}

CalculatorArguments KeywordArguments(const py::kwargs& kwargs, const char* function)
{
    // Every argument gets its default first, so the object members are never left null for the
    // readers. Optional inputs default to None, which ReadArgument takes as not given.
    CalculatorArguments a;
    for (std::size_t k = 0; k < kInputCount; ++k)
        a.boxes[k] = kInputFields[k].optional ? py::object(py::none()) : py::object(py::str(std::string(kInputFields[k].defaultText)));
    a.rectifier = py::str("constant");
    a.measured = py::none();
    a.unit = py::str(std::string(MeasuredUnitName(kMeasuredUnits[0].unit)));
    for (const auto& [name, value] : kwargs) {
        // The three arguments that are not inputs are matched first, then the input keys; a name
        // that matches none raises a TypeError, as a Python function would.
        const std::string key = py::str(name);
        py::object* slot = key == "rectifier" ? &a.rectifier : key == "measured" ? &a.measured : key == "unit" ? &a.unit : nullptr;
        for (std::size_t k = 0; k < kInputCount && !slot; ++k)
            if (key == kInputFields[k].key)
                slot = &a.boxes[k];
        if (!slot)
            throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" + key + "'");
        *slot = py::reinterpret_borrow<py::object>(value);
    }
    return a;
}

// Spells out the defaults that KeywordArguments fills in. The two are written separately, so a
// changed default for rectifier or measured has to be changed in both.
std::string KeywordSignature()
{
    std::string s;
    for (const InputField& f : kInputFields)
        s += std::string(f.key) + "=" + (f.optional ? std::string("None") : std::string(f.defaultText)) + ", ";
    return s + "rectifier='constant', measured=None, unit='" + std::string(MeasuredUnitName(kMeasuredUnits[0].unit)) +
           "'";
}

OkOutcome Calculator::ComputeOutcome(const CalculatorArguments& arguments) const
{
    OkInputs in;
    const auto list = ArgumentList(arguments);
    // The first argument that cannot be read raises here, before anything is calculated.
    for (std::size_t a = 0; a < kArgumentCount; ++a)
        ReadArgument(a, list[a], in);
    in.AcceptMeasured();
    // Made in place: an outcome holds several spectra, which a copy would move about.
    const OkOutcome o = [&] {
        // Lasts only until the lambda returns, so the GIL is held again when RaiseRefused builds
        // its Python objects. The calculation itself works on plain C++ inputs.
        const py::gil_scoped_release release;
        return ComputeOk(in, *tables_);
    }();
    // Unlike Compute, this does not raise when the OK was computed but its entrance dose was
    // refused; the caller has to look at the outcome's entrance for that.
    if (!o.Computed())
        RaiseRefused(o);
    return o;
}

// Leaves beam quality out of the calculation by passing false, and hands over a PendingQuality
// made from the spectrum and the tables instead. The figures of that kind are skipped in the dict
// for the same reason.
py::dict Calculator::Compute(const CalculatorArguments& arguments) const
{
    OkInputs in;
    const auto list = ArgumentList(arguments);
    for (std::size_t a = 0; a < kArgumentCount; ++a)
        ReadArgument(a, list[a], in);
    in.AcceptMeasured();
    // Made in place: an outcome holds several spectra, which a copy would move about.
    const OkOutcome o = [&] {
        const py::gil_scoped_release release;
        return ComputeOk(in, *tables_, nullptr, false);
    }();
    if (!o.Computed() || (o.entrance && !o.entrance->dose))
        RaiseRefused(o);

    py::dict d;
    for (const FigureField& f : kFigures)
        if (f.kind != FigureKind::BeamQuality)
            d[py::str(std::string(f.key))] = FigureObject(f, FigureValue(o, f.figure));
    py::dict labels;
    for (const ResultField& f : kResultFields)
        labels[py::str(std::string(f.key))] = o.labels[Index(f.label)];
    d["spectrum"] = ReadOnlySpectrum(o.spectrum.spectrum);
    // The entrance dose's warnings go after the OK's. Its dose can be dereferenced here because an
    // entrance without one has already raised above.
    std::vector<Message> warnings = o.warnings;
    if (o.entrance)
        warnings.insert(warnings.end(), o.entrance->dose->warnings.begin(), o.entrance->dose->warnings.end());
    d["messages"] = MessageTuples(warnings);
    d["corrected_texts"] = py::dict("kv"_a = o.texts[Index(TextBox::Text1)],
                                    "inherent"_a = o.texts[Index(TextBox::Text2)]);
    // Gives back the texts as read from the caller, before the limits, whereas "corrected_texts"
    // and "used" come from the outcome. Inputs that were not given are left out.
    py::dict inputs;
    for (const InputField& f : kInputFields)
        if (Given(f, in.texts[Index(f.box)]))
            inputs[py::str(std::string(f.key))] = in.texts[Index(f.box)];
    inputs["rectifier"] = in.rectifierType;
    inputs["measured"] = in.measured ? py::object(py::str(*in.measured)) : py::object(py::none());
    inputs["unit"] = std::string(MeasuredUnitName(in.unit));
    d["inputs"] = inputs;
    py::dict used;
    const auto numbers = UsedNumbers(o);
    const auto names = UsedNames();
    for (std::size_t n = 0; n < kUsedCount; ++n)
        used[py::str(names[n])] = std::isnan(numbers[n]) ? py::object(py::none()) : py::object(py::float_(numbers[n]));
    d["used"] = used;
    d["labels"] = labels;
    d["quality"] = PendingQuality(o.spectrum.spectrum, tables_);
    return d;
}

// Returns the seconds taken by all the calculations together, not by one. The arguments are read
// before the clock starts, and a refused OK does not raise here. With a count of 0 or less the
// loop does not run.
double Calculator::TimeCalculation(const CalculatorArguments& arguments, long count, bool withBeamQuality) const
{
    OkInputs in;
    const auto list = ArgumentList(arguments);
    for (std::size_t a = 0; a < kArgumentCount; ++a)
        ReadArgument(a, list[a], in);
    in.AcceptMeasured();
    const py::gil_scoped_release release;
    const auto start = std::chrono::steady_clock::now();
    double sink = 0;
    for (long k = 0; k < count; ++k)
        sink += ComputeOk(in, *tables_, nullptr, withBeamQuality).quantities.exposure;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The sum keeps the loop from being optimised away.
    return sink == -1 ? 0 : elapsed.count();
}

// Works in stages: bring the arguments to one shape, read the Python values, allocate the outputs,
// calculate the rows, then build the messages and texts. Only the row stage is given to the
// threads, and it uses C++ data and raw buffers alone; the stages before and after it handle
// Python objects.
py::dict Calculator::ComputeMany(const CalculatorArguments& arguments, int threads, bool spectra) const
{
    const py::module_ numpy = py::module_::import("numpy");
    const auto list = ArgumentList(arguments);

    // Broadcast the arguments as numpy does; a mismatch raises numpy's ValueError. Numeric
    // arrays stay numbers; anything else (texts, None, Python ints beyond int64) is read value
    // by value.
    std::array<py::object, kArgumentCount> arrays;
    py::list shapes;
    for (std::size_t a = 0; a < kArgumentCount; ++a) {
        py::object array;
        // numpy can refuse to make a regular array of a value, for example of nested lists of
        // unequal length; asking for objects keeps the elements as they are.
        try {
            array = numpy.attr("asarray")(list[a]);
        } catch (py::error_already_set&) {
            array = numpy.attr("asarray")(list[a], "dtype"_a = "object");
        }
        const std::string kind = py::str(array.attr("dtype").attr("kind"));
        // Starts again from the caller's value, not from the array just made, because numpy may
        // already have changed the elements: ["80", 90] becomes an array of texts, while as
        // objects the 90 is still an int.
        if (kind != "i" && kind != "u" && kind != "f")
            array = numpy.attr("asarray")(list[a], "dtype"_a = "object");
        arrays[a] = array;
        shapes.append(array.attr("shape"));
    }
    const py::tuple shape = BroadcastShape(numpy, shapes);
    std::vector<py::ssize_t> dims;
    // The empty shape leaves this at 1, so a call with single values only calculates one row and
    // gives 0-d arrays. A dimension of 0 makes it 0, and the row loops then do nothing.
    std::size_t rows = 1;
    for (const py::handle d : shape) {
        dims.push_back(d.cast<py::ssize_t>());
        rows *= d.cast<std::size_t>();
    }

    // A single value is read once and raises; the values of the rows are read here, the
    // numbers on the threads.
    std::array<Column, kArgumentCount> columns;
    // Holds the values that are the same in every row; each row starts from a copy of it.
    OkInputs common;
    // Repeats an argument to the full shape and lays it out in C order, so that index k means the
    // same row in every column. For shape (2, 3), an argument [a, b, c] becomes a b c a b c, and
    // row 4 has b.
    const auto flat = [&](const py::object& array) { return numpy.attr("broadcast_to")(array, shape).attr("ravel")(); };
    // The unit before the measured values, which are read in it.
    static_assert(kUnitArgument < kMeasuredArgument);
    for (std::size_t a = 0; a < kArgumentCount; ++a) {
        Column& c = columns[a];
        const py::object& array = arrays[a];
        const bool numeric = std::string(py::str(array.attr("dtype").attr("kind"))) != "O";
        if (array.attr("ndim").cast<int>() == 0) {
            // Indexing with an empty tuple takes the element out of a 0-d array. For a numeric
            // array item() then makes it a plain Python number, while an object array already
            // gives the object itself.
            c.single = array[py::tuple()];
            if (numeric)
                c.single = c.single.attr("item")();
            // A single measured value cannot be read once when the units vary by row, so it is
            // spread over the rows and treated as a column, to be read with each row's own unit.
            const bool measuredNeedsRowUnit = a == kMeasuredArgument && columns[kUnitArgument].kind != Column::Kind::Single;
            if (!measuredNeedsRowUnit) {
                ReadArgument(a, c.single, common);
                continue;
            }
        }
        // Rectifier and unit columns are read value by value even when they are numeric, so these
        // two are only ever Single or Values; the code further down relies on that.
        const bool numbers = numeric && (a < kInputCount || a == kMeasuredArgument);
        if (numbers) {
            c.kind = Column::Kind::Numbers;
            c.values = flat(array);
            // Integers and narrower floats are converted to double here, while values keeps the
            // original type for the error messages.
            c.numbers = py::array_t<double, py::array::c_style | py::array::forcecast>(c.values);
            c.number = c.numbers.data();
            continue;
        }
        c.kind = Column::Kind::Values;
        const py::list items = flat(array).attr("tolist")();
        if (a < kInputCount)
            c.texts.resize(rows);
        else if (a == kMeasuredArgument)
            c.measured.resize(rows);
        else
            c.codes.resize(rows);
        const Column& units = columns[kUnitArgument];
        for (std::size_t k = 0; k < rows; ++k) {
            // The row already fails on its unit, which the row function checks before the measured
            // value, so there is nothing to read the measured value in.
            if (a == kMeasuredArgument && units.kind == Column::Kind::Values && units.errors.count(k))
                continue;
            // A fresh object for each value, so that nothing read for one row is left over in the
            // next.
            OkInputs in;
            if (a == kMeasuredArgument && units.kind == Column::Kind::Values)
                in.unit = static_cast<MeasuredUnit>(units.codes[k]);
            else
                in.unit = common.unit;
            const py::object value = items[k];
            try {
                ReadArgument(a, value, in);
                if (a < kInputCount)
                    c.texts[k] = std::move(in.texts[Index(kInputFields[a].box)]);
                else if (a == kRectifierArgument)
                    c.codes[k] = static_cast<std::int8_t>(in.rectifierType);
                else if (a == kUnitArgument)
                    c.codes[k] = static_cast<std::int8_t>(in.unit);
                else
                    c.measured[k] = std::move(in.measured);
            } catch (const py::builtin_exception& e) {
                // Errors thrown from C++ as pybind11 exceptions and errors raised by Python are
                // unrelated types, so both need a handler. Either way the text is kept for this
                // row and the other rows go on.
                c.errors.emplace(k, e.what());
            } catch (py::error_already_set& e) {
                c.errors.emplace(k, e.what());
            }
        }
    }

    // Left uninitialised: every row writes all of its elements on its own thread, so that the
    // first touch of the pages is shared out too.
    // One array per figure of kFigures: int64 for a whole number (0 for a row without values),
    // float64 else (NaN for a row without values, or a figure the row's spectrum lacks).
    std::array<py::array, kFigureCount> figures;
    std::array<void*, kFigureCount> figureData{};
    for (std::size_t f = 0; f < kFigureCount; ++f) {
        figures[f] = IsWholeNumber(kFigures[f]) ? py::array(py::array_t<std::int64_t>(dims))
                                                : py::array(py::array_t<double>(dims));
        figureData[f] = figures[f].mutable_data();
    }
    std::array<py::array_t<double>, kUsedCount> used;
    for (auto& u : used)
        u = py::array_t<double>(dims);
    // The spectrum gets one more axis at the end, so row k begins at k * kBinCount: shape (2, 3)
    // gives (2, 3, kBinCount).
    std::vector<py::ssize_t> spectrumDims = dims;
    spectrumDims.push_back(kBinCount);
    py::array_t<double> spectrum = spectra ? py::array_t<double>(spectrumDims) : py::array_t<double>();

    std::array<double*, kUsedCount> u;
    for (std::size_t n = 0; n < kUsedCount; ++n)
        u[n] = used[n].mutable_data();
    double* spectrumData = spectra ? spectrum.mutable_data() : nullptr;
    // One slot per row, and a row writes only its own, so the threads need no lock. An empty slot
    // means that the row was calculated without a warning, refusal or correction.
    std::vector<std::unique_ptr<RowNote>> notes(rows);
    const DataFileSet& tables = *tables_;

    // Calculates one row and must write every element of it on each way out, since the arrays
    // start uninitialised. It must not touch Python objects: it reads the columns through plain
    // C++ data and leaves messages that need Python for later.
    const auto row = [&](std::size_t k) {
        std::unique_ptr<RowNote>& note = notes[k];
        const auto noValues = [&] {
            for (std::size_t f = 0; f < kFigureCount; ++f)
                SetFigure(kFigures[f], figureData[f], k, std::nullopt);
            if (spectra)
                std::fill_n(spectrumData + k * kBinCount, kBinCount, kNaN);
        };
        // Ends a row before its calculation, which is why the used numbers become NaN as well. A
        // refused row goes through noValues alone and keeps the numbers it used.
        const auto fail = [&](int argument, const std::string* error) {
            note = std::make_unique<RowNote>();
            note->failedArgument = argument;
            if (error)
                note->error = *error;
            for (std::size_t n = 0; n < kUsedCount; ++n)
                u[n][k] = kNaN;
            noValues();
        };
        OkInputs in = common;
        for (std::size_t a = 0; a < kArgumentCount; ++a) {
            const Column& c = columns[a];
            if (c.kind == Column::Kind::Single)
                continue;
            if (c.kind == Column::Kind::Values) {
                // Arguments are checked in the order of ArgumentList, so a row with several bad
                // values reports the same one that a single calculation would raise.
                if (const auto e = c.errors.find(k); e != c.errors.end())
                    return fail(-1, &e->second);
                if (a < kInputCount)
                    in.texts[Index(kInputFields[a].box)] = c.texts[k];
                else if (a == kRectifierArgument)
                    in.rectifierType = c.codes[k];
                else if (a == kUnitArgument)
                    in.unit = static_cast<MeasuredUnit>(c.codes[k]);
                else
                    in.measured = c.measured[k];
                continue;
            }
            const double x = c.number[k];
            if (a == kMeasuredArgument) {
                // NaN in the measured column means no measured value in this row, and it also
                // overrides anything in the common inputs.
                if (std::isnan(x)) {
                    in.measured.reset();
                    continue;
                }
                // The number is tried as text in the row's unit, which has been set by now because
                // the unit comes earlier in the loop. On failure only the argument's index is
                // noted.
                if (!std::isfinite(x) || !MeasuredExposure(FormatShortest(x), in.unit))
                    return fail(static_cast<int>(a), nullptr);
                in.measured = FormatShortest(x);
                continue;
            }
            // NaN means "not given" for an optional input alone; for a required one it falls
            // through to the check below and fails the row, as an infinity does.
            if (std::isnan(x) && kInputFields[a].optional) {
                in.texts[Index(kInputFields[a].box)].clear();
                continue;
            }
            if (!std::isfinite(x))
                return fail(static_cast<int>(a), nullptr);
            // Numbers join the same route as typed texts from here on, so the limits and the
            // comparison with the corrected texts work on strings in both cases.
            in.texts[Index(kInputFields[a].box)] = FormatShortest(x);
        }
        in.AcceptMeasured();
        const OkOutcome o = ComputeOk(in, tables);
        const auto numbersUsed = UsedNumbers(o);
        // Written before the refusal is looked at, so a refused row still shows which numbers were
        // used.
        for (std::size_t n = 0; n < kUsedCount; ++n)
            u[n][k] = numbersUsed[n];
        const std::string& kv = o.texts[Index(TextBox::Text1)];
        const std::string& inherent = o.texts[Index(TextBox::Text2)];
        const bool kvChanged = kv != in.texts[Index(TextBox::Text1)];
        const bool inherentChanged = inherent != in.texts[Index(TextBox::Text2)];
        // The entrance dose's warnings follow the OK's; its refusal leaves the row without values.
        std::vector<Message> warnings = o.warnings;
        std::optional<Message> refusal;
        if (!o.Computed())
            refusal = o.refusal->message;
        else if (o.entrance && o.entrance->dose)
            warnings.insert(warnings.end(), o.entrance->dose->warnings.begin(), o.entrance->dose->warnings.end());
        else if (o.entrance)
            refusal = o.entrance->refusal;
        // The corrected texts count as something to report even without a warning, so such a row
        // gets a note too and later appears in "notes" with None as its error.
        if (!warnings.empty() || refusal || kvChanged || inherentChanged) {
            note = std::make_unique<RowNote>();
            note->ran = true;
            note->warnings = warnings;
            if (kvChanged)
                note->correctedKv = kv;
            if (inherentChanged)
                note->correctedInherent = inherent;
        }
        if (refusal) {
            note->refusal = refusal;
            return noValues();
        }
        for (std::size_t f = 0; f < kFigureCount; ++f)
            SetFigure(kFigures[f], figureData[f], k, FigureValue(o, kFigures[f].figure));
        // Skips element 0 of the grid, as ReadOnlySpectrum does, so both calls give the same bins.
        if (spectra)
            std::copy(o.spectrum.spectrum.begin() + 1, o.spectrum.spectrum.end(), spectrumData + k * kBinCount);
    };
    ForEachRowInterruptibly(rows, threads, row);

    // The messages of rows whose numbers the window cannot be given, as Compute raises them.
    for (std::size_t k = 0; k < rows; ++k) {
        // Rows with an error text already carry -1 and are passed over; only those that failed on
        // a numeric value need work here.
        RowNote* note = notes[k].get();
        if (!note || note->failedArgument < 0)
            continue;
        const auto a = static_cast<std::size_t>(note->failedArgument);
        const Column& c = columns[a];
        OkInputs in;
        if (columns[kUnitArgument].kind == Column::Kind::Values)
            in.unit = static_cast<MeasuredUnit>(columns[kUnitArgument].codes[k]);
        else
            in.unit = common.unit;
        // Takes the value from the array in its original type, so that the message shows an
        // integer as an integer and not as the double it was converted to.
        const py::object value = c.values[py::int_(k)].attr("item")();
        try {
            // Run for its exception: reading the same value again the ordinary way produces the
            // wording for the row. What it would store in the inputs is not used.
            ReadArgument(a, value, in);
        } catch (const py::builtin_exception& e) {
            note->error = e.what();
        } catch (py::error_already_set& e) {
            note->error = e.what();
        }
    }

    py::dict out;
    // The texts of a column, one per row (None where the row's value was not read).
    const auto inputText = [&](std::size_t a, std::size_t k) -> std::optional<std::string> {
        // Meant for input indexes only, as it looks into kInputFields and the box texts. A NaN or
        // infinity in a numeric column gives None, including a NaN that stood for an optional
        // input not given.
        const Column& c = columns[a];
        if (c.kind == Column::Kind::Single)
            return common.texts[Index(kInputFields[a].box)];
        if (c.kind == Column::Kind::Values) {
            if (c.errors.count(k))
                return std::nullopt;
            return c.texts[k];
        }
        if (!std::isfinite(c.number[k]))
            return std::nullopt;
        return FormatShortest(c.number[k]);
    };
    py::dict inputs;
    for (std::size_t a = 0; a < kInputCount; ++a) {
        // An optional input is among the inputs where it was given.
        if (kInputFields[a].optional && columns[a].kind == Column::Kind::Single &&
            common.texts[Index(kInputFields[a].box)].empty())
            continue;
        const py::str key(std::string(kInputFields[a].key));
        // A single text is stored once and spread by broadcast_to, which returns a read-only view,
        // so no text is made per row.
        if (columns[a].kind == Column::Kind::Single)
            inputs[key] = numpy.attr("broadcast_to")(
                numpy.attr("array")(common.texts[Index(kInputFields[a].box)]), shape);
        else
            inputs[key] = TextArray(shape, rows, [&](std::size_t k) { return inputText(a, k); });
    }
    py::array_t<std::int64_t> rectifier(dims);
    for (std::size_t k = 0; k < rows; ++k) {
        const Column& c = columns[kRectifierArgument];
        // A row whose rectifier could not be read gets 0, because an integer array has no way to
        // hold a missing value.
        rectifier.mutable_data()[k] = c.kind == Column::Kind::Single ? common.rectifierType
                                      : c.errors.count(k)            ? 0
                                                                     : c.codes[k];
    }
    inputs["rectifier"] = rectifier;
    const Column& measured = columns[kMeasuredArgument];
    const Column& units = columns[kUnitArgument];
    const auto unitKnown = [&](std::size_t k) { return units.kind != Column::Kind::Values || !units.errors.count(k); };
    py::array measuredTexts = numpy.attr("empty")(shape, "dtype"_a = "object");
    {
        auto** data = static_cast<PyObject**>(measuredTexts.mutable_data());
        const py::object singleText = common.measured ? py::object(py::str(*common.measured)) : py::object(py::none());
        for (std::size_t k = 0; k < rows; ++k) {
            py::object item = py::none();
            // The measured text is None where the unit is unknown, since the value was never read,
            // and where the measured value itself failed the row. The remaining cases follow the
            // column's kind.
            if (unitKnown(k) && !(notes[k] && notes[k]->failedArgument == static_cast<int>(kMeasuredArgument))) {
                if (measured.kind == Column::Kind::Single)
                    item = singleText;
                else if (measured.kind == Column::Kind::Values && !measured.errors.count(k) && measured.measured[k])
                    item = py::str(*measured.measured[k]);
                else if (measured.kind == Column::Kind::Numbers && !std::isnan(measured.number[k]))
                    item = py::str(FormatShortest(measured.number[k]));
            }
            // The slot's old reference is dropped before the new one goes in, and the X form also
            // accepts a null slot. release() then hands the item's reference to the array, so it
            // must not be released again here.
            Py_XDECREF(data[k]);
            data[k] = item.release().ptr();
        }
    }
    inputs["measured"] = measuredTexts;
    if (units.kind == Column::Kind::Single)
        inputs["unit"] = numpy.attr("broadcast_to")(numpy.attr("array")(std::string(MeasuredUnitName(common.unit))), shape);
    else
        inputs["unit"] = TextArray(shape, rows, [&](std::size_t k) -> std::optional<std::string> {
            if (!unitKnown(k))
                return std::nullopt;
            return std::string(MeasuredUnitName(static_cast<MeasuredUnit>(units.codes[k])));
        });
    out["inputs"] = inputs;

    // No note at all means the row went through cleanly, so it counts as calculated.
    const auto ran = [&](std::size_t k) { return !notes[k] || notes[k]->ran; };
    py::dict corrected;
    corrected["kv"] = TextArray(shape, rows, [&](std::size_t k) -> std::optional<std::string> {
        if (!ran(k))
            return std::nullopt;
        if (notes[k] && notes[k]->correctedKv)
            return notes[k]->correctedKv;
        // Index 0 must be the input whose box is Text1, because correctedKv comes from comparing
        // that box.
        return inputText(0, k);
    });
    corrected["inherent"] = TextArray(shape, rows, [&](std::size_t k) -> std::optional<std::string> {
        if (!ran(k))
            return std::nullopt;
        if (notes[k] && notes[k]->correctedInherent)
            return notes[k]->correctedInherent;
        // Likewise, index 2 must be the input of box Text2, and a reordering of kInputFields would
        // need this changed.
        return inputText(2, k);
    });
    out["corrected_texts"] = corrected;

    // The rows with warnings or an error, as (rows, warnings, errors), the rows in C order.
    std::vector<std::int64_t> notedRows;
    py::list notedWarnings, notedErrors;
    for (std::size_t k = 0; k < rows; ++k) {
        if (!notes[k])
            continue;
        // The three sequences grow together, so entry i of the warnings and errors belongs to row
        // notedRows[i]. With notes on rows 1 and 4 only, the rows are [1, 4] and each list has two
        // entries.
        notedRows.push_back(static_cast<std::int64_t>(k));
        notedWarnings.append(MessageTuples(notes[k]->warnings));
        // A refusal is given with its own code, an unreadable argument as "invalid_argument" with
        // the same text in both language places, and a row that only has warnings or corrections
        // as None.
        if (notes[k]->refusal)
            notedErrors.append(MessageTuple(*notes[k]->refusal));
        else if (!notes[k]->error.empty())
            notedErrors.append(py::make_tuple("invalid_argument", notes[k]->error, notes[k]->error, py::dict()));
        else
            notedErrors.append(py::none());
    }
    // Without a base object the array copies the numbers, so it does not depend on the local
    // vector after the return.
    out["notes"] = py::make_tuple(py::array_t<std::int64_t>(static_cast<py::ssize_t>(notedRows.size()), notedRows.data()),
                                  notedWarnings, notedErrors);

    for (std::size_t f = 0; f < kFigureCount; ++f)
        out[py::str(std::string(kFigures[f].key))] = figures[f];
    py::dict usedDict;
    const auto names = UsedNames();
    for (std::size_t n = 0; n < kUsedCount; ++n)
        usedDict[py::str(names[n])] = used[n];
    out["used"] = usedDict;
    out["spectrum"] = spectra ? py::object(spectrum) : py::object(py::none());
    out["shape"] = shape;
    return out;
}

}  // namespace tavolin
