#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "calculation.h"
#include "datafileerror.h"
#include "datafiles.h"
#include "grid.h"

namespace tavolin {

class Window;

// All calculation state of the program, and the routines that work on it. The program
// makes one and keeps it for its whole life; nothing here is saved between runs. The
// routines take no arguments: they read the window's boxes through `Window` and the
// variables below, hand them to the calculation (calculation.h), and write its results back
// into these variables only when it succeeds.
class Module1 {
public:
    explicit Module1(Window& form);

    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

    // The coefficient and output tables, filled once at start-up and read-only afterwards.
    // The variables below name their parts.
    DataFileSet Tables;

    Grid& MuW = Tables.attenuation.MuW;              // tungsten, linear attenuation coefficient, 1/cm
    Grid& MuAl = Tables.attenuation.MuAl;            // aluminium, linear attenuation coefficient, 1/cm
    Grid& MuCu = Tables.attenuation.MuCu;            // copper, linear attenuation coefficient, 1/cm
    Grid& MuSpare = Tables.attenuation.MuSpare;      // fifth column of the attenuation file; unused
    Grid& MuEnAir = Tables.attenuation.MuEnAir;      // air, mass energy-absorption coefficient, cm^2/g
    Grid& MuEnWater = Tables.attenuation.MuEnWater;  // water, mass energy-absorption coefficient, cm^2/g

    Grid PhaseSpectrum{};    // target emission at one instantaneous voltage (scratch)
    Grid Spectrum{};         // averaged emission, then the normalised filtered photon spectrum
    Grid SpectrumCopy{};     // copy of Spectrum taken by the quantity sums
    Grid KermaWeightRef{};   // air-kerma weight behind the output table's reference filtration
    Grid KermaWeightUser{};  // air-kerma weight behind the user's filtration

    // Tube output table: [column 0..4][row 0..12]. Column 1 holds tube voltages (kV,
    // ascending), column c + 1 the exposure at 1 m per mAs (C/kg per mAs) of rectifier type c.
    std::array<std::array<double, 13>, 5>& OutputTable = Tables.output.OutputTable;
    std::array<double, 4>& RefAl = Tables.output.RefAl;  // reference Al filtration of types 1..3, cm
    std::array<double, 4>& RefCu = Tables.output.RefCu;  // reference Cu filtration of types 1..3, cm

    int RectifierType = 0;  // 1 constant potential, 2 three-phase 12-pulse, 3 single-phase full-wave
    int ExposureSource = 0;  // 1 measured value, 2 average output data
    double ExposureAt1m = 0;  // exposure at 1 m from the focus, C/kg
    double FilterCorrection = 0;  // air-kerma weight ratio, user over reference filtration
    double SpectrumPeak = 0;  // largest Spectrum value over bins 2..2*kVp
    double Fluence = 0;        // photon fluence at 1 m, cm^-2
    double EnergyFluence = 0;  // energy fluence at 1 m, J/cm^2
    double AirKerma = 0;       // air kerma at 1 m, Gy
    double Exposure = 0;       // exposure at 1 m, C/kg
    double WaterDose = 0;      // water absorbed dose at 1 m, Gy

    // Takes the coefficient and output tables of data files read by ReadDataFiles or parsed
    // from texts (the browser's files); LoadDataFiles (module1files.h) reads them from a folder.
    void AdoptDataFiles(const DataFileSet& files);

    // Reads and corrects the inputs, builds the averaged tube emission, filters and
    // normalises it, computes FilterCorrection and SpectrumPeak, and plots it. Returns false
    // (after one warning, with the result labels blanked and no variable changed) when the
    // inputs give no usable spectrum.
    bool ComputeSpectrum();

    // The OK action: the spectrum, the exposure at 1 m and the five quantities in their labels.
    // Returns false when the computation was refused; the variables are then as before.
    bool ComputeQuantities();

    // Sets ExposureAt1m from the output table for the current kV, mAs and rectifier type.
    void ExposureFromOutputTable();

    // The measured-exposure dialog's OK: a positive value in a non-empty text is stored as
    // exposure in C/kg and selects the measured source (returns true); anything else selects
    // the output table and keeps ExposureAt1m (returns false).
    bool AcceptMeasuredExposure(std::string_view text, MeasuredUnit unit);

private:
    // The spectrum part of both routines: the finished spectrum of `settings`, plotted, or
    // nothing after the refusal's warning. Commits nothing.
    std::optional<FinishedSpectrum> SpectrumFor(const TubeSettings& settings);
    void CommitSpectrum(const FinishedSpectrum& f);
    void Refuse(const Refusal& refusal);
    void BlankResults();

    Window& form_;
};

// The six boxes' texts as they stand.
BoxTexts BoxTextsOf(const Window& form);

// Reads the six boxes of `form` once, corrects them as CorrectInputs does, and shows each
// correction on the window in order: the warning, then the box rewritten with the limit.
// The rectifier type is the option buttons' choice.
TubeSettings ReadInputs(Window& form, int rectifierType);

}  // namespace tavolin
