#pragma once

#include <string>

#include "calcoptions.h"
#include "calcoutcome.h"
#include "datalocation.h"
#include "jsontext.h"

namespace tavolin {

// The computation as one JSON object (full-precision numbers), without a line end; it ends with
// the program's version and the data files used (path and SHA-256 of each).
std::string ReportJson(const CalcOutcome& outcome, const FoundDataFiles& data);

// The inputs of one computation as a JSON object.
std::string InputsJson(const CalcOptions& options);

// The five quantities and the beam quality as text, a line each.
std::string ReportText(const CalcOutcome& outcome);

// A number as JSON: the shortest text that reads back the same.
std::string JsonNumber(double v);

// The text of a rectifier type or unit option, as the command line takes it.
std::string RectifierText(int type);
std::string UnitText(MeasuredUnit unit);

}  // namespace tavolin
