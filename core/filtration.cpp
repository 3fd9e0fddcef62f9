/*
 * Reduces a stack of filter layers to a thickness per material or to its attenuation in one energy
 * bin. The attenuation functions take coefficients through LinearAttenuation and accept repeated
 * materials, so merging beforehand is optional.
 */
#include "filtration.h"

#include <cmath>
#include <vector>

namespace tavolin {

const Grid& LinearAttenuation(const AttenuationTables& tables, FilterMaterial material)
{
    // The row holds a pointer to member, so the returned reference is valid only as long as
    // `tables`.
    return tables.*MaterialOf(material).mu;
}

double ThicknessCm(std::span<const FilterLayer> layers, FilterMaterial material)
{
    std::optional<double> total;
    for (const FilterLayer& layer : layers)
        if (layer.material == material)
            total = total ? *total + layer.thicknessCm : layer.thicknessCm;
    return total.value_or(0);
}

std::vector<FilterLayer> MergedByMaterial(std::span<const FilterLayer> layers)
{
    std::vector<FilterLayer> merged;
    for (const FilterLayer& layer : layers) {
        bool seen = false;
        for (const FilterLayer& m : merged)
            seen = seen || m.material == layer.material;
        // ThicknessCm scans all the layers, so the first sighting already gets the full total: Al
        // 0.2, Cu 0.01, Al 0.1 becomes Al 0.3, Cu 0.01.
        if (!seen)
            merged.push_back({layer.material, ThicknessCm(layers, layer.material)});
    }
    return merged;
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
    // No layers leave 1, matching an exponent of 0.
    double transmission = 1;
    for (const FilterLayer& layer : layers)
        transmission = transmission * std::exp(-layer.thicknessCm * LinearAttenuation(tables, layer.material)[i]);
    return transmission;
}

}  // namespace tavolin
