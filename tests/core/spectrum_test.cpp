/*
 * Checks how the X-ray spectrum is built, from one voltage up to the filtered result. The first
 * tests call TargetEmission, RectifierPhases and AverageTubeEmission directly on a grid prefilled
 * with a marker, to see which bins are written and with what values. The later ones run
 * ComputeSpectrum through a window and look at normalisation, filtering, the plot and the
 * correction of input outside its limits. In the grids, bin i stands for 0.5 * i keV, so a tube
 * voltage V reaches up to bin 2V, rounded down.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module1.h"
#include "shippeddata.h"
#include "physicalconstants.h"
#include "spectrummodel.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

// Emission values are positive, so a bin that still holds -1 was never written.
constexpr double kUnwritten = -1;

double Cot(double deg) { return 1 / std::tan(deg * kPi / 180); }

class Emission : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShippedData(m);
        phase.fill(kUnwritten);
    }
    TextWindow window;
    Module1 m{window};
    Grid phase{};
};

// 100 kV ends exactly on bin 200, where the sum over electron energies has a single term, so the
// value can be written out by hand. The exact match also shows that TargetEmission overwrites a
// bin instead of adding to the marker in it.
TEST_F(Emission, TopBinAtAWholeVoltageHasOneTermWithoutSelfAbsorption)
{
    TargetEmission(100, Cot(12), m.MuW, phase);
    const double expected = (0.03658 + 0.000029 * 100) * 0.124 * (1 + 511 / 100.0) /
                            (1036.1 * std::exp(-0.04695 * 100) + 202.41);
    EXPECT_NEAR(phase[200], expected, expected * 1e-12) << phase[200] << " vs " << expected;
    EXPECT_EQ(phase[1], kUnwritten);
    EXPECT_EQ(phase[201], kUnwritten);
    for (int i = 2; i <= 200; ++i)
        EXPECT_GT(phase[i], 0) << "bin " << i;
}

TEST_F(Emission, WrittenBinsFollowTwiceTheVoltage)
{
    struct Case {
        double V;
        int lastWritten;
    };
    // kPi is a shortened pi, so the sine stays about 9e-13 below 1. Twice the voltage is then just
    // under 200, and the last bin written is 199 instead of 200.
    const double v90 = 100 * std::sin(90 * kPi / 180);  // 99.99999999991
    // The last bin is twice the voltage, rounded down: 30.2 gives 60.4 and so 60, and 3.49 gives
    // 6.98 and so 6.
    for (const Case c : {Case{v90, 199}, Case{30, 60}, Case{30.2, 60}, Case{3.49, 6}, Case{150, 300}}) {
        phase.fill(kUnwritten);
        TargetEmission(c.V, Cot(12), m.MuW, phase);
        EXPECT_NE(phase[c.lastWritten], kUnwritten) << "V " << c.V;
        // Bin 300 is the last one of the grid, so there is no bin above it to look at.
        if (c.lastWritten < 300) {
            EXPECT_EQ(phase[c.lastWritten + 1], kUnwritten) << "V " << c.V;
        }
        EXPECT_EQ(phase[1], kUnwritten);
    }
}

// Height of a bin above the mean of its neighbours.
double Excess(const Grid& g, int i) { return g[i] - 0.5 * (g[i - 1] + g[i + 1]); }

TEST_F(Emission, KLinesOnlyAboveSeventyKilovolts)
{
    TargetEmission(100, Cot(12), m.MuW, phase);
    // Line intensity in percent of the continuum: at 100 kV the root is about 16.873, which gives
    // about 2.80. At 70 kV the same formula comes out at practically zero.
    const double KF = (std::sqrt(8.79856 * 100 - 595.149) - 4.55528) / 4.39928;
    const double withLines = std::accumulate(phase.begin() + 2, phase.begin() + 201, 0.0);
    // The sum already contains the lines, so the share is taken out of the total: P = 0.028 /
    // 1.028, about 2.7 % of it. The four fractions below add up to 1, so they distribute the whole
    // of P.
    const double P = 0.01 * KF * withLines / (1 + 0.01 * KF);
    // The lines sit on a smooth continuum, so each bin stands out by about its share of P.
    EXPECT_NEAR(Excess(phase, 116), 0.2908 * P, 0.01 * P);
    EXPECT_NEAR(Excess(phase, 119), 0.5048 * P, 0.01 * P);
    EXPECT_NEAR(Excess(phase, 134), 0.162 * P, 0.01 * P);
    EXPECT_NEAR(Excess(phase, 138), 0.0424 * P, 0.01 * P);

    // Needs no fill: the bins read are 115 to 139, and 70 kV writes bins 2 to 140.
    Grid at70;
    TargetEmission(70, Cot(12), m.MuW, at70);
    const double continuum = at70[119];
    for (int i : {116, 119, 134, 138})
        EXPECT_LT(std::fabs(Excess(at70, i)), 1e-3 * continuum) << "bin " << i << " at 70 kV";
}

// Type 1 has the single angle 90°, type 2 runs from 75° to 90° in 1° steps (16 phases), and the
// rest run from 2° to 90° in 2° steps (45 phases). Types 0 and 7 show that unknown numbers are
// treated as type 3.
TEST(RectifierPhases, AnglesVoltagesAndWeights)
{
    const auto cp = RectifierPhases(1);
    ASSERT_EQ(cp.size(), 1u);
    EXPECT_EQ(cp[0].angleDeg, 90);
    EXPECT_NEAR(cp[0].voltageFraction, 0.99999999999912, 1e-14);
    EXPECT_EQ(cp[0].weight, 1);

    const auto twelve = RectifierPhases(2);
    ASSERT_EQ(twelve.size(), 16u);
    EXPECT_EQ(twelve.front().angleDeg, 75);
    EXPECT_EQ(twelve.back().angleDeg, 90);
    EXPECT_NEAR(twelve.front().voltageFraction * 100, 96.59, 0.005);
    for (const auto& p : twelve)
        EXPECT_EQ(p.weight, 1);

    for (int type : {3, 0, 7}) {
        const auto single = RectifierPhases(type);
        ASSERT_EQ(single.size(), 45u) << "type " << type;
        EXPECT_EQ(single.front().angleDeg, 2);
        EXPECT_EQ(single.back().angleDeg, 90);
        EXPECT_NEAR(single.front().voltageFraction * 100, 3.49, 0.005);
        EXPECT_NEAR(single.front().weight, 0.0100, 0.00005) << single.front().weight;
        for (const auto& p : single) {
            // Weights rise with the angle's voltage and reach their full value of 1 from 50° on.
            if (p.angleDeg >= 50)
                EXPECT_EQ(p.weight, 1) << p.angleDeg;
            else
                EXPECT_LT(p.weight, 1) << p.angleDeg;
        }
    }
}

// With one phase of weight 1, averaging must change nothing, so the grids are compared bit for
// bit. The returned voltage is the one used for that phase.
TEST_F(Emission, ConstantPotentialIsTheSingleEmissionJustBelowThePeak)
{
    Grid spectrum{};
    const double vLast = AverageTubeEmission(100, Cot(12), 1, m.MuW, phase, spectrum);
    EXPECT_EQ(vLast, 100 * std::sin(90 * kPi / 180));
    Grid single;
    // Zero instead of the marker, because the averaged spectrum holds zero in the bins that are
    // not written.
    single.fill(0);
    TargetEmission(vLast, Cot(12), m.MuW, single);
    EXPECT_EQ(spectrum, single);
}

class ComputeSpectrumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShippedData(m);
        m.RectifierType = 1;
        m.ExposureSource = 2;
    }
    double Sum() const { return std::accumulate(m.Spectrum.begin(), m.Spectrum.end(), 0.0); }
    // Not divided by the sum, so it is a mean in keV only while the spectrum is normalised to 1,
    // as after a successful ComputeSpectrum.
    double MeanEnergy() const
    {
        double s = 0;
        for (int i = 1; i <= 300; ++i)
            s += 0.5 * i * m.Spectrum[i];
        return s;
    }
    TextWindow window;
    Module1 m{window};
};

TEST_F(ComputeSpectrumTest, DefaultsGiveANormalisedSpectrumAtTheReferenceFiltration)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE("rectifier " + std::to_string(type));
        m.RectifierType = type;
        ASSERT_TRUE(m.ComputeSpectrum());
        EXPECT_EQ(m.FilterCorrection, 1.0);
        EXPECT_NEAR(Sum(), 1.0, 1e-12) << Sum();
        EXPECT_EQ(m.Spectrum[0], 0);
        EXPECT_EQ(m.Spectrum[1], 0);
        // The peak lies just below 100 kV, so bin 200 itself is already empty.
        for (int i = 200; i <= 300; ++i)
            ASSERT_EQ(m.Spectrum[i], 0) << "bin " << i;
        EXPECT_EQ(m.SpectrumPeak, *std::max_element(m.Spectrum.begin(), m.Spectrum.end()));
        EXPECT_TRUE(window.warnings.empty());
    }
    // One plot for each of the three rectifier types.
    ASSERT_EQ(window.plots.size(), 3u);
    EXPECT_EQ(window.plots.back(), m.Spectrum);
}

TEST_F(ComputeSpectrumTest, CopperHardensTheBeamAndLowersTheCorrection)
{
    ASSERT_TRUE(m.ComputeSpectrum());
    const double mean = MeanEnergy();
    window.SetText(TextBox::Text4, "0.5");
    ASSERT_TRUE(m.ComputeSpectrum());
    EXPECT_LT(m.FilterCorrection, 1.0);
    // Copper removes more of the low energies, so the mean must rise, here by more than 1 keV,
    // while the sum stays 1.
    EXPECT_GT(MeanEnergy(), mean + 1);
    EXPECT_NEAR(Sum(), 1.0, 1e-12);
}

// The mAs scales the results later and must not enter the spectrum, hence the exact comparison.
TEST_F(ComputeSpectrumTest, MasChangesNothingInTheSpectrum)
{
    ASSERT_TRUE(m.ComputeSpectrum());
    const Grid s = m.Spectrum;
    const double fc = m.FilterCorrection;
    window.SetText(TextBox::Text6, "250");
    ASSERT_TRUE(m.ComputeSpectrum());
    EXPECT_EQ(m.Spectrum, s);
    EXPECT_EQ(m.FilterCorrection, fc);
}

struct Clamp {
    std::string kv, inherent;
    std::vector<std::string> warnings;
    std::string kvAfter, inherentAfter;
};

void PrintTo(const Clamp& c, std::ostream* os) { *os << '"' << c.kv << "\" \"" << c.inherent << '"'; }

class Clamping : public ComputeSpectrumTest, public ::testing::WithParamInterface<Clamp> {};

// Clamping is no refusal: the run succeeds with the corrected value. Comparing the whole list
// checks the number, wording and order of the warnings.
TEST_P(Clamping, WarnsRewritesAndGoesOn)
{
    const Clamp& c = GetParam();
    window.SetText(TextBox::Text1, c.kv);
    window.SetText(TextBox::Text2, c.inherent);
    ASSERT_TRUE(m.ComputeSpectrum());
    EXPECT_EQ(window.warnings, c.warnings);
    EXPECT_EQ(window.Text(TextBox::Text1), c.kvAfter);
    // A box is rewritten only when its input drew a warning: " 1 20 " is accepted as it stands and
    // keeps its spaces.
    EXPECT_EQ(window.Text(TextBox::Text2), c.inherentAfter);
}

const std::string kMax = "最大管電圧は 150 kV です";
const std::string kMin = "最小管電圧は 30 kV です";
const std::string kFilt = "最小固有濾過は Al 1.0 mm です";

INSTANTIATE_TEST_SUITE_P(
    Limits, Clamping,
    ::testing::Values(Clamp{"150", "2.5", {}, "150", "2.5"}, Clamp{"150.5", "2.5", {kMax}, "150", "2.5"},
                      Clamp{"200", "2.5", {kMax}, "150", "2.5"}, Clamp{"30", "2.5", {kMin}, "30", "2.5"},
                      Clamp{"30.5", "2.5", {}, "30.5", "2.5"}, Clamp{"", "2.5", {kMin}, "30", "2.5"},
                      Clamp{"abc", "2.5", {"Ｘ線管電圧の入力 \"abc\" は数値ではありません。0 として計算します", kMin}, "30", "2.5"},
                      Clamp{"1,000", "2.5", {"Ｘ線管電圧の入力 \"1,000\" は 1 と読みました（数値の後の文字は読みません）", kMin}, "30", "2.5"},
                      Clamp{"80 kV", "2,5", {"Ｘ線管電圧の入力 \"80 kV\" は 80 と読みました（数値の後の文字は読みません）",
                                             "固有ろ過（Al当量）の入力 \"2,5\" は 2 と読みました（数値の後の文字は読みません）"}, "80", "2"},
                      Clamp{" 1 20 ", "2. 5", {}, " 1 20 ", "2. 5"},
                      Clamp{"80", "1", {}, "80", "1"},
                      Clamp{"80", "0.99", {kFilt}, "80", "1"}, Clamp{"80", "", {kFilt}, "80", "1"},
                      Clamp{"10", "0", {kMin, kFilt}, "30", "1"},
                      Clamp{"1e999", "-1e999", {kMax, kFilt}, "150", "1"}));

// The same run that corrects 200 to 150 must already compute with 150, so the spectrum reaches bin
// 299.
TEST_F(ComputeSpectrumTest, ClampedVoltageWritesTheBinsOfThePeakVoltage)
{
    window.SetText(TextBox::Text1, "200");
    ASSERT_TRUE(m.ComputeSpectrum());
    EXPECT_GT(m.Spectrum[299], 0);
    EXPECT_EQ(m.Spectrum[300], 0);  // 150 * sin 90 deg lies just below 150
}

}  // namespace
