#pragma once

#include <array>
#include <string>

#include "grid.h"
#include "calculation.h"
#include "inputtable.h"

namespace tavolin {

// The spectrum as CSV, as the chart's export and the command line's --spectrum write it: the
// header "energy_keV,relative_fluence", then one row per bin 1..300, "0.5·i,spectrum[i]",
// each number in its shortest text that reads back as the same double, lines ending in "\n".
std::string SpectrumCsv(const Grid& spectrum);

// Comment lines for the top of a spectrum CSV, each starting with "# ", for the OK that
// produced the spectrum: the program and its version, each input as "key (caption) = text unit", the rectifier, the exposure source and
// the exposure at 1 m, and the five results in full precision with their labels. Readers that
// skip "#" lines (pandas' comment="#", a spreadsheet's import) see the plain table.
std::string SpectrumCsvComments(const OkRecord& record);

// The five results for a spreadsheet: two tab-separated rows, the captions with their units
// ("照射線量 [C/kg]") and then the values as the labels show them, in the window's order.
// `labels` is indexed by Index(ResultLabel).
std::string ResultsTsv(const std::array<std::string, kResultLabelCount>& labels);

// The inputs of an OK (after correction) as a person reads them, a line each: "Ｘ線管電圧 100 kV", ...,
// "整流方式 定電圧".
std::string DescribeConditions(const OkInputs& from);

}  // namespace tavolin
