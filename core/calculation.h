#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "beamquality.h"
#include "datafiles.h"
#include "grid.h"
#include "inputtable.h"
#include "messages.h"
#include "refusal.h"
#include "tubesettings.h"

namespace tavolin {

// The calculation from tube settings and tables to values. Every function here is pure: it
// reads its arguments, keeps no state and touches no window or file, so any number of threads
// may call it at once.

// Unit of a measured exposure typed into the measured-exposure dialog.
enum class MeasuredUnit { CoulombPerKg, Roentgen, GrayAirKerma };

// The units as the dialog's unit label and the command line name them: "C/kg", "R", "Gy".
std::string_view MeasuredUnitName(MeasuredUnit unit);
// The unit of a name; nothing for a text that names none.
std::optional<MeasuredUnit> ParseMeasuredUnit(std::string_view name);

// The measured exposure in C/kg: a positive number in a non-empty text, converted from its
// unit; nothing for anything else.
std::optional<double> MeasuredExposure(std::string_view text, MeasuredUnit unit);

// The finished spectrum of one set of tube settings.
struct FinishedSpectrum {
    Grid spectrum{};   // filtered photon spectrum, normalised to unit sum
    Grid phase{};      // emission at the last (highest) phase voltage, bins 2..phaseLastBin
    int phaseLastBin = 1;
    Grid kermaRef{};   // air-kerma weights behind the reference filtration, bins 2..2 kVp
    Grid kermaUser{};  // air-kerma weights behind the user's filtration, bins 2..2 kVp
    int lastBin = 1;   // the largest i with i <= 2 kVp
    double filterCorrection = 0;  // user over reference air-kerma weight
    double peak = 0;              // largest spectrum value over bins 2..2 kVp
};

// The averaged tube emission, filtered, normalised, with the filter correction and the peak;
// or why there is none.
Outcome<FinishedSpectrum> ComputeFinishedSpectrum(const TubeSettings& settings, const DataFileSet& tables);

// Exposure at 1 m, C/kg, from the output table: the output per mAs at kV interpolated between
// the rows that enclose it (extrapolated from rows 1 and 2 below the second voltage), times
// mAs and the filter correction.
double OutputTableExposure(const OutputTables& table, double kV, double mAs, int rectifierType,
                           double filterCorrection);

// The exposure at 1 m an OK uses: from the output table when that is the source (2), else the
// measured value in force.
double ExposureInForce(int exposureSource, double measuredAt1m, const OutputTables& table,
                       const TubeSettings& settings, double filterCorrection);

// The quantities of a spectrum per unit exposure at 1 m.
struct QuantityRatios {
    double exposurePerPhoton = 0;  // X of the nominal fluence, C/kg
    double fluence = 0;            // cm^-2 per C/kg
    double energyFluence = 0;      // J/cm^2 per C/kg
    double waterDose = 0;          // Gy per C/kg
};
QuantityRatios SpectrumRatios(const Grid& spectrum, const AttenuationTables& tables);

// The five quantities for an exposure at 1 m, C/kg; refused when they are not finite.
Outcome<Quantities> ScaleByExposure(const QuantityRatios& ratios, double exposureAt1m);

// One press of OK without a window: what the boxes and the options hold, and the exposure at
// 1 m that is in force.
struct OkRequest {
    BoxTexts texts = DefaultBoxTexts();
    int rectifierType = 1;
    int exposureSource = 2;   // 1 measured value, 2 output table
    double exposureAt1m = 0;  // C/kg, used when exposureSource is 1
};

// What the OK gives: the warnings in the order shown (a refusal's message last), the boxes
// after correction, and on success the spectrum, the exposure and the quantities with their
// labels. On a refusal nothing but the warnings and the boxes is meaningful.
struct OkResult {
    std::vector<Message> warnings;
    BoxTexts texts;
    TubeSettings settings;
    std::optional<Refusal> refusal;
    FinishedSpectrum spectrum;
    double exposureAt1m = 0;  // C/kg
    Quantities quantities;
    std::array<std::string, kResultLabelCount> labels;  // by Index(ResultLabel)
};
OkResult ComputeOk(const OkRequest& request, const DataFileSet& tables);

// One OK in a freshly started window, as the command line, the Python module and the page ask
// for it: the boxes, the rectifier, and a value typed into the measured-exposure dialog.
struct FreshOkRequest {
    BoxTexts texts = DefaultBoxTexts();
    int rectifierType = 1;
    std::optional<std::string> measured;  // as typed; none: the output table
    MeasuredUnit unit = MeasuredUnit::CoulombPerKg;
};

// What that OK gives, and the beam quality of its spectrum when it was computed. A measured
// text that is not a positive number falls back to the output table, as the dialog does.
struct FreshOkResult {
    OkResult ok;
    bool measuredAccepted = false;
    int exposureSource = 2;  // 1 measured value, 2 output table
    std::optional<BeamQuality> quality;

    bool Computed() const { return !ok.refusal; }
};
FreshOkResult ComputeFreshOk(const FreshOkRequest& request, const DataFileSet& tables);

}  // namespace tavolin
