#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "datafiles.h"
#include "datalocation.h"
#include "results.h"
#include "calculation.h"

namespace tavolin {

// The result of one computation; its inputs are what the arguments gave.
struct Result {
    OkOutcome outcome;
};

// The arguments of compute and compute_many, as Python objects: the six boxes in the order of
// kInputFields, then rectifier, measured and unit.
struct CalculatorArguments {
    std::array<pybind11::object, kTextBoxCount> boxes;
    pybind11::object rectifier, measured, unit;
};

// The data files, loaded once, and the computations on them.
class Calculator {
public:
    // Loads the data files from `dataDir` alone, or else each from the first of `places`
    // that holds it. Raises tavolin.DataFileError on failure.
    Calculator(const std::optional<std::filesystem::path>& dataDir, const std::vector<std::filesystem::path>& places);

    // Each data file read: name, path and digest.
    const std::vector<DataFileLocation>& DataFiles() const { return used_; }

    // The tables read, for the room calibration and the entrance dose.
    const DataFileSet& Tables() const { return *tables_; }

    // One computation; raises ValueError for an argument the window cannot be given and
    // tavolin.Refused for a refused computation.
    Result Compute(const CalculatorArguments& arguments) const;

    // Every row of the broadcast arguments, on `threads` threads (0: every usable core) with
    // the GIL released. A refused or invalid row gives NaN and its message in `error`; a
    // single (0-d) argument that is invalid raises, as it would in Compute.
    Results ComputeMany(const CalculatorArguments& arguments, int threads) const;

private:
    std::shared_ptr<const DataFileSet> tables_;
    std::vector<DataFileLocation> used_;
};

}  // namespace tavolin
