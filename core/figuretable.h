#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin {

// Every figure an OK yields besides the spectrum itself, in the order of the table below.
enum class Figure {
    Exposure,
    AirKerma,
    WaterDose,
    Fluence,
    EnergyFluence,
    ExposureAt1m,
    ExposureSource,
    FilterCorrection,
    SpectrumPeak,
    Hvl1,
    Hvl2,
    Homogeneity,
    MeanEnergy,
    EffectiveEnergy,
    FocusSkinUsed,
    AirKermaAt1mMGy,
    IncidentAirKerma,
    FieldSide,
    Hvl1Used,
    Backscatter,
    Esak,
    MuEnRatio,
    Esd,
};
inline constexpr std::size_t kFigureCount = 23;
constexpr std::size_t Index(Figure figure) { return static_cast<std::size_t>(figure); }

// What a figure is. The writers place the figures by kind and, within a kind, in the table's
// order: the command line's JSON has every kind but the beam quality in table order, then the
// labels, warnings and corrected boxes, then the beam quality; its batch CSV the source, the
// results, their labels and the beam quality; Python's records the source, the results, their
// labels, then the spectrum's figures and the beam quality. The entrance dose's figures come
// after all others, and only where an entrance-dose input was given.
enum class FigureKind {
    Result,       // one of the five quantities at 1 m, shown in a result label of the window
    Source,       // where the exposure at 1 m came from
    Spectrum,     // of the spectrum and the exposure it was scaled to
    BeamQuality,  // of the filtered spectrum; absent when it has none
    EntranceDose, // at the patient's skin, from the entrance-dose inputs; absent without them
};

// How a figure is shown to a person: in the window, the text report, a dialog.
enum class FigureFormat {
    Label,     // "0.00E+00", the result labels' format
    Integer,   // a whole number
    Fixed2,    // two decimals, "48.09"
    Fixed1,    // one decimal, "100.0"
    Fixed3,    // three decimals, "3.259"
    Fixed4,    // four decimals, "1.0321"
    Significant4,  // four significant digits, "0.1234", "1.234e-05"
    Shortest,  // the shortest text that reads back as the same double
};

// One figure as every front end names it. `key` is the command line's JSON key and batch
// column and Python's attribute; the machine outputs (JSON, CSV, Python) always carry the
// full-precision value, the format is for people.
struct FigureField {
    Figure figure;
    FigureKind kind;
    std::string_view key;
    std::string_view captionJa;  // as the window and the text report name it
    std::string_view captionEn;  // as Python's documentation names it
    std::string_view symbol;     // the short form a dialog adds in parentheses ("HVL1"); may be empty
    std::string_view unit;       // in plain text; empty for a ratio or a number without unit
    FigureFormat format;
    std::string_view noteEn;     // what the value means, where the caption does not say it
};

