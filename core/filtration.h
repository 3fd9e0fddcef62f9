#pragma once

#include <span>

#include "datafiles.h"

namespace tavolin {

// The filter materials the attenuation file has coefficients for. The inherent filtration is
// counted as aluminium. A new material is one entry here, its column in AttenuationTables and
// its case in LinearAttenuation.
enum class FilterMaterial { Aluminium, Copper };

// A filter: one material, one thickness in cm.
struct FilterLayer {
    FilterMaterial material;
    double thicknessCm;
};

// The material's linear attenuation coefficients per bin, 1/cm.
const Grid& LinearAttenuation(const AttenuationTables& tables, FilterMaterial material);

// The attenuation exponent of bin i behind the layers: the sum of mu * t, in the layers' order.
// exp of its negative is the transmission the air-kerma weights use.
double AttenuationExponent(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i);

// The transmission of bin i as the product of each layer's own factor exp(-mu t), as the
// photon spectrum is filtered. It equals exp(-AttenuationExponent) up to rounding; where a
// factor underflows it is 0 even when the exponent's sum is not.
double LayerTransmission(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i);

}  // namespace tavolin
