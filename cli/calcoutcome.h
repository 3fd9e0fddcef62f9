#pragma once

#include <optional>

#include "beamquality.h"
#include "calcoptions.h"
#include "calculation.h"
#include "datafiles.h"

namespace tavolin {

// What one OK press computes from the options, as a freshly started window would show it.
struct CalcOutcome {
    OkResult ok;                    // warnings, corrected boxes, spectrum, quantities, labels
    bool computed = false;          // false: the computation was refused
    bool measuredAccepted = false;  // the measured value was taken (else the output table)
    int exposureSource = 2;         // 1 measured value, 2 output table
    std::optional<BeamQuality> quality;  // of the computed spectrum
};

// Runs one computation on the tables, from the state a freshly started program has after
// loading them. Pure: rows of a batch may run on any thread.
CalcOutcome RunCalculation(const CalcOptions& options, const DataFileSet& tables);

}  // namespace tavolin
