#pragma once

#include "calcoptions.h"
#include "calculation.h"
#include "datafiles.h"

namespace tavolin {

// What one OK press computes from the options, as a freshly started window would show it.
using CalcOutcome = FreshOkResult;

// Runs one computation on the tables. Pure: rows of a batch may run on any thread.
CalcOutcome RunCalculation(const CalcOptions& options, const DataFileSet& tables);

}  // namespace tavolin
