// The window models without a toolkit: what the measured dialog keeps of an entry, and what the
// main window's model tells its window for the actions whose outcome a user sees at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mainwindowmodel.h"
#include "measureddialogmodel.h"
#include "module1.h"
#include "resultformat.h"
#include "shippeddata.h"
#include "spectrumexport.h"
#include "textwindow.h"

namespace tavolin {
namespace {

TEST(TrimmedEntry, TakesTheUnicodeWhiteSpaceAroundTheEntryOnly)
{
    struct Case {
        const char* entry;
        const char* trimmed;
    };
    const Case cases[] = {
        {"2", "2"},
        {"  2.58E-04\t", "2.58E-04"},
        {"\n\v\f\r 1 \r\n", "1"},
        {"\u3000２\u3000", "２"},              // ideographic space around a full-width digit
        {"\u00a01 e-4\u2029", "1 e-4"},         // inner blanks stay
        {"\u0085\u1680\u2000\u200a\u2028\u202f\u205f5", "5"},
        {"\ufeff5\ufeff", "\ufeff5\ufeff"},     // U+FEFF is not white space
        {"\u200b5", "\u200b5"},                 // nor the zero-width space
        {"   ", ""},
        {"", ""},
        {" \xff 1 ", "\xff 1"},                 // not UTF-8: kept from the first such byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimmedEntry(c.entry), c.trimmed) << "entry [" << c.entry << "]";
}

// Tool tips and checked options as a window without a toolkit keeps them.
class ControlWindow : public TextWindow {
public:
    void SetToolTip(Control control, std::string_view text) override { tips[Index(control)] = std::string(text); }
    void SetChecked(Control control) override { checked.push_back(control); }
    void CopyText(std::string_view text) override { copied.push_back(std::string(text)); }
    static std::size_t Index(Control c) { return static_cast<std::size_t>(c); }
    std::array<std::string, kControlCount> tips;
    std::vector<Control> checked;
    std::vector<std::string> copied;
};

struct Loaded {
    ControlWindow window;
    Module1 module1{window};
    MainWindowModel model{module1, window};
    Loaded()
    {
        LoadShippedData(module1);
        model.Build();
        model.Start({"a/Mus2018.dat", "a/default-output.op", "a/default-output.op", true, "sha-of-attenuation",
                     "sha-of-output"});
    }
};

// "スペクトルを書き出す…" writes what tavolin-calc --export writes for the OK in force, with the
// data files the window read; nothing before an OK, after a reset, or for an unknown format.
TEST(MainWindowModel, ExportIsTheLibrarysFileOfTheOkInForce)
{
    Loaded l;
    EXPECT_FALSE(l.model.SpectrumExportFile("egsnrc"));
    l.window.SetText(TextBox::Text1, "85");
    l.window.SetText(TextBox::Text4, "0.1");
    l.model.ClickOk();
    OkInputs in;
    in.texts[Index(TextBox::Text1)] = "85";
    in.texts[Index(TextBox::Text4)] = "0.1";
    const OkOutcome ok = ComputeOk(in, l.module1.Tables);
    const std::vector<DataFileRecord> files{{"Mus2018.dat", "a/Mus2018.dat", "sha-of-attenuation"},
                                            {"default-output.op", "a/default-output.op", "sha-of-output"}};
    for (const SpectrumFormat& f : kSpectrumFormats) {
        const auto text = l.model.SpectrumExportFile(f.key);
        ASSERT_TRUE(text) << f.key;
        EXPECT_EQ(*text, *ExportSpectrum(MakeSpectrumExport(ok, l.module1.Tables, files), f.key)) << f.key;
    }
    EXPECT_NE(l.model.SpectrumExportFile("egsnrc")->find("sha256 sha-of-output"), std::string::npos);
    EXPECT_FALSE(l.model.SpectrumExportFile("csv"));
    l.model.ClickReset();
    EXPECT_FALSE(l.model.SpectrumExportFile("egsnrc"));
}

// "スペクトルを読み込んで重ねる…": the file's spectrum drawn over the chart and its beam
// quality; a file that is no spectrum warns once and draws nothing.
TEST(MainWindowModel, ImportedSpectrumIsDrawnWithItsBeamQuality)
{
    struct OverlayWindow : ControlWindow {
        void PlotImportedSpectrum(const Grid& spectrum, double peak) override { plots.push_back({spectrum, peak}); }
        std::vector<std::pair<Grid, double>> plots;
    };
    OverlayWindow window;
    Module1 module1{window};
    MainWindowModel model{module1, window};
    LoadShippedData(module1);
    model.Build();
    model.Start({"a/Mus2018.dat", "a/default-output.op", "a/default-output.op", true, "", ""});

    // Two points half a bin apart: two slots, a quarter and three quarters of the photons.
    const auto view = model.ImportSpectrum("# measured\n40 1\n40.5 3\n", "beam.txt");
    ASSERT_TRUE(view);
    ASSERT_EQ(window.plots.size(), 1u);
    EXPECT_DOUBLE_EQ(window.plots[0].first[80], 0.25);
    EXPECT_DOUBLE_EQ(window.plots[0].first[81], 0.75);
    EXPECT_DOUBLE_EQ(window.plots[0].second, 0.75);
    EXPECT_NEAR(view->quality.meanEnergyKeV, 40.375, 1e-12);
    EXPECT_NE(view->conditions.find("beam.txt"), std::string::npos) << view->conditions;
    EXPECT_TRUE(window.warnings.empty());

    EXPECT_FALSE(model.ImportSpectrum("40 1\nforty 2\n", "bad.txt"));
    EXPECT_EQ(window.plots.size(), 1u);
    ASSERT_EQ(window.warnings.size(), 1u);
    EXPECT_EQ(window.warnings[0].rfind("スペクトルのファイルを読めません: bad.txt\n", 0), 0u) << window.warnings[0];
    EXPECT_NE(window.warnings[0].find("2 行目"), std::string::npos) << window.warnings[0];
}

TEST(MainWindowModel, MeasuredEntryIsInForceUntilAnOkOnTheOutputTable)
{
    Loaded l;
    l.model.ClickMeasured();
    l.model.DialogUnit(MeasuredUnit::Roentgen);
    l.model.DialogOk(" 2 ");
    EXPECT_EQ(l.module1.ExposureSource, 1);
    EXPECT_EQ(l.model.MeasuredEntry(), "2 R");
    // 2 R = 2 x 2.58e-4 C/kg
    EXPECT_EQ(l.window.tips[ControlWindow::Index(Control::Option4)], "現在の 1 m 照射線量: 5.16E-04 C/kg（実測値入力: 2 R）");
    l.model.ClickOk();
    ASSERT_TRUE(l.model.LastOk());
    EXPECT_EQ(l.model.LastOk()->from.MeasuredText(), "2 R");

    l.model.ClickOutputData();
    l.model.ClickOk();
    EXPECT_EQ(l.model.MeasuredEntry(), "");
    EXPECT_EQ(l.model.LastOk()->from.MeasuredText(), "");
    EXPECT_EQ(l.model.LastOk()->from.exposureSource, 2);
    // The output table at 100 kV, 1 mAs, constant potential: 2.6890e-06 C/kg per mAs.
    EXPECT_EQ(l.window.tips[ControlWindow::Index(Control::Option4)],
              "現在の 1 m 照射線量: 2.69E-06 C/kg（最後の OK で平均的出力データから算出）");
}

// The record of an OK names the source its exposure at 1 m came from. With the measured source
// selected but no entry accepted since an OK on the table (the dialog left open), the value used
// is that table's: the record, the spectrum CSV and the export name the table, and the export
// still holds the numbers the window shows, also when the boxes changed since.
TEST(MainWindowModel, TheRecordNamesTheSourceTheExposureCameFrom)
{
    struct Case {
        const char* name;
        std::function<void(Loaded&)> steps;  // before the last OK
        int source;
        const char* entry;
    };
    const Case cases[] = {
        {"table OK, then the dialog left open",
         [](Loaded& l) {
             l.model.ClickOk();
             l.model.ClickMeasured();
         },
         2, ""},
        {"the same with other boxes than the table OK's",
         [](Loaded& l) {
             l.model.ClickOk();
             l.model.ClickMeasured();
             l.window.SetText(TextBox::Text1, "80");
         },
         2, ""},
        {"an entry accepted, 平均 clicked without an OK, the dialog opened again",
         [](Loaded& l) {
             l.model.ClickOk();
             l.model.ClickMeasured();
             l.model.DialogUnit(MeasuredUnit::Roentgen);
             l.model.DialogOk("2");
             l.model.ClickOutputData();
             l.model.ClickMeasured();
         },
         1, "2 R"},
        {"the dialog left open before any value", [](Loaded& l) { l.model.ClickMeasured(); }, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l;
        c.steps(l);
        const double used = l.module1.ExposureAt1m;
        l.model.ClickOk();
        ASSERT_TRUE(l.model.LastOk());
        const OkInputs& from = l.model.LastOk()->from;
        EXPECT_EQ(from.exposureSource, c.source);
        EXPECT_EQ(from.MeasuredText(), c.entry);
        EXPECT_EQ(from.exposureAt1m, used);
        const std::string named = c.source == 2 ? "= 2 平均的出力データを利用\n"
                                                : std::string("= 1 実測値を直接入力") +
                                                      (*c.entry ? std::string(" (") + c.entry + ")" : "") + "\n";
        const auto csv = l.model.SpectrumCsvFile();
        ASSERT_TRUE(csv);
        EXPECT_NE(csv->find(named), std::string::npos) << *csv;
        const auto exported = l.model.SpectrumExportFile("egsnrc");
        ASSERT_TRUE(exported);
        EXPECT_NE(exported->find(c.source == 2 ? "exposure source = 2 (typical tube output table)"
                                               : "exposure source = 1 (measured value"),
                  std::string::npos)
            << *exported;
        EXPECT_NE(exported->find("exposure at 1 m = " + FormatShortest(used) + " C/kg"), std::string::npos)
            << *exported;
        EXPECT_NE(exported->find("exposure = " + FormatShortest(l.module1.Exposure) + " C/kg"), std::string::npos)
            << *exported;
    }
}

TEST(MainWindowModel, RefusedEntryCancelAndCloseReturnToTheOutputTable)
{
    for (int way = 0; way < 3; ++way) {
        Loaded l;
        l.model.ClickMeasured();
        EXPECT_TRUE(l.model.MeasuredDialog().Shown());
        EXPECT_EQ(l.module1.ExposureSource, 1);
        l.window.checked.clear();
        if (way == 0)
            l.model.DialogOk("0");
        else if (way == 1)
            l.model.DialogCancel();
        else
            l.model.DialogClosed();
        EXPECT_FALSE(l.model.MeasuredDialog().Shown()) << way;
        EXPECT_EQ(l.module1.ExposureSource, 2) << way;
        EXPECT_EQ(l.window.checked, std::vector<Control>{Control::Option5}) << way;
        EXPECT_EQ(l.model.MeasuredEntry(), "") << way;
    }
}

TEST(MainWindowModel, CopyAndMenusFollowTheOkInForce)
{
    const std::string nothing = "コピーする計算結果がありません。先に OK で計算してください。";
    Loaded l;
    // Nothing to copy is said, and the clipboard keeps what it held.
    l.model.CopyResults();
    EXPECT_TRUE(l.window.copied.empty());
    EXPECT_EQ(l.window.warnings, std::vector<std::string>{nothing});
    EXPECT_FALSE(l.model.SpectrumCsvFile());
    l.model.ClickOk();
    l.model.CopyResults();
    ASSERT_EQ(l.window.copied.size(), 1u);
    EXPECT_EQ(l.window.copied[0],
              "照射線量 [C/kg]\t空気カーマ [Gy]\t水吸収線量 [Gy]\tフルエンス [cm^-2]\tエネルギーフルエンス [J/cm^2]\n"
              "2.69E-06\t9.13E-05\t9.38E-05\t1.86E+08\t1.43E-06\n");
    // What the user selected in a result box is what is copied.
    l.model.CopyResults("9.13E");
    ASSERT_EQ(l.window.copied.size(), 2u);
    EXPECT_EQ(l.window.copied[1], "9.13E");
    const auto csv = l.model.SpectrumCsvFile();
    ASSERT_TRUE(csv);
    EXPECT_NE(csv->find("# kv (Ｘ線管電圧) = 100 kV\n"), std::string::npos);
    EXPECT_NE(csv->find("\nenergy_keV,relative_fluence\n"), std::string::npos);

    // A refused OK blanks the labels: nothing to copy, while the chart keeps the last spectrum.
    l.window.SetText(TextBox::Text5, "0");
    l.model.ClickOk();
    ASSERT_EQ(l.window.warnings.size(), 2u);  // the refusal's
    l.model.CopyResults();
    EXPECT_EQ(l.window.copied.size(), 2u);
    ASSERT_EQ(l.window.warnings.size(), 3u);
    EXPECT_EQ(l.window.warnings[2], nothing);
    EXPECT_TRUE(l.model.SpectrumCsvFile());
    l.model.ClickReset();
    EXPECT_FALSE(l.model.SpectrumCsvFile());
    EXPECT_FALSE(l.model.BeamQualityOfChart());
    EXPECT_EQ(l.window.warnings.size(), 3u);  // none of the menu's
}

}  // namespace
}  // namespace tavolin
