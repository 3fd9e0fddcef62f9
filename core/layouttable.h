#pragma once

#include <array>
#include <string_view>

#include "figuretable.h"
#include "inputtable.h"

namespace tavolin {

// The layout of the main window as both front ends build it, in twips from the window's client
// area (15 to a pixel). So far the rows of the six inputs and the options: the windows place
// them from here, and the page takes their captions from here; the rest of the controls are
// still laid out by each front end.

// One input row: its caption label (centred on its text), the box and the unit label, with the
// caption and unit from the input table.
struct InputRowLayout {
    TextBox box;
    std::string_view captionName;  // designer name of the caption label
    int captionLeft, top;          // the caption's and the unit's top
    int boxTop, boxHeight;         // the box is kBoxLeft..kBoxLeft + kBoxWidth wide
    bool blueBox;                  // the target angle's box is blue, the others dark blue
    std::string_view unitName;     // designer name of the unit label
    int unitLeft;
};
inline constexpr int kInputBoxLeft = 3480;
inline constexpr int kInputBoxWidth = 975;

// From the top of the panel down.
inline constexpr std::array<InputRowLayout, kTextBoxCount> kInputRows{{
    {TextBox::Text5, "Label1(0)", 1560, 2520, 2400, 420, true, "Label5", 4560},
    {TextBox::Text2, "Label2(1)", 1245, 3000, 2880, 390, false, "Label7", 4560},
    {TextBox::Text3, "Label3", 1200, 3480, 3360, 405, false, "Label8", 4515},
    {TextBox::Text4, "Label4", 1680, 3960, 3840, 405, false, "Label9", 4515},
    {TextBox::Text1, "Label1(1)", 2160, 4440, 4320, 405, false, "Label6", 4545},
    {TextBox::Text6, "Label1(3)", 1590, 4920, 4800, 405, false, "Label16", 4500},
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
inline constexpr std::array<ControlCaption, 74> kControlCaptions{{
    {"Label11", "診断Ｘ線の 空気カーマ・フルエンス・エネルギーフルエンス・照射線量・水吸収線量　相互変換"},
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
    {"BeamQuality", "線質情報"},
    {"BeamQuality.Heading", "最後に計算したスペクトルの線質\n（空気カーマに対するアルミニウムの半価層）"},
    {"EntranceDose", "入射表面線量"},
    // The heading of a dialog's list of the conditions of the last OK.
    {"Conditions.Heading", "計算条件"},
    {"DataFiles.Heading", "データファイル"},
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
    {"ExamTable.Measured", "（実測）"},
    {"ExamTable.Model", "（モデル）"},
    {"ExamTable.Above", "超過"},
    {"ExamTable.NoFigures", "計算できません: "},
    {"ExamTable.Count", "検査の数"},
    {"ExamTable.Refused", "計算できない検査"},
    {"ExamTable.AboveDrl", "DRL を超える検査"},
    {"ExamTable.LineSuffix", " 行目"},
    {"ExamTable.Report", "報告"},
    {"Qa", "品質管理の測定とモデル・平均的出力データの比較"},
    {"Qa.OpenCsv", "測定値の CSV を開く"},
    {"Qa.CsvColumns", "測定値の CSV には見出し行に kv と、hvl1_mm_al か air_kerma_ugy_per_mas（またはその両方）の列が必要です。"},
    {"Qa.Compare", "比較"},
    {"Qa.SaveCsv", "比較の表をCSVで保存"},
    {"Qa.Fit", "第1半価層に総濾過を合わせる"},
    {"Qa.SaveFitCsv", "合わせた濾過をCSVで保存"},
    {"Qa.WriteOutput", "この部屋の出力データを保存"},
    {"Qa.Quantity", "量"},
    {"Qa.FittedFiltration", "合わせた総濾過"},
    {"Qa.RmsResidual", "残差の二乗平均平方根"},
    {"Qa.Written", "に書きました。データファイルの検索で先に見つかる場所に置くと、次の起動から使われます。"},
    {"FileFilter.All", "すべてのファイル (*)"},
    // A file the dialogs could not read: its path, then this, then why.
    {"File.ReadFailed", "を読めません。"},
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

}  // namespace tavolin