inline constexpr std::array<FigureField, kFigureCount> kFigures{{
    {Figure::Exposure, FigureKind::Result, "exposure", "照射線量", "Exposure at 1 m", "", "C/kg",
     FigureFormat::Label, ""},
    {Figure::AirKerma, FigureKind::Result, "air_kerma", "空気カーマ", "Air kerma at 1 m", "", "Gy",
     FigureFormat::Label, ""},
    {Figure::WaterDose, FigureKind::Result, "water_dose", "水吸収線量", "Water absorbed dose at 1 m", "", "Gy",
     FigureFormat::Label, ""},
    {Figure::Fluence, FigureKind::Result, "fluence", "フルエンス", "Photon fluence at 1 m", "", "cm^-2",
     FigureFormat::Label, ""},
    {Figure::EnergyFluence, FigureKind::Result, "energy_fluence", "エネルギーフルエンス", "Energy fluence at 1 m", "",
     "J/cm^2", FigureFormat::Label, ""},
    {Figure::ExposureAt1m, FigureKind::Spectrum, "exposure_at_1m", "計算に使った 1 m 照射線量",
     "Exposure at 1 m in force", "", "C/kg", FigureFormat::Label, ""},
    {Figure::ExposureSource, FigureKind::Source, "exposure_source", "焦点から1mの距離の照射線量",
     "Source of the exposure at 1 m", "", "", FigureFormat::Integer, "1: the measured value, 2: the output table."},
    {Figure::FilterCorrection, FigureKind::Spectrum, "filter_correction", "濾過補正係数", "Filter correction", "", "",
     FigureFormat::Shortest,
     "Air kerma behind the user's filtration over that behind the table's reference filtration."},
    {Figure::SpectrumPeak, FigureKind::Spectrum, "spectrum_peak", "スペクトルの最大値", "Spectrum peak", "", "",
     FigureFormat::Shortest, "Largest value of the spectrum."},
    {Figure::Hvl1, FigureKind::BeamQuality, "hvl1_mm_al", "第1半価層", "First half-value layer", "HVL1", "mm Al",
     FigureFormat::Fixed3, ""},
    {Figure::Hvl2, FigureKind::BeamQuality, "hvl2_mm_al", "第2半価層", "Second half-value layer", "HVL2", "mm Al",
     FigureFormat::Fixed3, ""},
    {Figure::Homogeneity, FigureKind::BeamQuality, "homogeneity", "均等度", "Homogeneity coefficient", "HVL1/HVL2", "",
     FigureFormat::Fixed3, ""},
    {Figure::MeanEnergy, FigureKind::BeamQuality, "mean_energy_kev", "平均エネルギー", "Mean energy", "", "keV",
     FigureFormat::Fixed2, "The fluence-weighted mean photon energy."},
    {Figure::EffectiveEnergy, FigureKind::BeamQuality, "effective_energy_kev", "実効エネルギー", "Effective energy",
     "", "keV", FigureFormat::Fixed2,
     "The energy whose aluminium attenuation coefficient is ln 2 / HVL1; absent when none has it."},
    {Figure::FocusSkinUsed, FigureKind::EntranceDose, "fsd_used", "焦点－皮膚間距離", "Focus-skin distance used", "",
     "cm", FigureFormat::Fixed1, "Given, or the focus-detector distance less the patient thickness."},
    {Figure::AirKermaAt1mMGy, FigureKind::EntranceDose, "air_kerma_1m_mgy", "空気カーマ（1 m）", "Air kerma at 1 m of the entrance dose",
     "", "mGy", FigureFormat::Significant4, ""},
    {Figure::IncidentAirKerma, FigureKind::EntranceDose, "incident_air_kerma_mgy", "入射空気カーマ",
     "Incident air kerma", "", "mGy", FigureFormat::Significant4,
     "Free in air at the skin, without the patient: the air kerma at 1 m times (100 cm / focus-skin distance)^2."},
    {Figure::FieldSide, FigureKind::EntranceDose, "field_side_cm", "照射野の一辺（皮膚面、等面積の正方形）",
     "Field side at the skin", "", "cm", FigureFormat::Fixed1, "The side of the square of equal area."},
    {Figure::Hvl1Used, FigureKind::EntranceDose, "hvl1_used_mm_al", "後方散乱係数の第1半価層", "HVL1 of the backscatter factor",
     "HVL1", "mmAl", FigureFormat::Fixed2, "The measured HVL1 when one was given, else the model's."},
    {Figure::Backscatter, FigureKind::EntranceDose, "backscatter", "後方散乱係数", "Backscatter factor", "B", "",
     FigureFormat::Fixed3, "From the fit at the kV, the HVL1 used and the field side."},
    {Figure::Esak, FigureKind::EntranceDose, "esak_mgy", "入射表面空気カーマ", "Entrance surface air kerma", "ESAK",
     "mGy", FigureFormat::Significant4, "The incident air kerma times B."},
    {Figure::MuEnRatio, FigureKind::EntranceDose, "muen_ratio", "質量エネルギー吸収係数比（水/空気）",
     "Water-to-air mass energy-absorption coefficient ratio", "", "", FigureFormat::Fixed4,
     "Weighted by the energy fluence of the spectrum."},
    {Figure::Esd, FigureKind::EntranceDose, "esd_mgy", "入射表面線量（水）", "Entrance surface dose to water", "ESD",
     "mGy", FigureFormat::Significant4, "ESAK times the mass energy-absorption coefficient ratio."},
}};

constexpr bool InFigureOrder()
{
    for (std::size_t k = 0; k < kFigureCount; ++k)
        if (Index(kFigures[k].figure) != k)
            return false;
    return true;
}
static_assert(InFigureOrder(), "kFigures is indexed by Figure");

// How many figures are of `kind`.
constexpr std::size_t CountOf(FigureKind kind)
{
    std::size_t n = 0;
    for (const FigureField& f : kFigures)
        n += f.kind == kind ? 1 : 0;
    return n;
}

// The row of a figure.
constexpr const FigureField& FigureOf(Figure figure) { return kFigures[Index(figure)]; }

// A figure's value as a person is shown it, in its format, without the unit.
std::string FigureText(const FigureField& field, double value);

// The caption with its symbol in parentheses after it, as a dialog labels a row.
std::string CaptionWithSymbol(const FigureField& field);

// The figure in English, as documentation names it: "First half-value layer, mm Al.", then
// the note.
std::string DescriptionEn(const FigureField& field);

}  // namespace tavolin
