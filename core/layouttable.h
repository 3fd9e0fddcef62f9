#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "figuretable.h"
#include "inputtable.h"

namespace tavolin {

// The layout of the windows as every front end builds them: the main window (Form2) and the
// measured-exposure dialog (Form9) control by control, in twips from the window's client area
// (15 to a pixel), with each control's font, colours and caption; the beam-quality dialog's
// controls in their order, laid out by the toolkit. The desktop window builds its widgets from
// these rows, and the build writes the page's HTML from them (web/tools/pagehtml.cpp).

// One input row: its caption label (centred on its text), the box and the unit label, with the
// caption and unit from the input table. A new input needs a row here and nothing in the
// windows' code: the main window makes one box per row.
struct InputRowLayout {
    TextBox box;
    std::string_view captionName;  // designer name of the caption label
    int captionLeft, top;          // the caption's and the unit's top
    int boxTop, boxHeight;         // the box is kBoxLeft..kBoxLeft + kBoxWidth wide
    bool blueBox;                  // the target angle's box is blue, the others dark blue
    std::string_view unitName;     // designer name of the unit label
    int unitLeft;
    std::string_view boxName;      // designer name of the box
    int tab;                       // the box's place in the window's Tab order
};
inline constexpr int kInputBoxLeft = 3480;
inline constexpr int kInputBoxWidth = 975;

// From the top of the panel down.
inline constexpr std::array<InputRowLayout, kTextBoxCount> kInputRows{{
    {TextBox::Text5, "Label1(0)", 1560, 2520, 2400, 420, true, "Label5", 4560, "Text5", 6},
    {TextBox::Text2, "Label2(1)", 1245, 3000, 2880, 390, false, "Label7", 4560, "Text2", 3},
    {TextBox::Text3, "Label3", 1200, 3480, 3360, 405, false, "Label8", 4515, "Text3", 2},
    {TextBox::Text4, "Label4", 1680, 3960, 3840, 405, false, "Label9", 4515, "Text4", 1},
    {TextBox::Text1, "Label1(1)", 2160, 4440, 4320, 405, false, "Label6", 4545, "Text1", 4},
    {TextBox::Text6, "Label1(3)", 1590, 4920, 4800, 405, false, "Label16", 4500, "Text6", 12},
}};

// The option buttons whose captions are the input table's names of a choice, by designer name.
struct OptionCaption {
    std::string_view name;
    std::string_view caption;
};
inline constexpr std::array<OptionCaption, 5> kOptionCaptions{{
    {"Option7", kRectifierNames[1]},
    {"Option8", kRectifierNames[2]},
    {"Option9", kRectifierNames[3]},
    {"Option4", kExposureSourceNames[1]},
    {"Option5", kExposureSourceNames[2]},
}};

// The fixed captions of the other controls, by designer name ("Form9.Frame1" for a control of
// the measured-exposure dialog, the dialog's own name for its window caption). The windows and
// the page both take them from here; a result's or a unit's caption comes from its own table.
struct ControlCaption {
    std::string_view name;
    std::string_view caption;
};
inline constexpr std::string_view kRectifierCaption = "整流方式";
inline constexpr std::array<ControlCaption, 102> kControlCaptions{{
    {"Label11", "診断Ｘ線の 空気カーマ・フルエンス・エネルギーフルエンス・照射線量・水吸収線量　相互変換"},
    // What a screen reader says for the chart and the icon, which show no text of their own.
    {"Picture3", "スペクトル（相対光子フルエンス、0〜150 keV）"},
    {"Picture1", "Tavolin のアイコン"},
    {"Label1(2)", "照射条件"},
    {"Frame2", kRectifierCaption},
    {"Frame1", "焦点から１ｍの距離の照射線量  "},
    {"Label80", "(推奨)"},
    {"Command3", "やり直し"},
    {"Label12", FigureOf(Figure::Exposure).captionJa},
    {"Label13", FigureOf(Figure::AirKerma).captionJa},
    {"Label10", FigureOf(Figure::WaterDose).captionJa},
    {"Label15", FigureOf(Figure::Fluence).captionJa},
    // The energy fluence's caption in two lines.
    {"Label24", "エネルギー"},
    {"Label14", FigureOf(Figure::Fluence).captionJa},
    // The quantity in ASCII double quotation marks (U+0022).
    {"Label23", "線源（Ｘ線焦点）から 1 m 離れた空間におけるＸ線 \"量\""},
    // The chart's menu entries and the page's buttons of the same actions; a file dialog's
    // title is the entry without its "…".
    {"CopyResults", "結果をコピー"},
    {"SaveCsv", "スペクトルをCSVで保存"},
    {"SaveImage", "グラフを画像で保存"},
    {"ExportSpectrum", "スペクトルを書き出す"},
    {"ImportSpectrum", "スペクトルを読み込んで重ねる"},
    {"ShowBeamQuality", "線質情報…"},
    {"ShowEntranceDose", "入射表面線量…"},
    {"Form9", "  実測照射線量入力"},
    {"Form9.Label1", "焦点から１ｍの距離の実測線量"},
    {"Form9.Frame1", "入力単位"},
    {"Form9.Option1", kMeasuredUnits[0].option},
    {"Form9.Option2", kMeasuredUnits[1].option},
    {"Form9.Option3", kMeasuredUnits[2].option},
    {"Form9.Text1", "実測値"},
    {"Form9.Label4", "入力例"},
    {"BeamQuality", "線質情報"},
    {"BeamQuality.Heading", "最後に計算したスペクトルの線質\n（空気カーマに対するアルミニウムの半価層）"},
    {"EntranceDose", "入射表面線量"},
    // The heading of a dialog's list of the conditions of the last OK.
    {"Conditions.Heading", "計算条件"},
    {"DataFiles.Heading", "データファイル"},
    // After the name of a data file in use: the page's own copy of a shipped one, or one the user
    // loaded.
    {"DataFiles.Shipped", "（同梱）"},
    {"DataFiles.Loaded", "（読み込んだファイル）"},
    // What the chart shows; the heading of a spectrum wherever one is listed.
    {"Spectrum", "スペクトル"},
    // The beam-quality view's note where the spectrum has no half-value layer.
    {"BeamQuality.None", "このスペクトルからは線質を求められません。"},
    // The exam-table and QA dialogs reached from the chart menu: their entries, window captions,
    // buttons, column headings and the lines they show.
    {"ShowExamTable", "検査一覧…"},
    {"ShowQa", "品質管理の測定と比較…"},
    {"ExamTable", "検査一覧の入射表面線量と DRL"},
    {"ExamTable.OpenExams", "検査一覧 CSV を開く"},
    {"ExamTable.OpenDrl", "DRL CSV を開く"},
    {"ExamTable.ClearDrl", "DRL を使わない"},
    {"ExamTable.SaveCsv", "表をCSVで保存"},
    {"ExamTable.SaveReport", "報告をPDFで保存"},
    {"ExamTable.SaveReportHtml", "報告をHTMLで保存"},
    {"ExamTable.Print", "報告を印刷"},
    {"ExamTable.ExamFile", "検査一覧の CSV"},
    {"ExamTable.DrlFile", "DRL の CSV"},
    {"ExamTable.None", "（なし）"},
    {"ExamTable.OpenFirst", "検査一覧の CSV（見出し行に name, kv, mas, fsd または fdd と thickness, field_w, field_h, al, cu, rectifier, hvl1 などの列）を開いてください。DRL の CSV（検査名, mGy）も開くと、入射表面空気カーマを DRL と比べます。"},
    {"ExamTable.Name", "検査名"},
    {"ExamTable.Line", "行"},
    {"ExamTable.Drl", "DRL"},
    {"ExamTable.DrlRatio", "DRL 比"},
    {"ExamTable.Note", "注記"},
    // After an HVL1 the entrance dose was taken at: which one it is.
    {"Hvl1Source.Measured", "（実測）"},
    {"Hvl1Source.Model", "（モデル）"},
    {"ExamTable.Above", "超過"},
    {"ExamTable.NoFigures", "計算できません: "},
    {"ExamTable.Count", "検査の数"},
    {"ExamTable.Refused", "計算できない検査"},
    {"ExamTable.AboveDrl", "DRL を超える検査"},
    {"ExamTable.LineSuffix", " 行目"},
    {"ExamTable.Report", "報告"},
    {"QaDialog", "品質管理の測定とモデル・平均的出力データの比較"},
    {"QaDialog.OpenCsv", "測定値の CSV を開く"},
    {"QaDialog.CsvColumns", "測定値の CSV には見出し行に kv と、hvl1_mm_al か air_kerma_ugy_per_mas（またはその両方）の列が必要です。"},
    {"QaDialog.Compare", "比較"},
    {"QaDialog.SaveCsv", "比較の表をCSVで保存"},
    {"QaDialog.Fit", "第1半価層に総濾過を合わせる"},
    {"QaDialog.SaveFitCsv", "合わせた濾過をCSVで保存"},
    {"QaDialog.WriteOutput", "この部屋の出力データを保存"},
    {"QaDialog.Quantity", "量"},
    {"QaDialog.FittedFiltration", "合わせた総濾過"},
    {"QaDialog.RmsResidual", "残差の二乗平均平方根"},
    {"QaDialog.Written", "に書きました。データファイルの検索で先に見つかる場所に置くと、次の起動から使われます。"},
    // The entrance-dose dialog's button and its note under the figures.
    {"EntranceDose.Compute", "計算"},
    {"EntranceDose.Note", "入射空気カーマ = 1 m の空気カーマ × (100 cm / 焦点－皮膚間距離)²、入射表面空気カーマ = "
                          "入射空気カーマ × 後方散乱係数、\n入射表面線量（水）= 入射表面空気カーマ × 水/空気の"
                          "質量エネルギー吸収係数比。後方散乱係数の出典と未確認の点は data/README.md に。"},
    {"FileFilter.All", "すべてのファイル (*)"},
    // A file the dialogs could not read: its path, then this, then why.
    {"File.ReadFailed", "を読めません。"},
    // How far the figures can be trusted: the model's spectrum is softer than measured beams.
    {"BeamQuality.ModelNote", "これはプログラムのスペクトルモデルによる値です。第1半価層は 60–80 kV では公開の\n"
                              "計算プログラムと 3 % 以内で一致し、管電圧が高いほど小さめに出ます（150 kV で\n"
                              "約 1 割）。詳しくは docs/validation.md。"},
    {"BeamQuality.Close", "閉じる"},
    // The page's own controls and lines beside the window's: the QA entries' examples, the
    // exam report it opens, the export's format list, its paper record and its storage.
    {"QaDialog.HvlExample", "例 80:3.1,100:3.9"},
    {"QaDialog.OutputExample", "例 80:98.7,100:151"},
    {"QaDialog.MainWindowChoice", "（主画面の選択）"},
    {"ExamTable.OpenReport", "印刷用の報告を開く"},
    {"ExamTable.ReportTitle", "入射表面線量 検査一覧"},
    {"ExportSpectrum.Format", "書き出す形式"},
    {"Print", "印刷"},
    {"Print.None", "グラフにスペクトルがありません（OK を押すと、ここに計算条件と結果が入ります）。"},
    {"Print.ExposureInUse", "焦点から1mの照射線量（使用値）"},
    {"Storage.Forget", "保存した内容を消して、同梱のデータファイルと初期値に戻す"},
    // Between the names of a list in a sentence.
    {"List.Separator", "、"},
    {"Ended.Title", "Tavolin（終了）"},
    // What the page says before the module runs, written into the page's HTML; {src}, {reason}
    // stand for a file's name and a failure's.
    {"Loader.SlowNote", "このブラウザでは WebAssembly が使えないため、低速モード（JavaScript）で計算しています。結果は同じです。"},
    {"Loader.ScriptFailed", "{src} を読み込めませんでした"},
    {"Loader.NoDecompression", "このブラウザには DecompressionStream がありません"},
    {"Loader.NoModule", "{src} に計算モジュールがありません"},
    {"Loader.StartFailed", "Tavolin を開始できませんでした: {reason}"},
}};

// The beam-quality view's rows, from the top, by the names of their value cells: each row's
// caption is its figure's caption with its symbol, its unit the figure's unit.
struct BeamQualityRow {
    std::string_view name;
    Figure figure;
};
inline constexpr std::array<BeamQualityRow, 5> kBeamQualityRows{{
    {"Hvl1Value", Figure::Hvl1},
    {"Hvl2Value", Figure::Hvl2},
    {"HomogeneityValue", Figure::Homogeneity},
    {"MeanEnergyValue", Figure::MeanEnergy},
    {"EffectiveEnergyValue", Figure::EffectiveEnergy},
}};

// The caption of a control of kControlCaptions; empty for a name not in it.
constexpr std::string_view ControlCaptionOf(std::string_view name)
{
    for (const ControlCaption& c : kControlCaptions)
        if (c.name == name)
            return c.caption;
    return {};
}

// What a control is, which decides how each front end draws it.
enum class ControlKind {
    Label,    // a text sized to itself, placed by its top-left corner
    Panel,    // a sunken panel behind other controls
    Frame,    // a captioned frame holding a group of option buttons
    Option,   // an option button in its frame
    TextBox,  // a one-line entry with centred text
    Button,
    Chart,    // the spectrum chart
    Line,     // a horizontal line one pixel high, both ends included
    Picture,  // the program's icon
    Value,    // a sunken box showing a result, selectable
    Shape,    // a rounded rectangle drawn behind the controls it surrounds
    Note,     // a text of a dialog laid out by the toolkit
};

// The four typefaces the windows are designed in; Default is the toolkit's (or the page's) own.
enum class Face { Default, Times, Meiryo, MaruGothic, MsGothic };
struct ControlFont {
    Face face = Face::Default;
    double points = 0;  // 1/72 inch
    bool bold = false;
};

// A colour as 0xRRGGBB, or one of the two below.
using Rgb = std::int32_t;
inline constexpr Rgb kNoColour = -1;      // transparent, or the kind's own colour
inline constexpr Rgb kWindowColour = -2;  // the window's background (an opaque label)
namespace layout {
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kBlue = 0x0000ff;
inline constexpr Rgb kDarkBlue = 0x0000c0;
inline constexpr Rgb kRed = 0xff0000;
inline constexpr Rgb kPanelCyan = 0xc0ffff;
inline constexpr Rgb kButtonYellow = 0xffffc0;
inline constexpr Rgb kWhite = 0xffffff;
inline constexpr Rgb kShapeGrey = 0x808080;
}  // namespace layout

struct LayoutRect {
    int left = 0, top = 0;
    int width = 0, height = 0;  // 0 for a label, which is sized to its text
};

// One control: its designer name (the object name in the window, the element's id in the page,
// with the dialog's name and "-" before it in a dialog), what it is, the frame it lies in, its
// place, font and colours, its caption (for a text box, the chart and the icon: what a screen
// reader names it by) and its place in the Tab order (-1: not a stop). The box of an input row
// names its input, a result's box its result label.
struct ControlLayout {
    std::string_view name;
    ControlKind kind = ControlKind::Label;
    std::string_view parent = {};
    LayoutRect place = {};
    ControlFont font = {};
    Rgb fore = layout::kBlack;
    Rgb back = kNoColour;
    std::string_view caption = {};
    int tab = -1;
    bool centred = false;  // a label's lines centred on each other
    std::optional<TextBox> box = {};
    std::optional<ResultLabel> result = {};
};

// A window: its caption, the size of its client area and the font of the form itself.
struct FormLayout {
    std::string_view name;
    std::string_view caption;
    int width, height;  // twips; 0 for a dialog laid out by the toolkit
    ControlFont font;
    std::span<const ControlLayout> controls;
};

namespace layout {

inline constexpr ControlFont kTimes1425{Face::Times, 14.25};
inline constexpr ControlFont kTimes1575{Face::Times, 15.75};
inline constexpr ControlFont kMeiryo18{Face::Meiryo, 18};
inline constexpr ControlFont kMeiryo1575{Face::Meiryo, 15.75};
inline constexpr ControlFont kMeiryo1425{Face::Meiryo, 14.25};
inline constexpr ControlFont kMeiryo1125{Face::Meiryo, 11.25};
inline constexpr ControlFont kMaru1425{Face::MaruGothic, 14.25};
inline constexpr ControlFont kMaru12{Face::MaruGothic, 12};

constexpr ControlLayout OpaqueLabel(std::string_view name, int left, int top, ControlFont font, std::string_view caption,
                                    Rgb fore = kBlack)
{
    return {name, ControlKind::Label, {}, {left, top}, font, fore, kWindowColour, caption};
}

constexpr ControlLayout ResultValue(ResultLabel label, std::string_view name, int left)
{
    ControlLayout c{name, ControlKind::Value, {}, {left, 9960, 2175, 495}, kMeiryo1575, kBlack, kWhite};
    c.result = label;
    return c;
}

// The three controls of each input row, in the order the window makes them.
constexpr std::array<ControlLayout, 3> InputRowControls(const InputRowLayout& row)
{
    const InputField& field = Field(row.box);
    ControlLayout box{row.boxName, ControlKind::TextBox, {}, {kInputBoxLeft, row.boxTop, kInputBoxWidth, row.boxHeight},
                      kTimes1425, row.blueBox ? kBlue : kDarkBlue};
    box.tab = row.tab;
    box.box = row.box;
    return {{
        {row.captionName, ControlKind::Label, {}, {row.captionLeft, row.top}, kMaru12, kBlack, kNoColour, field.caption,
         -1, true},
        box,
        {row.unitName, ControlKind::Label, {}, {row.unitLeft, row.top}, kTimes1425, kBlack, kNoColour, field.unit},
    }};
}

// Form2 in the order its controls are made (later ones lie on top), the input rows between the
// rectifier's frame and the exposure's.
inline constexpr std::array<ControlLayout, 7> kForm2Before{{
    OpaqueLabel("Label11", 600, 240, kMeiryo1575, ControlCaptionOf("Label11"), kBlue),
    {"Label22", ControlKind::Panel, {}, {840, 840, 5055, 4695}, {}, kBlack, kPanelCyan},
    {"Label1(2)", ControlKind::Label, {}, {1200, 960}, kMaru1425, kDarkBlue, kNoColour, ControlCaptionOf("Label1(2)"),
     -1, true},
    {"Frame2", ControlKind::Frame, {}, {1320, 1440, 4215, 855}, kMaru12, kBlack, kPanelCyan, ControlCaptionOf("Frame2")},
    {"Option7", ControlKind::Option, "Frame2", {240, 360, 1335, 255}, kMaru12, kBlack, kPanelCyan, kRectifierNames[1], 7},
    {"Option8", ControlKind::Option, "Frame2", {1440, 360, 1215, 255}, kMaru12, kBlack, kPanelCyan, kRectifierNames[2], 8},
    {"Option9", ControlKind::Option, "Frame2", {2760, 360, 1335, 255}, kMaru12, kBlack, kPanelCyan, kRectifierNames[3], 9},
}};

inline constexpr std::array<ControlLayout, 33> kForm2After{{
    {"Frame1", ControlKind::Frame, {}, {840, 5760, 5055, 1575}, kMeiryo1425, kBlue, kNoColour, ControlCaptionOf("Frame1")},
    {"Option4", ControlKind::Option, "Frame1", {480, 480, 2895, 360}, kMeiryo1425, kBlack, kNoColour,
     kExposureSourceNames[1], 14},
    {"Option5", ControlKind::Option, "Frame1", {480, 1080, 3975, 300}, kMeiryo1425, kBlack, kNoColour,
     kExposureSourceNames[2], 13},
    // Directly right of Option4's caption: the measured value is the recommended source.
    {"Label80", ControlKind::Label, "Frame1", {3360, 480}, kMeiryo1425, kRed, kNoColour, ControlCaptionOf("Label80")},
    {"Picture3", ControlKind::Chart, {}, {6600, 840, 7575, 5895}, kTimes1575, kBlack, kNoColour,
     ControlCaptionOf("Picture3"), 0},
    {"Command5", ControlKind::Button, {}, {6600, 6840, 5415, 615}, kMeiryo1575, kBlack, kButtonYellow, "OK", 10},
    {"Command3", ControlKind::Button, {}, {12600, 6840, 1575, 615}, kMeiryo1425, kBlack, kButtonYellow,
     ControlCaptionOf("Command3"), 5},
    // From (840, 7800) to (14160, 7800) twips, in the window text colour.
    {"Line1", ControlKind::Line, {}, {840, 7800, 13335, 15}},
    {"Picture1", ControlKind::Picture, {}, {9240, 10680, 480, 480}, {}, kBlack, kNoColour, ControlCaptionOf("Picture1"),
     15},
    {"Command2", ControlKind::Button, {}, {13560, 10680, 1095, 465}, kMeiryo1425, kBlack, kButtonYellow, "END", 11},
    OpaqueLabel("Label23", 2040, 8040, kMeiryo18, ControlCaptionOf("Label23"), kBlue),
    OpaqueLabel("Label12", 1320, 8760, kMeiryo1575, ControlCaptionOf("Label12")),
    OpaqueLabel("Label13", 3840, 8760, kMeiryo1575, ControlCaptionOf("Label13")),
    OpaqueLabel("Label10", 6480, 8760, kMeiryo1575, ControlCaptionOf("Label10")),
    OpaqueLabel("Label15", 9120, 8760, kMeiryo1575, ControlCaptionOf("Label15")),
    OpaqueLabel("Label24", 11640, 8520, kMeiryo1575, ControlCaptionOf("Label24")),
    OpaqueLabel("Label14", 11640, 8880, kMeiryo1575, ControlCaptionOf("Label14")),
    // The results' units, the exponents in smaller text level with the top of the unit.
    OpaqueLabel("Label25", 1800, 9360, kMeiryo1575, FigureOf(Figure::Exposure).unit),
    OpaqueLabel("Label26", 4560, 9360, kMeiryo1575, FigureOf(Figure::AirKerma).unit),
    OpaqueLabel("Label27", 7200, 9360, kMeiryo1575, FigureOf(Figure::WaterDose).unit),
    OpaqueLabel("Label28", 9720, 9360, kMeiryo1575, "cm"),
    OpaqueLabel("Label29", 12240, 9360, kMeiryo1575, "J/cm"),
    OpaqueLabel("Label30", 10245, 9360, kMeiryo1125, "-2"),
    OpaqueLabel("Label31", 13035, 9360, kMeiryo1125, "2"),
    // Left to right in the order of kResultFields.
    ResultValue(ResultLabel::Label20, "Label20", 1080),
    ResultValue(ResultLabel::Label19, "Label19", 3720),
    ResultValue(ResultLabel::Label21, "Label21", 6360),
    ResultValue(ResultLabel::Label17, "Label17", 9000),
    ResultValue(ResultLabel::Label18, "Label18", 11640),
    OpaqueLabel("Label32", 3360, 9960, kMeiryo1575, "="),
    OpaqueLabel("Label33", 6000, 9960, kMeiryo1575, "="),
    OpaqueLabel("Label34", 8640, 9960, kMeiryo1575, "="),
    OpaqueLabel("Label35", 11280, 9960, kMeiryo1575, "="),
}};

constexpr auto Form2Controls()
{
    std::array<ControlLayout, kForm2Before.size() + 3 * kInputRows.size() + kForm2After.size()> all{};
    std::size_t k = 0;
    for (const ControlLayout& c : kForm2Before)
        all[k++] = c;
    for (const InputRowLayout& row : kInputRows)
        for (const ControlLayout& c : InputRowControls(row))
            all[k++] = c;
    for (const ControlLayout& c : kForm2After)
        all[k++] = c;
    return all;
}

inline constexpr auto kForm2Controls = Form2Controls();

// The measured-exposure dialog, in the order its controls are made.
inline constexpr std::array<ControlLayout, 14> kForm9Controls{{
    // First, so that it lies behind the example labels it surrounds.
    {"Shape1", ControlKind::Shape, {}, {1200, 3720, 3615, 1335}, {}, kShapeGrey},
    {"Label1", ControlKind::Label, {}, {840, 240}, kMeiryo1575, kBlue, kNoColour, ControlCaptionOf("Form9.Label1")},
    {"Frame1", ControlKind::Frame, {}, {1200, 840, 3615, 2055}, kMeiryo1425, kBlue, kNoColour,
     ControlCaptionOf("Form9.Frame1")},
    {"Option1", ControlKind::Option, "Frame1", {480, 450, 2655, 480}, kMeiryo1425, kBlack, kNoColour,
     ControlCaptionOf("Form9.Option1"), 2},
    {"Option2", ControlKind::Option, "Frame1", {480, 960, 2655, 330}, kMeiryo1425, kBlack, kNoColour,
     ControlCaptionOf("Form9.Option2"), 3},
    {"Option3", ControlKind::Option, "Frame1", {480, 1440, 2655, 330}, kMeiryo1425, kBlack, kNoColour,
     ControlCaptionOf("Form9.Option3"), 4},
    {"Text1", ControlKind::TextBox, {}, {1440, 3000, 2415, 420}, kMeiryo1575, kBlack, kNoColour,
     ControlCaptionOf("Form9.Text1"), 5},
    {"Label6", ControlKind::Label, {}, {4080, 3000}, kMeiryo1425, kBlack, kNoColour, kMeasuredUnits[0].name},
    // Examples of the default unit's entry, in the frame of Shape1.
    {"Label4", ControlKind::Label, {}, {1560, 4200}, kMeiryo1425, kBlack, kNoColour, ControlCaptionOf("Form9.Label4")},
    {"Label2", ControlKind::Label, {}, {3000, 3840}, kMeiryo1425, kBlue, kNoColour, "2.58E-04"},
    {"Label5", ControlKind::Label, {}, {3000, 4200}, kMeiryo1425, kBlue, kNoColour, "25.8e-5"},
    {"Label3", ControlKind::Label, {}, {3000, 4560}, kMeiryo1425, kBlue, kNoColour, "0.000258"},
    {"Command1", ControlKind::Button, {}, {1440, 5400, 1335, 615}, kTimes1575, kBlack, kButtonYellow, "OK", 0},
    {"Command2", ControlKind::Button, {}, {3480, 5400, 1215, 615}, kTimes1575, kBlack, kButtonYellow, "Cancel", 1},
}};

// The beam-quality dialog from the top: the heading, the figures' rows (kBeamQualityRows), the
// notes and the button, laid out by the toolkit in its default font.
inline constexpr std::array<ControlLayout, 5> kBeamQualityControls{{
    {"Heading", ControlKind::Note, {}, {}, {}, kBlack, kNoColour, ControlCaptionOf("BeamQuality.Heading")},
    {"ConditionsText", ControlKind::Note},
    {"DataFilesText", ControlKind::Note},
    {"ModelNote", ControlKind::Note, {}, {}, {}, kBlack, kNoColour, ControlCaptionOf("BeamQuality.ModelNote")},
    {"Close", ControlKind::Button, {}, {}, {}, kBlack, kNoColour, ControlCaptionOf("BeamQuality.Close")},
}};

}  // namespace layout

inline constexpr FormLayout kForm2Layout{"Form2", " Tavolin", 15075, 11265, {Face::Times, 9.75},
                                         layout::kForm2Controls};
inline constexpr FormLayout kForm9Layout{"Form9", ControlCaptionOf("Form9"), 6150, 6525, {Face::MsGothic, 9},
                                         layout::kForm9Controls};
inline constexpr FormLayout kBeamQualityLayout{"BeamQuality", ControlCaptionOf("BeamQuality"), 0, 0, {},
                                               layout::kBeamQualityControls};

// The row of a control of `form` by designer name; null for a name not in it.
constexpr const ControlLayout* FindControl(const FormLayout& form, std::string_view name)
{
    for (const ControlLayout& c : form.controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The stops of a window's Tab order, in that order.
inline std::vector<const ControlLayout*> TabOrder(const FormLayout& form)
{
    std::vector<const ControlLayout*> stops;
    for (const ControlLayout& c : form.controls)
        if (c.tab >= 0)
            stops.push_back(&c);
    std::sort(stops.begin(), stops.end(), [](const ControlLayout* a, const ControlLayout* b) { return a->tab < b->tab; });
    return stops;
}

}  // namespace tavolin
