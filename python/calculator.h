#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "calculation.h"
#include "datafiles.h"
#include "datalocation.h"

namespace tavolin {

// The arguments of compute and compute_many, as Python objects: every input in the order of
// kInputFields (the main window's boxes, then the entrance dose's, None where not given), then
// rectifier, measured and unit.
struct CalculatorArguments {
    std::array<pybind11::object, kInputCount> boxes;
    pybind11::object rectifier, measured, unit;
};

// The keyword arguments of compute and compute_many as CalculatorArguments: each a key of
// kInputFields or rectifier, measured, unit, and a missing one its default (a box's default
// text, None for an optional input and for measured, "constant", "C/kg"). TypeError for any
// other keyword, as a Python function raises it, naming `function`.
CalculatorArguments KeywordArguments(const pybind11::kwargs& kwargs, const char* function);

// The keyword arguments of compute as a Python signature reads them, for the docstrings:
// "kv=100, angle=12, ..., fsd=None, ..., rectifier='constant', measured=None, unit='C/kg'".
std::string KeywordSignature();

// A data file in use and the place it was taken from.
struct DataFileInUse {
    DataFileLocation location;
    std::string place;  // "data_dir", "working directory", "installed data" or "module directory"
};

// The calculation behind tavolin._core.Calculator: the data files, read once, and the
// computations on them. Immutable once made, so any number of threads may use it at once.
class Calculator {
public:
    // Reads the data files from `dataDir` alone when given, else each from the first of `places`
    // that holds it (places[0] being the working directory, places[1] the installed data,
    // places[2] the module's own directory); raises tavolin.DataFileError when that fails.
    Calculator(const std::optional<std::filesystem::path>& dataDir, const std::vector<std::filesystem::path>& places);

    const std::vector<DataFileInUse>& DataFiles() const { return used_; }

    // The tables read, for the room calibration and the entrance dose.
    const DataFileSet& Tables() const { return *tables_; }

    // One computation with its beam quality, as the calculation gives it; raises as Compute for
    // a refused OK, and leaves a refused entrance dose to the caller (`entrance`).
    OkOutcome ComputeOutcome(const CalculatorArguments& arguments) const;

    // One computation, as a dict of the Result's values; raises ValueError for an argument the
    // window cannot be given and tavolin.Refused for a refused computation. The beam quality is
    // left to the "quality" entry, a PendingQuality that computes it when asked.
    pybind11::dict Compute(const CalculatorArguments& arguments) const;

    // Every row of the broadcast arguments on up to `threads` threads with the GIL released, as
    // a dict of the Results' arrays; the spectra only when `spectra`. A refused or invalid row
    // gives NaN and its message; a single (0-d) argument that is invalid raises, as it would in
    // Compute.
    pybind11::dict ComputeMany(const CalculatorArguments& arguments, int threads, bool spectra) const;

    // Seconds that `count` computations of the arguments take in the calculation alone, without
    // reading the arguments or making Python objects of the result: what a call to Compute is
    // measured against (bench/python_calls.py).
    double TimeCalculation(const CalculatorArguments& arguments, long count, bool withBeamQuality) const;

private:
    std::shared_ptr<const DataFileSet> tables_;
    std::vector<DataFileInUse> used_;
};

}  // namespace tavolin
