#pragma once

#include <array>

namespace tavolin::reference {

// The emission loops written out the plain way: one exp per term, every term evaluated on
// its own. Slow (tens of milliseconds per spectrum) and kept only as the yardstick that the
// program's fast kernel is tested and timed against; the shipped programs never link it.

// Thick-target emission at one instantaneous voltage V (keV): bremsstrahlung summed over
// the electron energies T = E, E + 0.5, ... <= V, self-absorbed along the exit path, plus
// the four K lines above 70 kV. Writes phase[i] for 2 <= i <= 2V only.
void LiteralTargetEmission(double V, double cotA, const std::array<double, 301>& MuW,
                           std::array<double, 301>& phase);

// The emission averaged over the rectifier waveform (1 constant potential, 2 three-phase
// 12-pulse, anything else single-phase full-wave), added into `spectrum` and divided by the
// number of phases. `phase` is scratch and ends with the last phase's emission. Returns the
// last instantaneous voltage.
double LiteralAverageTubeEmission(double kVp, double cotA, int rectifierType,
                                  const std::array<double, 301>& MuW, std::array<double, 301>& phase,
                                  std::array<double, 301>& spectrum);

}  // namespace tavolin::reference
