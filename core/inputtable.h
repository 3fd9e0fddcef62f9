#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "figuretable.h"

namespace tavolin {

// Every input of an OK. The six boxes of the main window come first, by their designer names;
// then the boxes of the entrance-dose dialog, which are not part of an OK until one is given.
enum class TextBox {
    Text1,  // tube voltage, kV
    Text2,  // inherent filtration, mm Al equivalent
    Text3,  // added aluminium filter, mm
    Text4,  // added copper filter, mm
    Text5,  // target angle, degrees
    Text6,  // tube current-time product, mAs
    FocusSkin,      // focus-skin distance, cm
    FocusDetector,  // focus-detector distance, cm
    Thickness,      // patient thickness, cm
    FieldWidth,     // field width, cm
    FieldHeight,    // field height, cm
    FieldAt,        // focus distance the field size is given at, cm
    MeasuredHvl1,   // measured HVL1, mm Al
};
inline constexpr std::size_t kTextBoxCount = 6;  // the main window's boxes, Text1..Text6
inline constexpr std::size_t kInputCount = 13;   // every input
constexpr std::size_t Index(TextBox box) { return static_cast<std::size_t>(box); }

// The five result boxes of the main window, by their designer names.
enum class ResultLabel {
    Label17,  // photon fluence, cm^-2
    Label18,  // energy fluence, J/cm^2
    Label19,  // air kerma, Gy
    Label20,  // exposure, C/kg
    Label21,  // water absorbed dose, Gy
};
inline constexpr std::size_t kResultLabelCount = 5;
constexpr std::size_t Index(ResultLabel label) { return static_cast<std::size_t>(label); }

// The rectifier types as the window's option buttons name them, by type 1..3.
inline constexpr std::array<std::string_view, 4> kRectifierNames{"", "定電圧", "三相12", "単相全波"};

// The exposure sources as the window's option buttons name them, by ExposureSource 1..2.
inline constexpr std::array<std::string_view, 3> kExposureSourceNames{"", "実測値を直接入力",
                                                                      "平均的出力データを利用"};

// The five quantities at 1 m from the focus.
struct Quantities {
    double fluence = 0;        // photon fluence, cm^-2
    double energyFluence = 0;  // energy fluence, J/cm^2
    double airKerma = 0;       // air kerma, Gy
    double exposure = 0;       // exposure, C/kg
    double waterDose = 0;      // water absorbed dose, Gy
};

// Where an input is entered: a box of the main window (its designed layout holds those six), or
// a box of the entrance-dose dialog.
enum class InputPlace { MainWindow, EntranceDose };

// One input as every front end names it. The command line's option is "--" + key, its batch
// column, JSON key and Python's keyword argument are `key`.
struct InputField {
    TextBox box;
    std::string_view key;          // kv, angle, ...
    std::string_view defaultText;  // what the box holds at start-up and after a reset
    std::string_view unit;         // as the window's unit label shows it
    std::string_view caption;      // the window's row label
    std::string_view summary;      // the command line's description
    std::string_view filter = {};  // for an added filter's box, its material's symbol in kFilterMaterials
    std::string_view captionEn = {};  // the row label in English, for the English messages
    InputPlace place = InputPlace::MainWindow;
    // An optional input may be left empty, and then is none: an OK takes no entrance dose until
    // one of the entrance-dose dialog's inputs is given, and an OK's inputs start with them
    // empty (their `defaultText` is what the dialog's box holds when it first opens).
    bool optional = false;
};

// In the command line's order, the main window's boxes first; the window applies the defaults
// in its own order.
inline constexpr std::array<InputField, kInputCount> kInputFields{{
    {TextBox::Text1, "kv", "100", "kV", "Ｘ線管電圧", "管電圧", {}, "tube voltage"},
    {TextBox::Text5, "angle", "12", "degree", "ターゲット角度", "ターゲット角度", {}, "target angle"},
    {TextBox::Text2, "inherent", "2.5", "mmAl eq.", "固有ろ過（Al当量）", "固有ろ過", {}, "inherent filtration"},
    {TextBox::Text3, "al", "0", "mm", "アルミ付加フィルタ", "アルミ付加フィルタ", "Al", "added aluminium filter"},
    {TextBox::Text4, "cu", "0", "mm", "銅付加フィルタ", "銅付加フィルタ", "Cu", "added copper filter"},
    {TextBox::Text6, "mas", "1", "mAs", "管電流・時間 積", "管電流・時間積", {}, "current-time product"},
    {TextBox::FocusSkin, "fsd", "100", "cm", "焦点－皮膚間距離", "焦点－皮膚間距離", {}, "focus-skin distance",
     InputPlace::EntranceDose, true},
    {TextBox::FocusDetector, "fdd", "", "cm", "焦点－受像面間距離", "焦点－受像面間距離（--thickness と共に）", {},
     "focus-detector distance", InputPlace::EntranceDose, true},
    {TextBox::Thickness, "thickness", "", "cm", "患者の厚さ", "患者の厚さ", {}, "patient thickness",
     InputPlace::EntranceDose, true},
    {TextBox::FieldWidth, "field_w", "20", "cm", "照射野の幅", "照射野の幅", {}, "field width",
     InputPlace::EntranceDose, true},
    {TextBox::FieldHeight, "field_h", "20", "cm", "照射野の高さ", "照射野の高さ", {}, "field height",
     InputPlace::EntranceDose, true},
    {TextBox::FieldAt, "field_at", "", "cm", "照射野を測った焦点からの距離（空欄: 皮膚面）",
     "照射野を測った焦点からの距離（省略時は皮膚面）", {}, "focus distance of the field size (empty: at the skin)",
     InputPlace::EntranceDose, true},
    {TextBox::MeasuredHvl1, "hvl1", "", "mmAl", "実測の第1半価層（空欄: モデルの値）",
     "実測の第1半価層（省略時はモデルの値）", {}, "measured HVL1 (empty: the model's)", InputPlace::EntranceDose, true},
}};

constexpr bool InInputOrder()
{
    for (std::size_t k = 0; k < kInputCount; ++k)
        if ((kInputFields[k].place == InputPlace::MainWindow) != (k < kTextBoxCount) ||
            (k < kTextBoxCount) != (static_cast<std::size_t>(kInputFields[k].box) < kTextBoxCount))
            return false;
    return true;
}
static_assert(InInputOrder(), "kInputFields holds the main window's boxes first, Text1..Text6 among them");

// Whether the input is part of an OK whose inputs hold `text`: always for a required input, for
// an optional one when its text is not blank.
constexpr bool Given(const InputField& field, std::string_view text)
{
    return !field.optional || text.find_first_not_of(" \t") != std::string_view::npos;
}

// The order in which the window writes the defaults into the boxes at start-up and on reset;
// a new box goes at the end.
inline constexpr std::array<TextBox, kTextBoxCount> kDefaultsOrder{TextBox::Text1, TextBox::Text6, TextBox::Text2,
                                                                 TextBox::Text3, TextBox::Text4, TextBox::Text5};

// The input field of a box.
constexpr const InputField& Field(TextBox box)
{
    for (const InputField& f : kInputFields)
        if (f.box == box)
            return f;
    return kInputFields[0];
}

// The default text of a box.
constexpr std::string_view DefaultText(TextBox box) { return Field(box).defaultText; }

// One result as the window shows it: its label, its value, and its figure's row of kFigures
// (figuretable.h), from which its JSON key (also the batch column of its value; the formatted
// label's column is `labelColumn`), caption and unit are taken.
struct ResultField {
    ResultLabel label;
    double Quantities::*value;
    Figure figure;
    std::string_view key;
    std::string_view labelColumn;
    std::string_view caption;
    std::string_view unit;  // in plain text
};

constexpr ResultField ResultOf(ResultLabel label, double Quantities::*value, Figure figure,
                               std::string_view labelColumn)
{
    const FigureField& f = FigureOf(figure);
    return {label, value, figure, f.key, labelColumn, f.captionJa, f.unit};
}

// In the window's order, left to right.
inline constexpr std::array<ResultField, kResultLabelCount> kResultFields{{
    ResultOf(ResultLabel::Label20, &Quantities::exposure, Figure::Exposure, "exposure_label"),
    ResultOf(ResultLabel::Label19, &Quantities::airKerma, Figure::AirKerma, "air_kerma_label"),
    ResultOf(ResultLabel::Label21, &Quantities::waterDose, Figure::WaterDose, "water_dose_label"),
    ResultOf(ResultLabel::Label17, &Quantities::fluence, Figure::Fluence, "fluence_label"),
    ResultOf(ResultLabel::Label18, &Quantities::energyFluence, Figure::EnergyFluence, "energy_fluence_label"),
}};

// Unit of a measured value typed into the measured-exposure dialog.
enum class MeasuredUnit { CoulombPerKg, Roentgen, GrayAirKerma };

// A measured unit as every front end names it.
struct MeasuredUnitField {
    MeasuredUnit unit;
    std::string_view name;        // the dialog's unit label, the command line's --unit, Python's unit
    std::string_view option;      // the dialog's option button
    std::string_view quantityEn;  // what a value in this unit is
};

// In the dialog's order; the first is the default.
inline constexpr std::array<MeasuredUnitField, 3> kMeasuredUnits{{
    {MeasuredUnit::CoulombPerKg, "C/kg", "照射線量 [ C/kg ]", "exposure"},
    {MeasuredUnit::Roentgen, "R", "照射線量   [ R ]", "exposure"},
    {MeasuredUnit::GrayAirKerma, "Gy", "空気カーマ [ Gy ]", "air kerma"},
}};

// The name of a unit: "C/kg", "R", "Gy".
constexpr std::string_view MeasuredUnitName(MeasuredUnit unit)
{
    for (const MeasuredUnitField& u : kMeasuredUnits)
        if (u.unit == unit)
            return u.name;
    return kMeasuredUnits[0].name;
}

// The names of the units, in order, between `separator`s: "C/kg, R, Gy".
std::string MeasuredUnitNames(std::string_view separator);

}  // namespace tavolin
