#include "beamquality.h"

#include <cmath>

namespace tavolin {

namespace {

// Relative air kerma behind t cm of aluminium, given the kerma weight of every bin.
double Kerma(const Grid& weight, const Grid& muAl, double t)
{
    double k = 0;
    for (int i = 1; i <= kBinCount; ++i) {
        if (weight[i] != 0)
            k += weight[i] * std::exp(-muAl[i] * t);
    }
    return k;
}

// The aluminium thickness, cm, that leaves the fraction f of the unfiltered kerma k0.
std::optional<double> ThicknessFor(const Grid& weight, const Grid& muAl, double k0, double f)
{
    const double target = f * k0;
    double lo = 0;
    double hi = 0.01;  // cm
    while (Kerma(weight, muAl, hi) > target) {
        lo = hi;
        hi *= 2;
        if (hi > 1e6)  // a metre of aluminium and more: nothing in the beam attenuates
            return std::nullopt;
    }
    // K(t) falls monotonically, so bisection converges; 1e-10 cm is far below the 1e-4 mm asked.
    while (hi - lo > 1e-10) {
        const double mid = 0.5 * (lo + hi);
        if (Kerma(weight, muAl, mid) > target)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

std::optional<BeamQuality> ComputeBeamQuality(const Grid& spectrum, const Grid& muEnAir, const Grid& muAl)
{
    Grid weight{};
    double photons = 0;
    double energy = 0;
    for (int i = 1; i <= kBinCount; ++i) {
        const double E = BinEnergy(i);  // keV
        weight[i] = spectrum[i] * E * muEnAir[i];
        photons += spectrum[i];
        energy += spectrum[i] * E;
        // A bin that carries kerma but is not attenuated would keep K above every fraction.
        if (weight[i] > 0 && !(muAl[i] > 0))
            return std::nullopt;
    }
    const double k0 = Kerma(weight, muAl, 0);
    if (!(k0 > 0) || !std::isfinite(k0) || !(photons > 0))
        return std::nullopt;

    const auto half = ThicknessFor(weight, muAl, k0, 0.5);
    const auto quarter = ThicknessFor(weight, muAl, k0, 0.25);
    if (!half || !quarter)
        return std::nullopt;

    BeamQuality q;
    q.hvl1MmAl = 10 * *half;
    q.hvl2MmAl = 10 * (*quarter - *half);
    q.homogeneity = q.hvl1MmAl / q.hvl2MmAl;
    q.meanEnergyKeV = energy / photons;

    // μ_Al at the effective energy, 1/cm.
    const double mu = std::log(2.0) / *half;
    // Bin 1 (0.5 keV) is an extrapolation in the data file, so the search stops at bin 2.
    for (int i = kBinCount; i >= 3; --i) {
        const double a = muAl[i - 1];
        const double b = muAl[i];
        if (!(a > 0) || !(b > 0))
            continue;
        if ((mu - a) * (mu - b) > 0)
            continue;
        const double e0 = std::log(BinEnergy(i - 1));
        const double e1 = std::log(BinEnergy(i));
        const double la = std::log(a);
        const double lb = std::log(b);
        const double lnE = la == lb ? e1 : e0 + (std::log(mu) - la) * (e1 - e0) / (lb - la);
        q.effectiveEnergyKeV = std::exp(lnE);
        break;
    }
    return q;
}

}  // namespace tavolin
