#pragma once

#include <string>

#include "grid.h"

namespace tavolin {

// The spectrum as CSV, as the chart's export and the command line's --spectrum write it: the
// header "energy_keV,relative_fluence", then one row per bin 1..300, "0.5·i,spectrum[i]",
// each number in its shortest text that reads back as the same double, lines ending in "\n".
std::string SpectrumCsv(const Grid& spectrum);

}  // namespace tavolin
