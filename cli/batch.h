#pragma once

#include <iosfwd>
#include <string_view>

#include "calcoptions.h"
#include "csvreader.h"
#include "datalocation.h"

namespace tavolin {

// Computes every row of a CSV whose header names any of the input columns (the keys of
// kInputFields) and rectifier, measured, unit; `defaults` supplies the missing columns. Each row
// starts from a fresh state. Where the file or `defaults` gives an entrance-dose input, the
// output has the entrance-dose inputs and figures as columns too. Writes one CSV row (or, with --json, one JSON object) per input row to
// `out`. Returns the exit status: 0 all computed, 3 some row refused or malformed, 2 for an
// unusable file (the reason on `err`).
int RunBatch(std::string_view csvText, const CalcOptions& defaults, const FoundDataFiles& data, std::ostream& out,
             std::ostream& err);

// The same for the file at `path`, read row by row: the memory it takes is bounded by its
// longest row, whatever its size. Exit status 4, after a message naming the reason, when the
// output cannot be written (the rows before it were written whole).
int RunBatchFile(const std::string& path, const CalcOptions& defaults, const FoundDataFiles& data, std::ostream& out,
                 std::ostream& err);

}  // namespace tavolin
