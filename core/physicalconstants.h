#pragma once

namespace tavolin {

// The physical constants of the calculation, each written once, with its unit. Some are rounded
// (pi, the elementary charge); the results are defined with these values, so they stay as they
// are.

// pi as every degree-to-radian conversion uses it (theta * kPi / 180).
inline constexpr double kPi = 3.14159;

// Energy of 1 keV, J (the elementary charge rounded to 1.602e-19 C, times 1000 V).
inline constexpr double kJoulePerKeV = 1.602e-16;

// Dose from a mass energy-absorption coefficient: E (keV) * mu_en/rho (cm^2/g) * fluence (1/cm^2)
// gives keV/g; times kJoulePerKeV and 1000 g/kg gives Gy. (Exactly 1.602e-13 in double.)
inline constexpr double kGrayPerKeVSquareCmPerGram = kJoulePerKeV * 1000;

// Mean energy spent per unit charge of ion pairs formed in dry air, W/e, J/C: air kerma (Gy)
// = W/e * exposure (C/kg).
inline constexpr double kAirWOverE = 33.97;

// The roentgen in SI units, C/kg per R.
inline constexpr double kCoulombPerKgPerRoentgen = 0.000258;

// Millimetres to centimetres: the boxes and the output file give thicknesses in mm, the
// attenuation coefficients are per cm.
inline constexpr double kCmPerMm = 0.1;

// Density of tungsten, g/cm^3: turns the electron's mass depth in the target into a length.
inline constexpr double kTungstenDensity = 19.3;

// Electron rest energy, keV, in the bremsstrahlung cross-section's (1 + mc^2/T) factor.
inline constexpr double kElectronRestEnergyKeV = 511;

}  // namespace tavolin
