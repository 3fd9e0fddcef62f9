#pragma once

#include <pybind11/pybind11.h>

namespace tavolin {

// Adds the spectrum's exports to the module: `formats` (key, name, extension of each), and the
// Calculator methods export_spectrum (a Result's OK again from its inputs, in a format) and
// beam_quality (of a measured or external spectrum). Called by the module's initialisation
// after Calculator is defined.
void RegisterSpectrumExport(pybind11::module_& m);

}  // namespace tavolin
