#pragma once

#include "grid.h"

namespace tavolin {

// The bremsstrahlung part of the thick-target emission at one instantaneous voltage V keV
// (at most 150), with self-absorption in the target (cotA = cot of the target angle, MuW the
// tungsten attenuation per 0.5 keV bin, 1/cm): writes phase[i] for 2 <= i <= 2V and no other
// bin. The K lines are added by the caller. Agrees with the term-by-term sum within about
// 2.5e-13 relative in every bin; the first call builds a 377 kB table of the energy-only
// factors. See the source for the derivation.
void ThickTargetBremsstrahlung(double V, double cotA, const Grid& MuW, Grid& phase);

}  // namespace tavolin
