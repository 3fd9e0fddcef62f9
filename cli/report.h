#pragma once

#include <string>

#include "calculation.h"
#include "datalocation.h"
#include "jsontext.h"

namespace tavolin {

// The computation as one JSON object (full-precision numbers), without a line end; it ends with
// the program's version and the data files used (path and SHA-256 of each).
std::string ReportJson(const OkOutcome& outcome, const FoundDataFiles& data);

// What one computation was asked for, as a JSON object: the boxes as given, the rectifier, the
// measured entry (null for none) and its unit.
std::string InputsJson(const OkInputs& inputs);

// The five quantities, the beam quality and, where its inputs were given, the entrance dose as
// text, a line each.
std::string ReportText(const OkOutcome& outcome);

// A number as JSON: the shortest text that reads back the same.
std::string JsonNumber(double v);

// The text of a rectifier type or unit option, as the command line takes it.
std::string RectifierText(int type);
std::string UnitText(MeasuredUnit unit);

}  // namespace tavolin
