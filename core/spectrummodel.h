#pragma once

#include <vector>

#include "grid.h"

namespace tavolin {

// One phase of a rectifier waveform: the instantaneous voltage as a fraction of the peak,
// s = sin(phi), and the tube-current weight of that phase.
struct RectifierPhase {
    double angleDeg;
    double voltageFraction;
    double weight;
};

// The phases over a quarter period, in the order they are visited: constant potential (1)
// one phase at 90 degrees; three-phase 12-pulse (2) 75..90 degrees in 1 degree steps;
// single-phase full-wave (3, and any other value: see ModelledRectifierType) 2..90 degrees in 2 degree steps, with a
// current that follows a three-halves power law of the voltage up to 75 % of the peak.
std::vector<RectifierPhase> RectifierPhases(int rectifierType);

// The highest bin the emission at V keV writes: the largest i with i <= 2V, or 1 when there
// is none.
int LastEmissionBin(double V);

// Thick-target emission of tungsten for electrons of kinetic energy V keV, in relative units
// per 0.5 keV bin: bremsstrahlung integrated over the electron's slowing-down from V to the
// photon energy (Thomson-Whiddington range), self-absorbed along the exit path through the
// target (cotA = cot of the target angle), plus the four K lines above 70 kV. Writes
// `phase`[i] for 2 <= i <= 2V only.
void TargetEmission(double V, double cotA, const Grid& MuW, Grid& phase);

// The tube emission averaged over the rectifier waveform: adds weight * emission of every
// phase into `spectrum` (which the caller has cleared) and divides the touched bins by the
// number of phases. `phase` is scratch. Returns the last (largest) instantaneous voltage.
double AverageTubeEmission(double kVp, double cotA, int rectifierType, const Grid& MuW, Grid& phase,
                           Grid& spectrum);

}  // namespace tavolin
