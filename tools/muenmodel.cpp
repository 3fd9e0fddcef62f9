/*
 * Estimates the coefficient from per-element xraylib data. The constructor looks up what does not
 * depend on the photon energy: K edges, escaping fluorescence energy and the list of all edges.
 * value() refuses energies at an edge and passes the others to unguardedValue(); limit() calls
 * value() at two points on one side and extrapolates back.
 */
#include "muenmodel.h"

#include "xraylibcall.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tavolin {

namespace {

constexpr double electronRestEnergyKeV = 510.99895;

// Sampling offsets beyond an edge for the one-sided limit, keV: well past
// the guard band, yet so close that log-log extrapolation back to the edge
// changes nothing at 4 significant digits.
constexpr double limitStepKeV = 0.010;
// Constituent edges up to this far (keV) from the requested energy are stepped over before limit()
// samples.
constexpr double limitNearbyKeV = 0.030;

}

MuenModel::MuenModel(std::vector<MassFraction> composition)
{
    double total = 0.0;
    for (const auto& part : composition) {
        if (part.z < 1 || part.fraction <= 0.0)
            throw std::invalid_argument("MuenModel: bad constituent Z=" + std::to_string(part.z));
        total += part.fraction;

        Constituent c;
        c.z = part.z;
        c.fraction = part.fraction;
        c.kEdgeKeV = xraylibCall("EdgeEnergy", EdgeEnergy, part.z, K_SHELL);

        double omegaK = 0.0;
        // An element without a K fluorescence yield keeps kEscapeKeV at 0, so its photoabsorption
        // counts in full.
        if (xraylibTry(omegaK, FluorYield, part.z, K_SHELL) && omegaK > 0.0) {
            const double jump = xraylibCall("JumpFactor", JumpFactor, part.z, K_SHELL);
            double rateTimesEnergy = 0.0;
            // xraylib numbers its lines with negative integers, so the K lines are walked
            // downwards.
            for (int line = KL1_LINE; line >= KP5_LINE; --line) {
                double rate = 0.0;
                double lineEnergy = 0.0;
                if (xraylibTry(rate, RadRate, part.z, line) && rate > 0.0
                    && xraylibTry(lineEnergy, LineEnergy, part.z, line))
                    rateTimesEnergy += rate * lineEnergy;
            }
            // With a jump of 10, a yield of 0.1 and a rate-weighted line energy of 3 keV this is
            // 0.9 * 0.1 * 3 = 0.27 keV, or 2.7 % of a 10 keV photon.
            c.kEscapeKeV = (jump - 1.0) / jump * omegaK * rateTimesEnergy;
        }
        constituents_.push_back(c);

        for (int shell = K_SHELL; shell <= M5_SHELL; ++shell) {
            double edge = 0.0;
            if (xraylibTry(edge, EdgeEnergy, part.z, shell) && edge > 0.0)
                edges_.push_back(edge);
        }
    }
    // The tolerance leaves room for fractions rounded to six decimals.
    if (std::abs(total - 1.0) > 1e-5)
        throw std::invalid_argument("MuenModel: mass fractions sum to " + std::to_string(total));
    std::sort(edges_.begin(), edges_.end());
}

MuenModel MuenModel::dryAir()
{
    return MuenModel({{6, 0.000124}, {7, 0.755268}, {8, 0.231781}, {18, 0.012827}});
}

MuenModel MuenModel::water()
{
    return MuenModel({{1, 0.111894}, {8, 0.888106}});
}

double MuenModel::value(double energyKeV) const
{
    for (const double edge : edges_) {
        if (std::abs(energyKeV - edge) < edgeGuardKeV)
            throw std::domain_error("MuenModel: " + std::to_string(energyKeV)
                                    + " keV is at the absorption edge " + std::to_string(edge) + " keV");
    }
    return unguardedValue(energyKeV);
}

double MuenModel::limit(double energyKeV, Side side) const
{
    // The anchor moves only away from the requested side's far end: for a request at 3.203 keV and
    // an edge at 3.206, Above samples at 3.216 and 3.226, while Below stays at 3.203 and samples
    // at 3.193 and 3.183.
    double anchor = energyKeV;
    for (const double edge : edges_) {
        if (std::abs(edge - energyKeV) <= limitNearbyKeV)
            anchor = side == Side::Below ? std::min(anchor, edge) : std::max(anchor, edge);
    }
    const double sign = side == Side::Below ? -1.0 : 1.0;
    // Both steps exceed edgeGuardKeV, so value() does not refuse the samples because of the edge
    // just stepped over.
    const double e1 = anchor + sign * limitStepKeV;
    const double e2 = anchor + sign * 2.0 * limitStepKeV;
    const double v1 = value(e1);
    const double v2 = value(e2);
    // A straight line in log-log space is a power law; its exponent carries v1 back to energyKeV.
    const double slope = std::log(v2 / v1) / std::log(e2 / e1);
    return v1 * std::exp(slope * std::log(energyKeV / e1));
}

double MuenModel::unguardedValue(double energyKeV) const
{
    const double transfer = kleinNishinaTransferFraction(energyKeV);
    double sum = 0.0;
    for (const auto& c : constituents_) {
        const double photo = xraylibCall("CS_Photo", CS_Photo, c.z, energyKeV);
        const double compton = xraylibCall("CS_Compt", CS_Compt, c.z, energyKeV);
        // Below the K edge no K vacancy can form, so no K fluorescence is subtracted.
        const double escape = energyKeV > c.kEdgeKeV ? c.kEscapeKeV / energyKeV : 0.0;
        sum += c.fraction * (photo * (1.0 - escape) + compton * transfer);
    }
    return sum;
}

double MuenModel::kleinNishinaTransferFraction(double energyKeV)
{
    // Integrate the Klein-Nishina cross-section over mu = cos(theta), once
    // plain and once weighted by the electron's share 1 - E'/E. Simpson's rule
    // on this smooth integrand is exact to far better than 1e-9 here.
    const double k = energyKeV / electronRestEnergyKeV;
    // Simpson's rule needs an even number of intervals.
    constexpr int intervals = 2000;
    const double h = 2.0 / intervals;
    double sigma = 0.0;
    double sigmaTransfer = 0.0;
    for (int i = 0; i <= intervals; ++i) {
        const double mu = -1.0 + i * h;
        // At k = 1 and backscatter (mu = -1), p is 1/3 and the electron receives 2/3 of the
        // energy; at mu = 1 it receives nothing.
        const double p = 1.0 / (1.0 + k * (1.0 - mu));  // E'/E
        const double dSigma = p * p * (p + 1.0 / p - (1.0 - mu * mu));
        const double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sigma += weight * dSigma;
        sigmaTransfer += weight * dSigma * (1.0 - p);
    }
    // The step factor h/3 and the constant prefactors of the cross-section are left out of both
    // sums because they cancel here.
    return sigmaTransfer / sigma;
}

}
