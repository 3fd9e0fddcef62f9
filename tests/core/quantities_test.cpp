/*
 * Checks the step that turns a tube spectrum and an exposure at 1 m into five results: fluence,
 * energy fluence, air kerma, exposure and water dose. A test writes texts into a TextWindow, sets
 * RectifierType or ExposureSource on the Module1 bound to it, calls ComputeQuantities, and then
 * reads both the numeric members and the formatted labels. The exposure comes from the output
 * table when ExposureSource is 2, or from a value stored earlier by AcceptMeasuredExposure when it
 * is 1. The refusal tests need one successful run first, because they prove that a failed run
 * blanks the labels but keeps the numbers of the run before.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module1.h"
#include "resultformat.h"
#include "shippeddata.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

class Quantities : public ::testing::Test {
protected:
    // A failed load inside LoadShippedData is a fatal failure, so GoogleTest skips the test body
    // and no test computes with empty tables.
    void SetUp() override
    {
        LoadShippedData(m);
        m.RectifierType = 1;
        m.ExposureSource = 2;
    }
    // Reads the labels in the same order as Results(), so index k means the same quantity in both
    // lists; index 3, for example, is the exposure.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> l;
        for (auto r : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                       ResultLabel::Label20, ResultLabel::Label21})
            l.push_back(window.Result(r));
        return l;
    }
    std::vector<double> Results() const
    {
        return {m.Fluence, m.EnergyFluence, m.AirKerma, m.Exposure, m.WaterDose};
    }
    TextWindow window;
    // Must stay declared after window: members are constructed in declaration order and destroyed
    // in reverse, so the window exists for as long as the module that reports to it.
    Module1 m{window};
};

// Uses a bare Module1 instead of the fixture, whose SetUp would already have filled the tables and
// set both selectors.
TEST(Module1State, StartsAtZero)
{
    TextWindow window;
    Module1 m(window);
    const Grid zero{};
    for (const Grid* g : {&m.MuW, &m.MuAl, &m.MuCu, &m.MuSpare, &m.MuEnAir, &m.MuEnWater,
                          &m.PhaseSpectrum, &m.Spectrum, &m.SpectrumCopy, &m.KermaWeightRef,
                          &m.KermaWeightUser})
        EXPECT_EQ(*g, zero);
    EXPECT_EQ(m.OutputTable, (std::array<std::array<double, 13>, 5>{}));
    EXPECT_EQ(m.RefAl, (std::array<double, 4>{}));
    EXPECT_EQ(m.RefCu, (std::array<double, 4>{}));
    for (double v : {m.ExposureAt1m, m.FilterCorrection, m.SpectrumPeak, m.Fluence, m.EnergyFluence,
                     m.AirKerma, m.Exposure, m.WaterDose})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(m.RectifierType, 0);
    EXPECT_EQ(m.ExposureSource, 0);
}

// With a measured exposure, the tube settings may change the spectrum but not these two results.
// Air kerma is 33.97 * 0.000258 = 0.00876426, shown as 8.76E-03, whatever the voltage, copper or
// rectifier type.
TEST_F(Quantities, MeasuredExposureFixesExposureAndKermaWhateverTheTube)
{
    struct Tube {
        std::string kv, cu;
        int type;
    };
    for (const Tube& t : {Tube{"100", "0", 1}, Tube{"60", "0.2", 3}, Tube{"150", "1", 2}}) {
        SCOPED_TRACE(t.kv + " kV, " + t.cu + " mm Cu, type " + std::to_string(t.type));
        window.SetText(TextBox::Text1, t.kv);
        window.SetText(TextBox::Text4, t.cu);
        m.RectifierType = t.type;
        ASSERT_TRUE(m.AcceptMeasuredExposure("0.000258", MeasuredUnit::CoulombPerKg));
        ASSERT_TRUE(m.ComputeQuantities());
        EXPECT_EQ(window.Result(ResultLabel::Label20), "2.58E-04");
        EXPECT_EQ(window.Result(ResultLabel::Label19), "8.76E-03");
        // Exact comparison is intended: a value entered in C/kg is stored without any conversion
        // that could round it.
        EXPECT_EQ(m.ExposureAt1m, 0.000258);
        EXPECT_EQ(m.AirKerma, 33.97 * 0.000258);
    }
}

// Source 1 without an accepted measurement leaves ExposureAt1m at its initial 0. That scales all
// five results to zero, and the run still counts as successful.
TEST_F(Quantities, MeasuredSourceNeverSetGivesZeros)
{
    m.ExposureSource = 1;
    ASSERT_TRUE(m.ComputeQuantities());
    EXPECT_EQ(Labels(), std::vector<std::string>(5, "0.00E+00"));
}

TEST_F(Quantities, DoublingTheMasDoublesAllFive)
{
    ASSERT_TRUE(m.ComputeQuantities());
    const auto single = Results();
    window.SetText(TextBox::Text6, "2");
    ASSERT_TRUE(m.ComputeQuantities());
    const auto twice = Results();
    // The tolerance is relative, 1e-14 of the doubled value, because the results differ by many
    // orders of magnitude: fluence is near 1e8, exposure near 1e-6.
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(twice[k], 2 * single[k], 2 * single[k] * 1e-14) << "result " << k;

    // A negative mAs is not refused; the sign carries through the scaling into all five labels.
    window.SetText(TextBox::Text6, "-1");
    ASSERT_TRUE(m.ComputeQuantities());
    for (const std::string& label : Labels())
        EXPECT_EQ(label.substr(0, 1), "-") << label;
}

// Recomputes the results from the published spectrum. X is the exposure that the normalised
// spectrum would give by itself, so exposure / X is the fluence, and the energy fluence and water
// dose sums are scaled by the same factor.
TEST_F(Quantities, ResultsFollowFromTheSpectrumSums)
{
    window.SetText(TextBox::Text1, "80");
    window.SetText(TextBox::Text3, "1");
    ASSERT_TRUE(m.ComputeQuantities());
    double X = 0, psi = 0, D = 0;
    for (int i = 1; i <= 300; ++i) {
        // Bin i stands for 0.5 * i keV, so bin 160 is 80 keV. The factor 1.602e-16 turns keV into
        // J; 1.602e-13 also holds the 1000 that takes a dose from per gram to per kilogram.
        const double E = 0.5 * i;
        X += m.MuEnAir[i] * E * m.Spectrum[i] * 1.602e-13 / 33.97;
        psi += E * m.Spectrum[i] * 1.602e-16;
        D += m.MuEnWater[i] * E * m.Spectrum[i] * 1.602e-13;
    }
    const double exposure = m.ExposureAt1m;
    const std::vector<double> expected{exposure / X, psi / X * exposure, 33.97 * exposure,
                                       exposure, D / X * exposure};
    const auto got = Results();
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(got[k], expected[k], std::fabs(expected[k]) * 1e-12) << "result " << k;
    EXPECT_EQ(Labels()[3], FormatResult(exposure));
    EXPECT_EQ(m.SpectrumCopy, m.Spectrum);
}

// Row 1 of OutputTable holds the voltages, and the output for rectifier type t is in row t + 1:
// type 1 reads row 2 here and type 3 reads row 4.
TEST_F(Quantities, OutputTableRowsAndColumns)
{
    // At 100 kV the search stops at the 100 kV row and returns its output; at 30 kV the
    // first two rows extrapolate below the table.
    ASSERT_TRUE(m.ComputeQuantities());
    EXPECT_EQ(m.FilterCorrection, 1.0);
    EXPECT_NEAR(m.ExposureAt1m, m.OutputTable[2][7], m.OutputTable[2][7] * 1e-15);
    EXPECT_EQ(m.OutputTable[1][7], 100);

    window.SetText(TextBox::Text1, "30");
    window.SetText(TextBox::Text6, "10");
    m.RectifierType = 3;
    ASSERT_TRUE(m.ComputeQuantities());
    const double slope = (m.OutputTable[4][2] - m.OutputTable[4][1]) / (m.OutputTable[1][2] - m.OutputTable[1][1]);
    const double out = m.OutputTable[4][1] + slope * (30 - m.OutputTable[1][1]);
    // ExposureAt1m already contains the mAs, hence the factor 10 for the text "10".
    EXPECT_NEAR(m.ExposureAt1m, 10 * m.FilterCorrection * out, std::fabs(out) * 1e-13)
        << m.ExposureAt1m << " vs " << 10 * m.FilterCorrection * out;
    // Guards against clamping to the first column: the extrapolated output must lie below the
    // first tabulated one.
    EXPECT_LT(m.ExposureAt1m, 10 * m.FilterCorrection * m.OutputTable[4][1]);
}

TEST_F(Quantities, EventsAreProcessedThreeTimesAfterThePlot)
{
    std::vector<std::size_t> plotsSeen;
    // Records how many plots exist at each event call. Three entries of 1 prove both the number of
    // calls and that the plot came first; a call before the plot would record 0.
    window.onDoEvents = [&] { plotsSeen.push_back(window.plots.size()); };
    ASSERT_TRUE(m.ComputeQuantities());
    EXPECT_EQ(plotsSeen, (std::vector<std::size_t>{1, 1, 1}));
}

// For a refused entry, stored is not read; the test then expects the earlier exposure instead.
struct Measured {
    std::string text;
    MeasuredUnit unit;
    bool accepted;
    double stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Measured. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const Measured& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class MeasuredEntry : public Quantities, public ::testing::WithParamInterface<Measured> {};

// A refused entry does two things: it switches the source back to 2, the output table, and leaves
// the earlier 7e-6 in ExposureAt1m. Starting from source 1 makes that switch visible.
TEST_P(MeasuredEntry, StoresCoulombPerKilogramOrFallsBack)
{
    const Measured& c = GetParam();
    m.ExposureAt1m = 7e-6;  // from an earlier OK
    m.ExposureSource = 1;
    EXPECT_EQ(m.AcceptMeasuredExposure(c.text, c.unit), c.accepted);
    EXPECT_EQ(m.ExposureSource, c.accepted ? 1 : 2);
    const double expected = c.accepted ? c.stored : 7e-6;
    EXPECT_NEAR(m.ExposureAt1m, expected, expected * 1e-15) << m.ExposureAt1m << " vs " << expected;
}

// Conversions to C/kg: 1 R gives 0.000258, and 0.00876426 Gy / 33.97 gives 0.000258 too.
// Full-width digits are read like ordinary ones, while zero, negative, blank and non-numeric
// entries are refused.
INSTANTIATE_TEST_SUITE_P(
    Entries, MeasuredEntry,
    ::testing::Values(Measured{"2.58E-04", MeasuredUnit::CoulombPerKg, true, 0.000258},
                      Measured{"25.8e-5", MeasuredUnit::CoulombPerKg, true, 0.000258},
                      Measured{"0.000258", MeasuredUnit::CoulombPerKg, true, 0.000258},
                      Measured{"1", MeasuredUnit::Roentgen, true, 0.000258},
                      Measured{"0.00876426", MeasuredUnit::GrayAirKerma, true, 0.00876426 / 33.97},
                      Measured{"０．５", MeasuredUnit::GrayAirKerma, true, 0.5 / 33.97},
                      Measured{"0", MeasuredUnit::CoulombPerKg, false, 0},
                      Measured{"-1", MeasuredUnit::Roentgen, false, 0},
                      Measured{"", MeasuredUnit::CoulombPerKg, false, 0},
                      Measured{"abc", MeasuredUnit::GrayAirKerma, false, 0},
                      Measured{"   ", MeasuredUnit::CoulombPerKg, false, 0}));

struct Refusal {
    std::string name;
    TextBox box;
    std::string text;
    std::string messagePart;
    bool plotted;  // the spectrum was fine and is drawn; the scaling failed
    std::string textWarning = {};  // a part of the warning about the box's text before the refusal
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refused : public Quantities, public ::testing::WithParamInterface<Refusal> {};

// Runs once with good input, spoils one box and runs again. The saved grids are copies, so
// comparing them afterwards shows that the refused run wrote nothing to the module.
TEST_P(Refused, OneWarningNoNumbersAndStateUnchanged)
{
    const Refusal& c = GetParam();
    window.SetText(TextBox::Text1, "80");
    ASSERT_TRUE(m.ComputeQuantities());
    const Grid spectrum = m.Spectrum, copy = m.SpectrumCopy, kref = m.KermaWeightRef;
    const auto before = Results();
    const double fc = m.FilterCorrection, peak = m.SpectrumPeak, at1m = m.ExposureAt1m;
    const std::size_t plots = window.plots.size();

    window.SetText(c.box, c.text);
    EXPECT_FALSE(m.ComputeQuantities());
    // Text that is no number adds a warning of its own before the refusal, so "abc" gives two
    // while an empty angle gives one.
    ASSERT_EQ(window.warnings.size(), c.textWarning.empty() ? 1u : 2u);
    if (!c.textWarning.empty()) {
        EXPECT_NE(window.warnings[0].find(c.textWarning), std::string::npos) << window.warnings[0];
    }
    EXPECT_NE(window.warnings.back().find(c.messagePart), std::string::npos) << window.warnings.back();
    EXPECT_EQ(Labels(), std::vector<std::string>(5, ""));
    EXPECT_EQ(window.plots.size(), plots + (c.plotted ? 1 : 0));
    EXPECT_EQ(m.Spectrum, spectrum);
    EXPECT_EQ(m.SpectrumCopy, copy);
    EXPECT_EQ(m.KermaWeightRef, kref);
    EXPECT_EQ(Results(), before);
    EXPECT_EQ(m.FilterCorrection, fc);
    EXPECT_EQ(m.SpectrumPeak, peak);
    EXPECT_EQ(m.ExposureAt1m, at1m);
}

// An angle of 0.000001° passes the range check, but its cotangent is about 5.7e7, so the target
// absorbs everything. A mAs of 1e305 times a fluence near 1e8 per mAs exceeds the largest double,
// about 1.8e308, after the plot is drawn. The names become test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(Refusal{"AngleZero", TextBox::Text5, "0", "ターゲット角度", false},
                      Refusal{"AngleEmpty", TextBox::Text5, "", "ターゲット角度", false},
                      Refusal{"AngleText", TextBox::Text5, "abc", "ターゲット角度", false, "\"abc\" は数値ではありません"},
                      Refusal{"AngleOverflow", TextBox::Text5, "1e999", "ターゲット角度", false},
                      Refusal{"Angle180", TextBox::Text5, "180", "ターゲット角度 180° では計算できません", false},
                      Refusal{"Angle100", TextBox::Text5, "100", "0° より大きく 90° 以下", false},
                      Refusal{"AngleNegative", TextBox::Text5, "-12", "ターゲット角度 -12° では", false},
                      Refusal{"NegativeCopper", TextBox::Text4, "-1000", "銅付加フィルタの厚さ -1000 mm は負", false},
                      Refusal{"NegativeAluminium", TextBox::Text3, "-3", "アルミ付加フィルタの厚さ -3 mm は負", false},
                      Refusal{"HugeNegativeAluminium", TextBox::Text3, "-1e6", "付加フィルタの厚さは 0 以上", false},
                      Refusal{"TargetAbsorbsAll", TextBox::Text5, "0.000001", "ターゲットの自己吸収", false},
                      Refusal{"CopperTooThick", TextBox::Text4, "100000", "透過する光子がありません", false},
                      Refusal{"HugeMas", TextBox::Text6, "1e305", "mAs", true},
                      Refusal{"InfiniteMas", TextBox::Text6, "1e999", "mAs", true}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// The user's own filters are fine here; the reference filtration alone lets nothing through, and
// the run is refused before anything is plotted.
TEST_F(Quantities, RefusesAReferenceFiltrationThatStopsEverything)
{
    m.RefCu[1] = 1e6;  // cm
    EXPECT_FALSE(m.ComputeQuantities());
    ASSERT_EQ(window.warnings.size(), 1u);
    EXPECT_NE(window.warnings[0].find("基準濾過"), std::string::npos) << window.warnings[0];
    EXPECT_TRUE(window.plots.empty());
}

// The entry itself is finite and accepted, and even the kerma, 33.97 * 1e306, fits a double. The
// fluence does not: it is roughly 7e13 times the exposure, so the refusal comes only when the
// results are scaled.
TEST_F(Quantities, HugeMeasuredValueIsRefusedAtOk)
{
    ASSERT_TRUE(m.AcceptMeasuredExposure("1e306", MeasuredUnit::CoulombPerKg));
    EXPECT_FALSE(m.ComputeQuantities());
    EXPECT_EQ(window.warnings.size(), 1u);
    EXPECT_EQ(Labels(), std::vector<std::string>(5, ""));
}

}  // namespace
