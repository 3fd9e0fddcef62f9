/*
 * Compares complete runs of ComputeQuantities with stored numbers from a separate implementation.
 * Each table row gives the inputs and the expected values; the single test builds a new window and
 * module for it, loads the shipped data, fills the text boxes, optionally enters a measured
 * exposure, and computes. Numbers are compared by relative difference through ExpectClose, and
 * labels as exact text. A mismatch therefore points either to the calculation or to the
 * formatting.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "module1.h"
#include "shippeddata.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

// One OK press with the shipped data files, and what it must give. The expected numbers were
// printed at full precision by the independent implementation in
// tests/reference/tavolin_reference.py; they are not taken from this program.
struct ReferenceCase {
    const char* name;
    const char* kv;
    const char* al;  // mm
    const char* cu;  // mm
    int rectifier;
    const char* measuredRoentgen;  // measured exposure at 1 m in R; nullptr: output table
    // Expected value after the run, not an input: the test starts from 2, and an accepted
    // measurement changes it to 1.
    int exposureSource;
    // Output table value times filterCorrection at 1 mAs. For 80 kV with 1 mm Al that is
    // 1.7411e-06 * 0.73997 = 1.28836e-06. With a measurement it is the measured value itself.
    double exposureAt1m;  // C/kg
    double filterCorrection;
    double spectrumPeak;
    double exposure;       // C/kg
    // Tied to the exposure by 33.97 Gy per C/kg: 2.689e-06 * 33.97 = 9.134533e-05. When a row is
    // changed, the two must change together.
    double airKerma;       // Gy
    double waterDose;      // Gy
    double fluence;        // cm^-2
    double energyFluence;  // J/cm^2
    std::array<const char*, 5> labels;  // Label17 fluence .. Label21 water dose
};

// Target angle 12 degrees, inherent filtration 2.5 mm Al and 1 mAs throughout.
const ReferenceCase kCases[] = {
    {"defaults, constant potential", "100", "0", "0", 1, nullptr, 2,
     2.689e-06, 1.0, 0.02226971728868183,
     2.689e-06, 9.134533e-05, 9.379245220055685e-05, 185641256.5220421, 1.4302561005295731e-06,
     {"1.86E+08", "1.43E-06", "9.13E-05", "2.69E-06", "9.38E-05"}},
    {"80 kV, 1 mm Al", "80", "1", "0", 1, nullptr, 2,
     1.2883620120489482e-06, 0.739970140743753, 0.01594146229438372,
     1.2883620120489482e-06, 4.3765657549302766e-05, 4.476100296542821e-05, 87869893.35361812,
     6.232478890865281e-07,
     {"8.79E+07", "6.23E-07", "4.38E-05", "1.29E-06", "4.48E-05"}},
    {"120 kV, 0.1 mm Cu", "120", "0", "0.1", 1, nullptr, 2,
     2.210350896898614e-06, 0.5885793515733647, 0.03358208722730216,
     2.210350896898614e-06, 7.508561996764592e-05, 7.812880690607087e-05, 197103380.59413353,
     1.848258332073981e-06,
     {"1.97E+08", "1.85E-06", "7.51E-05", "2.21E-06", "7.81E-05"}},
    {"three-phase 12-pulse, 100 kV", "100", "0", "0", 2, nullptr, 2,
     2.6165e-06, 1.0, 0.021988693647470192,
     2.6165e-06, 8.8882505e-05, 9.12388428837927e-05, 179512886.51924708, 1.3750142451239106e-06,
     {"1.80E+08", "1.38E-06", "8.89E-05", "2.62E-06", "9.12E-05"}},
    {"single-phase full-wave, 100 kV", "100", "0", "0", 3, nullptr, 2,
     1.3172e-06, 1.0, 0.017653384422033097,
     1.3172e-06, 4.4745284e-05, 4.581287261687821e-05, 84373025.60769258, 6.084482700007287e-07,
     {"8.44E+07", "6.08E-07", "4.47E-05", "1.32E-06", "4.58E-05"}},
    {"measured 1 R, 80 kV, three-phase 12-pulse", "80", "0", "0", 2, "1", 1,
     0.000258, 1.0, 0.0144091280446768,
     0.000258, 0.00876426, 0.008952511047335228, 15774452035.84776, 0.00010679386309947659,
     {"1.58E+10", "1.07E-04", "8.76E-03", "2.58E-04", "8.95E-03"}},
};

// Relative, so one limit serves both a fluence near 1e8 and an exposure near 1e-6; for 185641256
// it allows a difference of about 0.19.
constexpr double kRelativeTolerance = 1e-9;

// Dividing by the larger magnitude makes the check symmetric and gives 1, a clear failure, when
// only one value is zero. A NaN on either side fails as well, since no comparison with NaN holds.
void ExpectClose(const char* what, double got, double want)
{
    const double scale = std::max(std::fabs(got), std::fabs(want));
    // The equality test comes first because two zeros would otherwise give 0 / 0, a NaN, and fail
    // although they agree.
    const double difference = got == want ? 0.0 : std::fabs(got - want) / scale;
    std::ostringstream both;
    // Seventeen significant digits identify a double uniquely, so differences near the tolerance
    // stay visible in the message.
    both << std::setprecision(17) << what << ": got " << got << ", expected " << want << " (relative difference "
         << difference << ")";
    EXPECT_LE(difference, kRelativeTolerance) << both.str();
}

TEST(ReferenceValues, OkPressMatchesTheIndependentImplementation)
{
    for (const ReferenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop so that no warning, label or exposure from one case can reach
        // the next.
        TextWindow window;
        Module1 m(window);
        LoadShippedData(m);
        window.SetText(TextBox::Text1, c.kv);
        window.SetText(TextBox::Text2, "2.5");
        window.SetText(TextBox::Text3, c.al);
        window.SetText(TextBox::Text4, c.cu);
        window.SetText(TextBox::Text5, "12");
        window.SetText(TextBox::Text6, "1");
        m.RectifierType = c.rectifier;
        m.ExposureSource = 2;
        // Has to follow the assignment of ExposureSource above. Accepting the value sets the
        // source to 1, and assigning 2 afterwards would silently switch the case back to the
        // output table.
        if (c.measuredRoentgen) {
            ASSERT_TRUE(m.AcceptMeasuredExposure(c.measuredRoentgen, MeasuredUnit::Roentgen));
        }

        // A refusal here ends the whole test, so the cases after it are not run; the trace names
        // the one that stopped it.
        ASSERT_TRUE(m.ComputeQuantities());
        EXPECT_TRUE(window.warnings.empty());
        EXPECT_EQ(m.ExposureSource, c.exposureSource);
        ExpectClose("ExposureAt1m", m.ExposureAt1m, c.exposureAt1m);
        ExpectClose("FilterCorrection", m.FilterCorrection, c.filterCorrection);
        ExpectClose("SpectrumPeak", m.SpectrumPeak, c.spectrumPeak);
        ExpectClose("Exposure", m.Exposure, c.exposure);
        ExpectClose("AirKerma", m.AirKerma, c.airKerma);
        ExpectClose("WaterDose", m.WaterDose, c.waterDose);
        ExpectClose("Fluence", m.Fluence, c.fluence);
        ExpectClose("EnergyFluence", m.EnergyFluence, c.energyFluence);
        const ResultLabel labels[] = {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                                      ResultLabel::Label20, ResultLabel::Label21};
        // The order of labels must match the strings in the case table, fluence first and water
        // dose last.
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(window.Result(labels[k]), c.labels[k]) << "Label" << 17 + k;
    }
}

}  // namespace
