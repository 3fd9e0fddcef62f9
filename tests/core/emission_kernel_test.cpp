#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "literalemission.h"
#include "module1.h"
#include "shippeddata.h"
#include "physicalconstants.h"
#include "spectrummodel.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

constexpr double kTolerance = 1e-12;
// Marks a bin that nobody wrote.
constexpr double kUnwritten = -7;

double Cot(double deg) { return 1 / std::tan(deg * kPi / 180); }

// Largest relative difference over all the comparisons of this run, for the log.
double worstSeen = 0;

// Every bin of `actual` against `expected`: a bin the literal loops left alone must hold
// exactly what it held before, every other bin must agree within kTolerance relative.
void ExpectSameBins(const Grid& actual, const Grid& expected, const std::string& what)
{
    for (int i = 0; i <= 300; ++i) {
        const double e = expected[i];
        const double a = actual[i];
        if (e == kUnwritten || e == 0) {
            ASSERT_EQ(a, e) << what << ", bin " << i << ": " << a << " where the literal loops have "
                            << e;
            continue;
        }
        const double rel = std::fabs(a - e) / std::fabs(e);
        worstSeen = std::max(worstSeen, rel);
        ASSERT_LE(rel, kTolerance) << what << ", bin " << i << ": " << a << " vs " << e
                                   << " (relative " << rel << ")";
    }
}

class EmissionKernel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = std::make_unique<Module1>(window);
        LoadShippedData(*data);
    }
    static void TearDownTestSuite()
    {
        data.reset();
        std::printf("worst relative difference from the literal loops: %.3g\n", worstSeen);
    }
    static const Grid& MuW() { return data->MuW; }

    static TextWindow window;
    static std::unique_ptr<Module1> data;
};

TextWindow EmissionKernel::window;
std::unique_ptr<Module1> EmissionKernel::data;

TEST_F(EmissionKernel, OneVoltageMatchesTheLiteralLoops)
{
    // On and off the 0.5 keV grid, the smallest voltages with bins, both sides of the K-line
    // threshold (KF is slightly negative just above 70), 2V just below a whole number.
    const double v90 = 100 * std::sin(90 * kPi / 180);
    const std::vector<double> voltages = {
        0.9, 1, 1.2, 3.49, 17.75, 30, 44.4, 70, 70.00001, 70.3, v90, 100, 100.25, 123.456, 149.9999999, 150};
    const std::vector<double> angles = {1, 2, 7.5, 12, 30, 45, 60, 80, 89, 90, 120};
    for (double V : voltages) {
        for (double angle : angles) {
            Grid fast;
            Grid literal;
            fast.fill(kUnwritten);
            literal.fill(kUnwritten);
            TargetEmission(V, Cot(angle), MuW(), fast);
            reference::LiteralTargetEmission(V, Cot(angle), MuW(), literal);
            ExpectSameBins(fast, literal, "V " + std::to_string(V) + ", angle " + std::to_string(angle));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(EmissionKernel, AveragedEmissionMatchesTheLiteralLoopsForEveryRectifier)
{
    const std::vector<double> peaks = {30, 41.3, 60, 70.5, 74, 100, 100.75, 128.2, 150};
    const std::vector<double> angles = {1, 6, 12, 20, 45, 73.3, 90};
    // 7 stands for any type other than 1 and 2, which is modelled as single-phase full-wave.
    for (int type : {1, 2, 3, 7}) {
        for (double kVp : peaks) {
            for (double angle : angles) {
                Grid fastPhase;
                Grid literalPhase;
                fastPhase.fill(kUnwritten);
                literalPhase.fill(kUnwritten);
                Grid fastSpectrum{};
                Grid literalSpectrum{};
                const double vFast =
                    AverageTubeEmission(kVp, Cot(angle), type, MuW(), fastPhase, fastSpectrum);
                const double vLiteral = reference::LiteralAverageTubeEmission(
                    kVp, Cot(angle), type, MuW(), literalPhase, literalSpectrum);
                const std::string what = "type " + std::to_string(type) + ", " +
                                         std::to_string(kVp) + " kVp, angle " + std::to_string(angle);
                ASSERT_EQ(vFast, vLiteral) << what;
                ExpectSameBins(fastSpectrum, literalSpectrum, what + ", spectrum");
                ExpectSameBins(fastPhase, literalPhase, what + ", last phase");
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// The spectrum routine clamps the voltage text and keeps the phase scratch between runs: bins
// above the last phase's 2V still hold the previous run's values.
TEST_F(EmissionKernel, ComputeSpectrumLeavesTheLiteralPhaseScratch)
{
    struct Run {
        std::string kv;
        double kVp;
        int type;
        std::string angle;
    };
    const std::vector<Run> runs = {{"1000", 150, 3, "12"}, {"59.5", 59.5, 1, "12"},
                                   {"20", 30, 2, "3"},     {"150.2", 150, 1, "90"},
                                   {"88.8", 88.8, 3, "1"}, {"30", 30, 3, "45"}};
    TextWindow w;
    Module1 m(w);
    LoadShippedData(m);
    Grid literalPhase{};
    for (const Run& run : runs) {
        const std::string what = "text \"" + run.kv + "\", type " + std::to_string(run.type) +
                                 ", angle " + run.angle;
        w.SetText(TextBox::Text1, run.kv);
        w.SetText(TextBox::Text5, run.angle);
        m.RectifierType = run.type;
        ASSERT_TRUE(m.ComputeSpectrum()) << what;
        Grid literalSpectrum{};
        reference::LiteralAverageTubeEmission(run.kVp, Cot(std::stod(run.angle)), run.type, m.MuW,
                                              literalPhase, literalSpectrum);
        ExpectSameBins(m.PhaseSpectrum, literalPhase, what);
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
