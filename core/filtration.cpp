#include "filtration.h"

#include <cmath>

namespace tavolin {

const Grid& LinearAttenuation(const AttenuationTables& tables, FilterMaterial material)
{
    switch (material) {
    case FilterMaterial::Copper:
        return tables.MuCu;
    case FilterMaterial::Aluminium:
        break;
    }
    return tables.MuAl;
}

double AttenuationExponent(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i)
{
    double exponent = 0;
    for (const FilterLayer& layer : layers)
        exponent = exponent + layer.thicknessCm * LinearAttenuation(tables, layer.material)[i];
    return exponent;
}

double LayerTransmission(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i)
{
    double transmission = 1;
    for (const FilterLayer& layer : layers)
        transmission = transmission * std::exp(-layer.thicknessCm * LinearAttenuation(tables, layer.material)[i]);
    return transmission;
}

}  // namespace tavolin
