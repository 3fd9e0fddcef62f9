#include "spectrummodel.h"

#include <cmath>

namespace tavolin {

std::vector<RectifierPhase> RectifierPhases(int rectifierType)
{
    std::vector<RectifierPhase> phases;
    const auto add = [&](double angle, bool threeHalvesLaw) {
        const double s = std::sin(angle * kPi / 180);
        double w = 1;
        if (threeHalvesLaw) {
            w = s / 0.75;
            if (w > 1)
                w = 1;
            w = std::pow(w, 1.5);
        }
        phases.push_back({angle, s, w});
    };
    if (rectifierType == 1) {
        add(90, false);
    } else if (rectifierType == 2) {
        for (int a = 75; a <= 90; ++a)
            add(a, false);
    } else {
        for (int a = 2; a <= 90; a += 2)
            add(a, true);
    }
    return phases;
}

void TargetEmission(double V, double cotA, const Grid& MuW, Grid& phase)
{
    // Thomson-Whiddington constant, keV^2 cm^2/g: (V^2 - T^2) / C is the mass depth at which
    // an electron entering with V keV has slowed to T keV.
    const double C = 141766 + 12157 * V - 111.046 * (V * V) + 0.552536 * (V * V * V) -
                     0.000970158 * (V * V * V * V);

    for (int i = 2; i <= 2 * V; ++i) {
        const double E = 0.5 * i;
        double sum = 0;
        for (double T = E; T <= V; T = T + 0.5) {
            const double r = E / T;
            const double A = (0.03658 + 0.000029 * V) *
                             (1 - 5.049 * r + 10.847 * (r * r) - 10.516 * (r * r * r) +
                              3.842 * (r * r * r * r));
            const double S = 1036.1 * std::exp(-0.04695 * T) + 202.41;
            // Exit path to the target surface, cm (19.3 g/cm^3 is the density of tungsten).
            const double d = cotA * (V * V - T * T) / (C * 19.3);
            // 511 keV is the electron rest energy.
            sum = sum + std::exp(-MuW[i] * d) * A * (1 + 511 / T) / S;
        }
        phase[i] = sum;
    }

    if (V > 70) {
        // Percentage of the bremsstrahlung total emitted as K lines.
        const double KF = (std::sqrt(8.79856 * V - 595.149) - 4.55528) / 4.39928;
        double B = 0;
        for (int i = 2; i <= 2 * V; ++i)
            B = B + phase[i];
        const double P = 0.01 * KF * B;
        phase[116] = phase[116] + 0.2908 * P;  // K-alpha2, 58.0 keV
        phase[119] = phase[119] + 0.5048 * P;  // K-alpha1, 59.5 keV
        phase[134] = phase[134] + 0.162 * P;   // K-beta1, 67.0 keV
        phase[138] = phase[138] + 0.0424 * P;  // K-beta2, 69.0 keV
    }
}

double AverageTubeEmission(double kVp, double cotA, int rectifierType, const Grid& MuW, Grid& phase,
                           Grid& spectrum)
{
    int count = 0;
    double V = 0;
    for (const RectifierPhase& p : RectifierPhases(rectifierType)) {
        count = count + 1;
        V = p.voltageFraction * kVp;
        TargetEmission(V, cotA, MuW, phase);
        for (int i = 2; i <= 2 * V; ++i)
            spectrum[i] = spectrum[i] + p.weight * phase[i];
    }
    for (int i = 2; i <= 2 * V; ++i)
        spectrum[i] = spectrum[i] / count;
    return V;
}

}  // namespace tavolin
