#pragma once

#include <array>
#include <string>
#include <vector>

#include "messages.h"

namespace tavolin {

// The backscatter factor B of a diagnostic beam at the entrance surface of a patient: the
// air kerma at the surface with the patient there over the incident air kerma without it.
//
// For each tabulated square field side the fit is a polynomial of degree 2 in both the tube
// voltage kV (kVp) and the first half-value layer H (mm Al):
//   B = sum over I, J in 0..2 of c[I][J] kV^I H^J
// (H. Benmakhlouf, A. Fransson, P. Andreo, Phys. Med. Biol. 58:247, 2013, eq. 8; the
// coefficients as data/README.md says where they were read).
struct BackscatterFit {
    double sideCm;                                // side of the square field at the surface, cm
    std::array<std::array<double, 3>, 3> c;       // c[I][J]: coefficient of kV^I H^J
};

inline constexpr std::array<BackscatterFit, 5> kBackscatterFits{{
    {5, {{{1.00870e+00, 1.03143e-01, -7.31303e-03},
          {2.35816e-03, -1.04881e-03, 7.93272e-05},
          {-9.48937e-06, 3.59731e-06, -2.74296e-07}}}},
    {10, {{{9.29969e-01, 1.53605e-01, -9.32427e-03},
           {4.08549e-03, -1.45187e-03, 9.40568e-05},
           {-1.66271e-05, 5.05312e-06, -3.28449e-07}}}},
    {20, {{{8.65442e-01, 1.72418e-01, -8.30138e-03},
           {5.36739e-03, -1.46088e-03, 7.13576e-05},
           {-2.21494e-05, 5.17430e-06, -2.54885e-07}}}},
    {25, {{{8.58665e-01, 1.70826e-01, -7.64330e-03},
           {5.51579e-03, -1.38540e-03, 6.13126e-05},
           {-2.27532e-05, 4.91192e-06, -2.21399e-07}}}},
    {35, {{{8.57065e-01, 1.66418e-01, -6.81574e-03},
           {5.55933e-03, -1.28180e-03, 4.94197e-05},
           {-2.28004e-05, 4.53036e-06, -1.79074e-07}}}},
}};

// The HVL1 span (mm Al) of the beams the fit was made on, at one voltage.
struct BackscatterCoverage {
    double kVp;
    double minHvlMmAl;
    double maxHvlMmAl;
};

// From 50 to 150 kV in 10 kV steps; between two rows the span is interpolated linearly in kV.
inline constexpr std::array<BackscatterCoverage, 11> kBackscatterCoverage{{
    {50, 1.78, 5.15}, {60, 2.11, 6.51}, {70, 2.43, 7.68}, {80, 2.77, 8.69}, {90, 3.14, 9.48},
    {100, 3.52, 10.14}, {110, 3.91, 10.70}, {120, 4.31, 11.21}, {130, 4.71, 11.66},
    {140, 5.11, 12.09}, {150, 5.52, 12.48},
}};

// The fit of one tabulated field (index into kBackscatterFits) at kV and HVL1.
double BackscatterAtTabulatedSide(std::size_t fit, double kVp, double hvl1MmAl);

// The HVL1 span covered at kV, interpolated between the rows; only meaningful within 50..150 kV.
BackscatterCoverage CoverageAt(double kVp);

// The side of the square with the area of a w x h rectangle, cm.
double EquivalentSquareSide(double widthCm, double heightCm);

struct BackscatterFactor {
    double value = 0;       // B, dimensionless
    double sideUsedCm = 0;  // the field side the value is for, after holding it within 5..35 cm
    std::vector<Message> warnings;
};

// B at kV, HVL1 and a square field side at the entrance surface. Between two tabulated sides
// B is interpolated linearly in the side, from the fits at those two sides. A side outside
// 5..35 cm is held at the nearer end, with a warning; a voltage outside 50..150 kV or an HVL1
// outside the span covered at that voltage is evaluated as the polynomial stands (an
// extrapolation), with a warning.
BackscatterFactor ComputeBackscatter(double kVp, double hvl1MmAl, double fieldSideCm);

}  // namespace tavolin
