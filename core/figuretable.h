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
};
inline constexpr std::size_t kFigureCount = 14;
constexpr std::size_t Index(Figure figure) { return static_cast<std::size_t>(figure); }

// What a figure is. The writers place the figures by kind and, within a kind, in the table's
// order: the command line's JSON has every kind but the beam quality in table order, then the
// labels, warnings and corrected boxes, then the beam quality; its batch CSV the source, the
// results, their labels and the beam quality; Python's records the source, the results, their
// labels, then the spectrum's figures and the beam quality.
enum class FigureKind {
    Result,       // one of the five quantities at 1 m, shown in a result label of the window
    Source,       // where the exposure at 1 m came from
    Spectrum,     // of the spectrum and the exposure it was scaled to
    BeamQuality,  // of the filtered spectrum; absent when it has none
};

// How a figure is shown to a person: in the window, the text report, a dialog.
enum class FigureFormat {
    Label,     // "0.00E+00", the result labels' format
    Integer,   // a whole number
    Fixed2,    // two decimals, "48.09"
    Fixed3,    // three decimals, "3.259"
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
}};

constexpr bool InFigureOrder()
{
    for (std::size_t k = 0; k < kFigureCount; ++k)
        if (Index(kFigures[k].figure) != k)
            return false;
    return true;
}
static_assert(InFigureOrder(), "kFigures is indexed by Figure");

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
