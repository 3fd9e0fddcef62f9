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
#include "patientdose.h"
#include "refusal.h"
#include "tubesettings.h"

namespace tavolin {

// The calculation from tube settings and tables to values. Every function here is pure: it
// reads its arguments, keeps no state and touches no window or file, so any number of threads
// may call it at once.

// The unit of a name of kMeasuredUnits; nothing for a text that names none.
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

// What an OK is computed from: what the boxes hold, the rectifier, and the exposure at 1 m in
// force with the dialog entry it came from. The window's record of an OK, the spectrum CSV's
// comment lines, the beam-quality dialog, the command line's JSON `inputs` and batch columns
// and Python's `inputs` all describe an OK by it.
struct OkInputs {
    BoxTexts texts = DefaultBoxTexts();
    int rectifierType = 1;
    int exposureSource = 2;   // 1 measured value, 2 output table
    double exposureAt1m = 0;  // C/kg: the measured value in force; after an OK, the value it used
    // The measured-exposure dialog's entry as typed, and its unit; none when nothing was
    // entered. The entry is kept as given even when the dialog did not accept it.
    std::optional<std::string> measured;
    MeasuredUnit unit = MeasuredUnit::CoulombPerKg;

    // The dialog's OK on `measured` and `unit`: a positive number in a non-empty text becomes
    // the measured value in force (returns true); anything else, or no entry, selects the
    // output table and keeps exposureAt1m.
    bool AcceptMeasured();
    // The entry as a person reads it, "2 R"; empty when there is none.
    std::string MeasuredText() const;
};

struct OkRecord;

// What an OK gives. On a refusal only the inputs, the corrections, the warnings and the
// boxes are meaningful.
struct OkOutcome {
    OkInputs inputs;                           // as given
    std::vector<InputCorrection> corrections;  // in the order shown
    std::vector<Message> warnings;             // the corrections' warnings, a refusal's message last
    BoxTexts texts;                            // after correction
    TubeSettings settings;
    std::optional<Refusal> refusal;
    FinishedSpectrum spectrum;
    double exposureAt1m = 0;  // C/kg, the value the quantities are scaled to
    Quantities quantities;
    std::array<std::string, kResultLabelCount> labels;  // by Index(ResultLabel)
    std::optional<BeamQuality> quality;                 // of the spectrum, when it has one
    // The entrance dose, or why there is none, when an entrance-dose input was given.
    std::optional<PatientDoseOutcome> entrance;

    bool Computed() const { return !refusal; }
    // What it was computed from: the inputs with the boxes after correction and the exposure
    // at 1 m it used.
    OkInputs ComputedFrom() const;
    // The record of it; meaningful for a computed OK.
    OkRecord Record() const;
};

// The record of an OK that was computed: what it was computed from (OkOutcome::ComputedFrom)
// and its five quantities. The window keeps the last one for the spectrum CSV's comment lines
// and the beam-quality dialog.
struct OkRecord {
    OkInputs from;
    Quantities quantities;
};

// What a window sees of an OK while it runs, in this order: each correction, the spectrum
// once it is finished, and a pause after the spectrum and after each later step, in which the
// window may repaint. A refusal ends the OK; the caller shows it.
class OkSteps {
public:
    virtual ~OkSteps() = default;
    virtual void Corrected(const InputCorrection&) {}
    virtual void SpectrumFinished(const FinishedSpectrum&) {}
    virtual void Pause() {}
};

// One press of OK: the inputs corrected, the spectrum, the exposure at 1 m in force, the five
// quantities with their labels, and the beam quality. Pure; the window, the page, the command
// line and the Python module all compute an OK by it. Without `withBeamQuality` the beam
// quality is left out (a caller that computes it only when it is asked for: the Python module's
// single results) unless the entrance dose, which needs it, is asked for: when an entrance-dose
// input is given, the OK goes on to the entrance dose (`entrance`).
OkOutcome ComputeOk(const OkInputs& inputs, const DataFileSet& tables, OkSteps* steps = nullptr,
                    bool withBeamQuality = true);

// The value of a figure of kFigures that an OK gave; nothing for a refused OK, for a beam
// quality figure the spectrum does not have and for an entrance-dose figure without a dose.
std::optional<double> FigureValue(const OkOutcome& outcome, Figure figure);

}  // namespace tavolin
