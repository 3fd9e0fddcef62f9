/*
 * Sums tube emission into half-keV bins, where index i stands for the energy 0.5 * i.
 * LiteralAverageTubeEmission steps through the waveform and has LiteralTargetEmission fill phase
 * at each voltage, then adds the weighted bins to spectrum. The arrays end at index 300, so
 * voltages must not exceed 150.
 */
#include "literalemission.h"

#include <cmath>

namespace tavolin::reference {

void LiteralTargetEmission(double V, double cotA, const std::array<double, 301>& MuW,
                           std::array<double, 301>& phase)
{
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
            const double d = cotA * (V * V - T * T) / (C * 19.3);
            sum = sum + std::exp(-MuW[i] * d) * A * (1 + 511 / T) / S;
        }
        phase[i] = sum;
    }

    // At V = 70 the root is about 4.555, so KF starts near zero and the lines grow in without a
    // jump.
    if (V > 70) {
        const double KF = (std::sqrt(8.79856 * V - 595.149) - 4.55528) / 4.39928;
        double B = 0;
        // B is complete before any line is added, so the lines scale with the bremsstrahlung
        // alone.
        for (int i = 2; i <= 2 * V; ++i)
            B = B + phase[i];
        const double P = 0.01 * KF * B;
        phase[116] = phase[116] + 0.2908 * P;
        phase[119] = phase[119] + 0.5048 * P;
        phase[134] = phase[134] + 0.162 * P;
        phase[138] = phase[138] + 0.0424 * P;
    }
}

double LiteralAverageTubeEmission(double kVp, double cotA, int rectifierType,
                                  const std::array<double, 301>& MuW, std::array<double, 301>& phase,
                                  std::array<double, 301>& spectrum)
{
    int first = 2;
    int last = 90;
    int step = 2;
    if (rectifierType == 1) {
        first = 90;
    } else if (rectifierType == 2) {
        first = 75;
        step = 1;
    }

    int count = 0;
    double V = 0;
    for (int angle = first; angle <= last; angle += step) {
        count = count + 1;
        // 3.14159 falls just short of pi, so at 90 degrees and 100 kVp V ends slightly below 100
        // and bin 199 is the last one filled.
        const double s = std::sin(angle * 3.14159 / 180);
        V = s * kVp;
        double w = 1;
        if (rectifierType != 1 && rectifierType != 2) {
            w = s / 0.75;
            if (w > 1)
                w = 1;
            w = std::pow(w, 1.5);
        }
        LiteralTargetEmission(V, cotA, MuW, phase);
        for (int i = 2; i <= 2 * V; ++i)
            spectrum[i] = spectrum[i] + w * phase[i];
    }
    // The angles end at 90 degrees, so the last V is the highest and its range covers each bin
    // added to.
    for (int i = 2; i <= 2 * V; ++i)
        spectrum[i] = spectrum[i] / count;
    return V;
}

}  // namespace tavolin::reference
