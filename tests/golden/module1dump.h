#pragma once

#include <ostream>

namespace tavolin {

class Module1;

// Every variable of Module1 as four lines ("scalars", "results", "grids", "tables"): doubles as
// C's %a writes them, arrays as FNV-1a hashes of their bytes, the read-only tables as one hash.
void DumpModule1Variables(const Module1& m, std::ostream& out);

}  // namespace tavolin
