#pragma once

#include <array>

namespace tavolin {

// The energy grid every spectral array lives on: slot i stands for the photon energy
// E = 0.5 * i keV, so slots 1..300 cover 0.5-150 keV in 0.5 keV bins. Slot 0 is allocated
// and never read or written by a calculation.
inline constexpr int kBinCount = 300;
inline constexpr double kBinWidthKeV = 0.5;

using Grid = std::array<double, kBinCount + 1>;

// Photon energy of bin i, keV. Always formed as 0.5 * i; no array holds the energies.
constexpr double BinEnergy(int i) { return kBinWidthKeV * i; }

}  // namespace tavolin
