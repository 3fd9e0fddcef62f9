#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles.h"
#include "figuretable.h"
#include "grid.h"
#include "tubesettings.h"
#include "messages.h"

namespace tavolin {

// The dose at the entrance surface of a patient for one OK: the incident air kerma at the
// focus-skin distance (inverse square law from the air kerma at 1 m), times the backscatter
// factor, is the entrance surface air kerma (ESAK); times the water-to-air ratio of the mass
// energy-absorption coefficients over the spectrum, the entrance surface dose to water (ESD).

// Its inputs are the rows of kInputFields entered in the entrance-dose dialog
// (InputPlace::EntranceDose), its figures the rows of kFigures of FigureKind::EntranceDose.

// The figures the entrance dose gives.
struct PatientDose {
    double focusSkinCm = 0;           // focus-skin distance used, cm
    double inverseSquare = 0;         // (100 cm / focus-skin distance)^2
    double airKermaAt1mMGy = 0;       // air kerma at 1 m of the OK, mGy
    double incidentAirKermaMGy = 0;   // at the skin without the patient, mGy
    double fieldSideCm = 0;           // side of the square of equal area at the skin, cm
    double hvl1MmAl = 0;              // HVL1 the backscatter factor was taken at, mm Al
    bool hvl1Measured = false;        // true: a measured HVL1; false: the model's
    double backscatter = 0;           // B
    double esakMGy = 0;               // entrance surface air kerma, mGy
    double muEnRatio = 0;             // (mu_en/rho)_water / (mu_en/rho)_air over the spectrum
    double esdMGy = 0;                // entrance surface dose to water, mGy
    std::vector<Message> warnings;    // the backscatter factor's
};

// Where a patient is and how large the field is.
struct PatientGeometry {
    std::optional<double> focusSkinCm;       // given directly, cm
    std::optional<double> focusDetectorCm;   // or the focus-detector distance, cm ...
    std::optional<double> thicknessCm;       // ... less the patient's thickness, cm
    double fieldWidthCm = 0;                 // field size, cm
    double fieldHeightCm = 0;
    std::optional<double> fieldAtCm;         // focus distance the field size is given at; none: the skin
    std::optional<double> measuredHvl1MmAl;  // none: the model's HVL1
};

// The geometry the entrance-dose inputs among `texts` give, each read as a box is; an empty one
// is none.
PatientGeometry GeometryOf(const BoxTexts& texts);

// Whether any entrance-dose input among `texts` is given: then an OK computes the entrance dose.
bool HasEntranceInputs(const BoxTexts& texts);

// The value of an entrance-dose figure of kFigures; nothing for a figure of another kind.
std::optional<double> EntranceFigureValue(const PatientDose& dose, Figure figure);

// The water-to-air ratio of mu_en/rho over a photon spectrum, weighted by energy fluence.
double WaterToAirMuEnRatio(const Grid& spectrum, const AttenuationTables& tables);

struct PatientDoseOutcome {
    std::optional<PatientDose> dose;
    std::optional<Message> refusal;  // when there is no dose
};

// The entrance dose of a computed OK: its peak voltage, its air kerma at 1 m (Gy), its spectrum
// and the model's HVL1 of that spectrum.
PatientDoseOutcome ComputePatientDose(double kVp, double airKermaAt1mGy, const Grid& spectrum, double modelHvl1MmAl,
                                      const PatientGeometry& geometry, const AttenuationTables& tables);

}  // namespace tavolin
