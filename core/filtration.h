#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>
#include <string_view>

#include "datafiles.h"

namespace tavolin {

// The filter materials, those the attenuation file has linear attenuation coefficients for.
// The inherent filtration is counted as aluminium.
enum class FilterMaterial { Aluminium, Copper };

// A filter material as every front end names it, and where its coefficients are.
struct FilterMaterialField {
    FilterMaterial material;
    std::string_view symbol;      // "Al": the element, as the input table and the outputs name it
    std::string_view nameJa;      // アルミニウム
    std::string_view nameEn;      // aluminium
    Grid AttenuationTables::*mu;  // its linear attenuation coefficients, 1/cm
};

// Every material the attenuation data holds, in the order of its columns. A new material is a
// row here with its column of AttenuationTables, read from the attenuation file.
inline constexpr std::array<FilterMaterialField, 2> kFilterMaterials{{
    {FilterMaterial::Aluminium, "Al", "アルミニウム", "aluminium", &AttenuationTables::MuAl},
    {FilterMaterial::Copper, "Cu", "銅", "copper", &AttenuationTables::MuCu},
}};

// The row of a material.
constexpr const FilterMaterialField& MaterialOf(FilterMaterial material)
{
    for (const FilterMaterialField& m : kFilterMaterials)
        if (m.material == material)
            return m;
    return kFilterMaterials[0];
}

// The material of a symbol ("Al", "Cu"); nothing for any other text.
constexpr std::optional<FilterMaterial> FilterMaterialOf(std::string_view symbol)
{
    for (const FilterMaterialField& m : kFilterMaterials)
        if (m.symbol == symbol)
            return m.material;
    return std::nullopt;
}

// A filter: one material, one thickness in cm.
struct FilterLayer {
    FilterMaterial material;
    double thicknessCm;
};

// The material's linear attenuation coefficients per bin, 1/cm.
const Grid& LinearAttenuation(const AttenuationTables& tables, FilterMaterial material);

// The total thickness of a material in the layers, cm: the first layer's thickness, then each
// further one's added in order; 0 when there is none.
double ThicknessCm(std::span<const FilterLayer> layers, FilterMaterial material);

// The layers with one layer per material, its thickness the total of that material
// (ThicknessCm), in the order in which the materials first appear.
std::vector<FilterLayer> MergedByMaterial(std::span<const FilterLayer> layers);

// The attenuation exponent of bin i behind the layers: the sum of mu * t, in the layers' order.
// exp of its negative is the transmission the air-kerma weights use.
double AttenuationExponent(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i);

// The transmission of bin i as the product of each layer's own factor exp(-mu t), as the
// photon spectrum is filtered. It equals exp(-AttenuationExponent) up to rounding; where a
// factor underflows it is 0 even when the exponent's sum is not.
double LayerTransmission(std::span<const FilterLayer> layers, const AttenuationTables& tables, int i);

}  // namespace tavolin
