#pragma once

#include <optional>

#include "grid.h"

namespace tavolin {

// Beam quality of a filtered photon spectrum, as a medical physicist states it.
struct BeamQuality {
    double hvl1MmAl = 0;  // first half-value layer, mm Al
    double hvl2MmAl = 0;  // second half-value layer, mm Al
    double homogeneity = 0;  // HVL1 / HVL2
    double meanEnergyKeV = 0;  // fluence-weighted mean photon energy, keV
    // Energy of the monoenergetic beam with the same HVL1, keV; empty when no energy in the
    // table has that attenuation coefficient.
    std::optional<double> effectiveEnergyKeV;
};

// Computes the beam quality of `spectrum` (relative photon numbers per 0.5 keV bin, slot i at
// 0.5 i keV). The air kerma behind t cm of added aluminium is taken as
//   K(t) ∝ Σ spectrum[i] · E_i · μen/ρ_air[i] · exp(−μ_Al[i] · t),
// and HVL1 = t(1/2), HVL2 = t(1/4) − t(1/2), where K(t(f)) = f · K(0), solved to far better than
// 1e-4 mm. The effective energy solves μ_Al(E) = ln 2 / HVL1, searched from the top of the table
// downward (μ_Al is not monotonic below its K edge) with log-log interpolation between bins.
// Empty when the spectrum gives no positive kerma or aluminium does not attenuate it.
std::optional<BeamQuality> ComputeBeamQuality(const Grid& spectrum, const Grid& muEnAir, const Grid& muAl);

}  // namespace tavolin
