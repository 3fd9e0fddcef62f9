#pragma once

#include <pybind11/pybind11.h>

namespace tavolin {

// Adds the spectrum's exports to the module: the `formats` list, Result.export(format, path),
// Calculator.beam_quality and the module's beam_quality(energies, fluence). Called by the
// module's initialisation after Result and Calculator are defined.
void RegisterSpectrumExport(pybind11::module_& m);

}  // namespace tavolin
