#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculation.h"
#include "datalocation.h"
#include "spectrumcsv.h"
#include "shippeddata.h"

namespace tavolin {
namespace {

// Writes down what a window would be shown of an OK, one word a step.
class StepLog : public OkSteps {
public:
    std::vector<std::string> steps;
    void Corrected(const InputCorrection& c) override { steps.push_back("corrected Text" + std::to_string(Index(c.box) + 1) + "=" + c.text); }
    void SpectrumFinished(const FinishedSpectrum& f) override { steps.push_back(f.peak > 0 ? "spectrum" : "empty spectrum"); }
    void Pause() override { steps.push_back("pause"); }
};

OkInputs Boxes(std::initializer_list<std::pair<TextBox, const char*>> boxes)
{
    OkInputs in;
    for (const auto& [box, text] : boxes)
        in.texts[Index(box)] = text;
    return in;
}

TEST(OneOk, StepsInTheOrderTheWindowShowsThem)
{
    struct Case {
        const char* name;
        OkInputs inputs;
        std::vector<std::string> steps;
        bool computed;
    };
    const Case cases[] = {
        {"plain", Boxes({}), {"spectrum", "pause", "pause", "pause"}, true},
        {"both corrected", Boxes({{TextBox::Text1, "20"}, {TextBox::Text2, "0"}}),
         {"corrected Text1=30", "corrected Text2=1", "spectrum", "pause", "pause", "pause"}, true},
        // A refused spectrum ends the OK before anything is plotted.
        {"angle 0", Boxes({{TextBox::Text1, "200"}, {TextBox::Text5, "0"}}), {"corrected Text1=150"}, false},
        // A refused scaling comes after the spectrum and its pauses.
        {"mAs 1e400", Boxes({{TextBox::Text6, "1e400"}}), {"spectrum", "pause", "pause", "pause"}, false},
    };
    for (const Case& c : cases) {
        StepLog log;
        const OkOutcome r = ComputeOk(c.inputs, ShippedDataFiles(), &log);
        EXPECT_EQ(log.steps, c.steps) << c.name;
        EXPECT_EQ(r.Computed(), c.computed) << c.name;
        EXPECT_EQ(r.corrections.size() + (r.Computed() ? 0 : 1), r.warnings.size()) << c.name;
        // Without a window the numbers are the same.
        const OkOutcome quiet = ComputeOk(c.inputs, ShippedDataFiles());
        EXPECT_EQ(quiet.labels, r.labels) << c.name;
        EXPECT_EQ(quiet.warnings, r.warnings) << c.name;
    }
}

TEST(OneOk, TheDialogsRuleForAMeasuredEntry)
{
    struct Case {
        std::optional<std::string> text;
        MeasuredUnit unit;
        bool accepted;
        double exposure;  // C/kg in force afterwards; 7 stands for the value held before
    };
    const Case cases[] = {
        {"2", MeasuredUnit::Roentgen, true, 2 * 2.58e-4},
        {"2.58E-04", MeasuredUnit::CoulombPerKg, true, 2.58e-4},
        {"1", MeasuredUnit::GrayAirKerma, true, 1 / 33.97},
        {"abc", MeasuredUnit::CoulombPerKg, false, 7},
        {"0", MeasuredUnit::Roentgen, false, 7},
        {"-1", MeasuredUnit::GrayAirKerma, false, 7},
        {"", MeasuredUnit::CoulombPerKg, false, 7},
        {std::nullopt, MeasuredUnit::CoulombPerKg, false, 7},
    };
    for (const Case& c : cases) {
        OkInputs in;
        in.exposureSource = 1;
        in.exposureAt1m = 7;
        in.measured = c.text;
        in.unit = c.unit;
        const std::string name = c.text.value_or("(none)") + " " + std::string(MeasuredUnitName(c.unit));
        EXPECT_EQ(in.AcceptMeasured(), c.accepted) << name;
        EXPECT_EQ(in.exposureSource, c.accepted ? 1 : 2) << name;
        EXPECT_NEAR(in.exposureAt1m, c.exposure, 1e-12 * c.exposure)
            << name << ": expected " << c.exposure << ", got " << in.exposureAt1m;
        // The entry is kept as typed, accepted or not.
        EXPECT_EQ(in.measured, c.text) << name;
    }
}

TEST(OneOk, WhatItWasComputedFrom)
{
    OkInputs in = Boxes({{TextBox::Text1, "20"}, {TextBox::Text6, "2"}});
    in.measured = "abc";
    in.unit = MeasuredUnit::Roentgen;
    in.AcceptMeasured();
    const OkOutcome r = ComputeOk(in, ShippedDataFiles());
    ASSERT_TRUE(r.Computed());
    const OkInputs from = r.ComputedFrom();
    EXPECT_EQ(r.inputs.texts[Index(TextBox::Text1)], "20");
    EXPECT_EQ(from.texts[Index(TextBox::Text1)], "30");
    EXPECT_EQ(from.exposureSource, 2);
    // The output table's 30 kV row of constant potential, 4.316e-8 C/kg per mAs, times 2 mAs
    // and the filter correction of the table's own reference filtration, 1.
    EXPECT_NEAR(from.exposureAt1m, 2 * 4.316e-8, 1e-20) << from.exposureAt1m;
    EXPECT_EQ(from.measured, "abc");

    // The comment lines name the entry only when it is the exposure in force.
    const std::string rejected = SpectrumCsvComments(r.Record());
    EXPECT_NE(rejected.find("# exposure_source (焦点から1mの距離の照射線量) = 2 平均的出力データを利用\n"), std::string::npos)
        << rejected;
    EXPECT_NE(rejected.find("# kv (Ｘ線管電圧) = 30 kV\n"), std::string::npos) << rejected;

    in.measured = "2";
    ASSERT_TRUE(in.AcceptMeasured());
    const std::string accepted = SpectrumCsvComments(ComputeOk(in, ShippedDataFiles()).Record());
    EXPECT_NE(accepted.find("# exposure_source (焦点から1mの距離の照射線量) = 1 実測値を直接入力 (2 R)\n"),
              std::string::npos)
        << accepted;
    EXPECT_NE(accepted.find("# exposure_at_1m = 0.000516 C/kg\n"), std::string::npos) << accepted;
}

}  // namespace
}  // namespace tavolin
