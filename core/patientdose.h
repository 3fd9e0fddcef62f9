#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles.h"
#include "grid.h"
#include "messages.h"

namespace tavolin {

// The dose at the entrance surface of a patient for one OK: the incident air kerma at the
// focus-skin distance (inverse square law from the air kerma at 1 m), times the backscatter
// factor, is the entrance surface air kerma (ESAK); times the water-to-air ratio of the mass
// energy-absorption coefficients over the spectrum, the entrance surface dose to water (ESD).

// The inputs an exam adds to an OK, as every front end names them: key (the command line's
// option is "--" + key, its batch column and JSON key are `key`), captions and unit.
struct PatientInputField {
    std::string_view key;
    std::string_view ja;
    std::string_view en;
    std::string_view unit;
    std::string_view defaultText;  // what a dialog's box holds when it first opens
};

inline constexpr std::array<PatientInputField, 7> kPatientInputFields{{
    {"fsd", "焦点－皮膚間距離", "focus-skin distance", "cm", "100"},
    {"fdd", "焦点－受像面間距離", "focus-detector distance", "cm", ""},
    {"thickness", "患者の厚さ", "patient thickness", "cm", ""},
    {"field_w", "照射野の幅", "field width", "cm", "20"},
    {"field_h", "照射野の高さ", "field height", "cm", "20"},
    {"field_at", "照射野を測った焦点からの距離（空欄: 皮膚面）", "focus distance of the field size (empty: at the skin)", "cm", ""},
    {"hvl1", "実測の第1半価層（空欄: モデルの値）", "measured HVL1 (empty: the model's)", "mmAl", ""},
}};

// The figures the entrance dose gives, in the order shown.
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

// One figure of PatientDose as every front end names it.
struct PatientFigure {
    double PatientDose::*value;
    std::string_view key;
    std::string_view ja;
    std::string_view en;
    std::string_view unit;
    std::string_view format;  // printf format of the shown value
};

inline constexpr std::array<PatientFigure, 9> kPatientFigures{{
    {&PatientDose::focusSkinCm, "fsd_used", "焦点－皮膚間距離", "focus-skin distance", "cm", "%.1f"},
    {&PatientDose::airKermaAt1mMGy, "air_kerma_1m_mgy", "空気カーマ（1 m）", "air kerma at 1 m", "mGy", "%.4g"},
    {&PatientDose::incidentAirKermaMGy, "incident_air_kerma_mgy", "入射空気カーマ", "incident air kerma", "mGy", "%.4g"},
    {&PatientDose::fieldSideCm, "field_side_cm", "照射野の一辺（皮膚面、等面積の正方形）",
     "field side at the skin (square of equal area)", "cm", "%.1f"},
    {&PatientDose::hvl1MmAl, "hvl1_used_mm_al", "第1半価層", "HVL1", "mmAl", "%.2f"},
    {&PatientDose::backscatter, "backscatter", "後方散乱係数", "backscatter factor", "", "%.3f"},
    {&PatientDose::esakMGy, "esak_mgy", "入射表面空気カーマ", "entrance surface air kerma", "mGy", "%.4g"},
    {&PatientDose::muEnRatio, "muen_ratio", "質量エネルギー吸収係数比（水/空気）", "mu_en/rho water/air", "", "%.4f"},
    {&PatientDose::esdMGy, "esd_mgy", "入射表面線量（水）", "entrance surface dose (water)", "mGy", "%.4g"},
}};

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
