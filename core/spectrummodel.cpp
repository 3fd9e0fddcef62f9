/*
 * Builds the tube emission for one peak voltage by summing over the rectifier waveform.
 * AverageTubeEmission takes the phases from RectifierPhases, has TargetEmission fill the scratch
 * grid for each, and accumulates the weighted bins up to LastEmissionBin. The final division
 * relies on the phases coming in ascending voltage.
 */
#include "spectrummodel.h"

#include <algorithm>
#include <cmath>

#include "emissionkernel.h"
#include "physicalconstants.h"
#include "tubesettings.h"

namespace tavolin {

// Below 1 keV the result 1 makes loops starting at bin 2 run zero times; 58.3 gives 116.
int LastEmissionBin(double V) { return V >= 1 ? std::min(static_cast<int>(2 * V), kBinCount) : 1; }

std::vector<RectifierPhase> RectifierPhases(int rectifierType)
{
    std::vector<RectifierPhase> phases;
    const auto add = [&](double angle, bool threeHalvesLaw) {
        const double s = std::sin(angle * kPi / 180);
        double w = 1;
        if (threeHalvesLaw) {
            // At 30 degrees s = 0.5, so the weight is 0.667^1.5, about 0.544.
            w = s / 0.75;
            if (w > 1)
                w = 1;
            w = std::pow(w, 1.5);
        }
        phases.push_back({angle, s, w});
    };
    const int type = ModelledRectifierType(rectifierType);
    if (type == 1) {
        add(90, false);
    } else if (type == 2) {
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
    ThickTargetBremsstrahlung(V, cotA, MuW, phase);

    // The yield starts near zero at 70 and reaches about 2.8 % at 100. Here the last bin is at
    // least 140, so every line bin already holds bremsstrahlung.
    if (V > 70) {
        // Percentage of the bremsstrahlung total emitted as K lines.
        const double KF = (std::sqrt(8.79856 * V - 595.149) - 4.55528) / 4.39928;
        // Four partial sums, so that the additions do not wait for one another.
        const int last = LastEmissionBin(V);
        std::array<double, 4> part{};
        int i = 2;
        for (; i + 3 <= last; i += 4) {
            for (int k = 0; k < 4; ++k)
                part[k] = part[k] + phase[i + k];
        }
        for (; i <= last; ++i)
            part[0] = part[0] + phase[i];
        const double B = (part[0] + part[1]) + (part[2] + part[3]);
        // B is summed before the lines go in; their four shares add up to 1.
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
        const int last = LastEmissionBin(V);
        for (int i = 2; i <= last; ++i)
            spectrum[i] = spectrum[i] + p.weight * phase[i];
    }
    // V is now that of the 90 degree phase, so this covers every bin touched. The divisor is the
    // phase count, not the weight sum.
    const int last = LastEmissionBin(V);
    for (int i = 2; i <= last; ++i)
        spectrum[i] = spectrum[i] / count;
    return V;
}

}  // namespace tavolin
