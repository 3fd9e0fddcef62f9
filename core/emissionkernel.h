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

// The instruction set the kernel runs with on this processor, "x86-64-v3" or "x86-64 baseline"
// ("baseline" off x86-64):
// the two round differently in the last bits, so a bit-exact record of results holds the
// results of one of them. TAVOLIN_KERNEL=baseline in the environment asks for the baseline code.
const char* EmissionKernelTarget();

}  // namespace tavolin
