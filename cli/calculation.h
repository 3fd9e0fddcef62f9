#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "beamquality.h"
#include "calcoptions.h"
#include "module1.h"

namespace tavolin {

// What one OK press computes from the options, as the window would show it.
struct CalcOutcome {
    bool computed = false;         // false: the computation was refused
    bool measuredAccepted = false;  // the measured value was taken (else the output table)
    std::vector<std::string> warnings;  // in the order shown
    std::string correctedKv, correctedInherent;  // the box texts after correction
    double exposure = 0, airKerma = 0, waterDose = 0, fluence = 0, energyFluence = 0;
    double exposureAt1m = 0, filterCorrection = 0, spectrumPeak = 0;
    int exposureSource = 0;
    std::array<std::string, 5> labels;  // Label17..Label21
    Grid spectrum{};
    std::optional<BeamQuality> quality;  // of the computed spectrum
};

// Runs one computation on a fresh state that takes its tables from `tables`, as a freshly
// started program would after loading them.
CalcOutcome RunCalculation(const CalcOptions& options, const Module1& tables);

}  // namespace tavolin
