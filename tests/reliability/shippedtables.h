#pragma once

#include <optional>

#include "datafileerror.h"
#include "module1.h"

namespace tavolin {

// Puts the tables of the shipped data files (TAVOLIN_DATA_DIR) into `m`, as LoadDataFiles
// would. The files are read and parsed on the first call only, so that a fuzz target can
// start every input from valid data at little cost.
std::optional<DataFileError> LoadShippedTables(Module1& m);

} // namespace tavolin
