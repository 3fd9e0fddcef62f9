/*
 * Checks the half-value layers, homogeneity, mean energy and effective energy computed from a
 * spectrum. Hand-made spectra give answers that can be worked out on paper, while Module1 supplies
 * the shipped attenuation data and a realistic beam. Bin i stands for 0.5 * i keV. The result is
 * an optional, and the effective energy inside it is another, so each is checked before use.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "beamquality.h"
#include "module1.h"
#include "shippeddata.h"
#include "textwindow.h"

namespace {

using namespace tavolin;

TEST(BeamQuality, SingleBinSpectrumHasEqualHalfValueLayers)
{
    TextWindow window;
    Module1 m(window);
    LoadShippedData(m);
    // These are 20, 60 and 125 keV.
    for (int bin : {40, 120, 250}) {
        Grid spectrum{};
        spectrum[bin] = 1;
        const auto q = ComputeBeamQuality(spectrum, m.MuEnAir, m.MuAl);
        ASSERT_TRUE(q) << "bin " << bin;
        // One energy is attenuated by a pure exponential, so each further half takes the same
        // thickness, ln 2 / mu. The factor 10 turns cm into mm.
        const double hvl = 10 * std::log(2.0) / m.MuAl[bin];  // mm
        EXPECT_NEAR(q->hvl1MmAl, hvl, 1e-5) << "bin " << bin;
        EXPECT_NEAR(q->hvl2MmAl, hvl, 1e-5) << "bin " << bin;
        EXPECT_NEAR(q->homogeneity, 1, 1e-5);
        EXPECT_DOUBLE_EQ(q->meanEnergyKeV, 0.5 * bin);
        ASSERT_TRUE(q->effectiveEnergyKeV);
        EXPECT_NEAR(*q->effectiveEnergyKeV, 0.5 * bin, 1e-3) << *q->effectiveEnergyKeV;
    }
}

TEST(BeamQuality, FiltrationHardensTheComputedBeam)
{
    TextWindow window;
    Module1 m(window);
    LoadShippedData(m);
    m.RectifierType = 1;
    m.ExposureSource = 2;
    // Zero lets the first filter pass the comparison with any positive value.
    double previousHvl = 0, previousMean = 0;
    for (const char* al : {"0", "1", "3", "10"}) {
        window.SetText(TextBox::Text3, al);
        // The spectrum has to be computed again after the text changes; otherwise the quality
        // would be that of the previous filter.
        ASSERT_TRUE(m.ComputeSpectrum());
        const auto q = ComputeBeamQuality(m.Spectrum, m.MuEnAir, m.MuAl);
        ASSERT_TRUE(q);
        EXPECT_GT(q->hvl1MmAl, previousHvl) << al << " mm Al";
        EXPECT_GT(q->meanEnergyKeV, previousMean) << al << " mm Al";
        // A polychromatic beam hardens as it goes: the second layer is thicker.
        EXPECT_LT(q->homogeneity, 1);
        EXPECT_GT(q->homogeneity, 0.5);
        ASSERT_TRUE(q->effectiveEnergyKeV);
        EXPECT_LT(*q->effectiveEnergyKeV, 100);
        EXPECT_GT(*q->effectiveEnergyKeV, 20);
        previousHvl = q->hvl1MmAl;
        previousMean = q->meanEnergyKeV;
    }
}

TEST(BeamQuality, NoMatchingEnergyAndNoKerma)
{
    Grid muEnAir{}, muAl{}, spectrum{};
    for (int i = 1; i <= 300; ++i) {
        muEnAir[i] = 1;
        muAl[i] = 1;
    }
    // Only bin 1 carries the beam, and no other bin attenuates as strongly.
    muAl[1] = 50;
    spectrum[1] = 1;
    const auto q = ComputeBeamQuality(spectrum, muEnAir, muAl);
    ASSERT_TRUE(q);
    // About 0.139 mm.
    EXPECT_NEAR(q->hvl1MmAl, 10 * std::log(2.0) / 50, 1e-6);
    // A beam can have half-value layers and still no effective energy, so callers must test for it
    // separately.
    EXPECT_FALSE(q->effectiveEnergyKeV);

    // An all-zero spectrum has no kerma to halve, so there is no result at all.
    EXPECT_FALSE(ComputeBeamQuality(Grid{}, muEnAir, muAl));
    spectrum[1] = 0;
    spectrum[10] = 1;
    muAl[10] = 0;  // a beam aluminium does not attenuate has no half-value layer
    EXPECT_FALSE(ComputeBeamQuality(spectrum, muEnAir, muAl));
}

}  // namespace
