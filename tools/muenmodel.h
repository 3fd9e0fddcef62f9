#pragma once

#include <vector>

namespace tavolin {

// Mass fraction of one element in a compound or mixture (dimensionless, sums to 1).
struct MassFraction {
    int z = 0;
    double fraction = 0.0;
};

// A smooth physical estimate of the mass energy-absorption coefficient
// mu_en/rho (cm^2/g) of a mixture of light elements, built from xraylib:
//
//   mu_en/rho = sum_i w_i [ tau_i (1 - escaping K fluorescence fraction)
//                           + sigma_incoh,i * f_KN ]
//
// tau is CS_Photo, sigma_incoh is CS_Compt (bound-electron incoherent
// scattering), f_KN is the mean fraction of the photon energy handed to the
// Compton electron under Klein-Nishina. The K fluorescence that escapes is
// the K share of photoabsorption, (J-1)/J from the K jump factor, times the
// K fluorescence yield times the rate-weighted mean K line energy over E.
// Bremsstrahlung losses of the secondary electrons (below 1e-3 of mu_en in air
// and water under 200 keV) and L fluorescence are neglected. On its own this
// is within about 1.5 % of the NIST mu_en/rho of air and water; it serves as
// the shape between NIST nodes, not as the value.
class MuenModel {
public:
    enum class Side { Below, Above };

    explicit MuenModel(std::vector<MassFraction> composition);

    // Dry air near sea level (C, N, O, Ar by mass).
    static MuenModel dryAir();
    // Liquid water (H, O by mass).
    static MuenModel water();

    // mu_en/rho in cm^2/g at energyKeV. Throws if energyKeV lies within
    // edgeGuardKeV of an absorption edge of any constituent, because xraylib's
    // tabulated jumps sit a few eV off its own edge energies and the value
    // there belongs to neither side.
    double value(double energyKeV) const;

    // The one-sided limit of value() at energyKeV, approached from below or
    // from above: log-log extrapolation from two points taken beyond every
    // constituent edge that lies near energyKeV. Used at tabulated edges, whose
    // energy may differ by a few eV from xraylib's own.
    double limit(double energyKeV, Side side) const;

    // Absorption-edge energies (keV) of all constituents, K to M5 shells.
    const std::vector<double>& edgeEnergies() const { return edges_; }

    // Mean fraction of the photon energy transferred to the electron in a
    // free-electron (Klein-Nishina) Compton scatter, sigma_tr/sigma.
    static double kleinNishinaTransferFraction(double energyKeV);

    static constexpr double edgeGuardKeV = 0.005;

private:
    struct Constituent {
        int z = 0;
        double fraction = 0.0;
        double kEdgeKeV = 0.0;
        // (J-1)/J * omega_K * sum_lines(rate * line energy), keV: the mean
        // K fluorescence energy carried away per photoabsorption above the K edge.
        double kEscapeKeV = 0.0;
    };

    double unguardedValue(double energyKeV) const;

    std::vector<Constituent> constituents_;
    std::vector<double> edges_;
};

}
