/*
 * Checks the table that describes the calculated figures: its keys and captions, the text format
 * of each tested figure, and the values FigureValue picks from a ComputeOk outcome. The values are
 * tested through physical relations and sums over the spectrum, so a figure wired to the wrong
 * quantity breaks a relation. A refused calculation must yield no figures. The last test reads the
 * names of the measured units back into units.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <set>
#include <string>

#include "calculation.h"
#include "datalocation.h"
#include "figuretable.h"
#include "shippeddata.h"

namespace tavolin {
namespace {

TEST(FigureTable, KeysAndCaptionsAreUniqueAndComplete)
{
    std::set<std::string_view> keys, ja, en;
    for (const FigureField& f : kFigures) {
        EXPECT_FALSE(f.key.empty());
        EXPECT_FALSE(f.captionJa.empty()) << f.key;
        EXPECT_FALSE(f.captionEn.empty()) << f.key;
        // insert().second is false when the set already holds the text, which is how duplicates
        // show.
        EXPECT_TRUE(keys.insert(f.key).second) << "key twice: " << f.key;
        EXPECT_TRUE(ja.insert(f.captionJa).second) << "Japanese caption twice: " << f.captionJa;
        EXPECT_TRUE(en.insert(f.captionEn).second) << "English caption twice: " << f.captionEn;
    }
    // The window's five result labels are the table's results, with the table's names.
    for (const ResultField& r : kResultFields) {
        // The result labels repeat key and caption from the figure table, so a change in one place
        // has to be made in the other.
        EXPECT_EQ(FigureOf(r.figure).kind, FigureKind::Result) << r.key;
        EXPECT_EQ(r.key, FigureOf(r.figure).key);
        EXPECT_EQ(r.caption, FigureOf(r.figure).captionJa);
    }
}

TEST(FigureTable, TextsInEachFormat)
{
    struct Case {
        Figure figure;
        double value;
        const char* text;
    };
    // The values are chosen to show rounding and notation: 99.96 with one decimal becomes "100.0",
    // 48.0949 with two becomes "48.09", and 1.0 / 3 is written with as many digits as are needed
    // to read the same double back. Air kerma has an upper-case E, Esd a lower-case one.
    const Case cases[] = {
        {Figure::AirKerma, 9.1349e-05, "9.13E-05"},   {Figure::ExposureSource, 2, "2"},
        {Figure::Hvl1, 3.2590551, "3.259"},           {Figure::Homogeneity, 0.64051, "0.641"},
        {Figure::MeanEnergy, 48.0949, "48.09"},       {Figure::FilterCorrection, 0.1, "0.1"},
        {Figure::SpectrumPeak, 1.0 / 3, "0.3333333333333333"},
        {Figure::FocusSkinUsed, 99.96, "100.0"},      {Figure::MuEnRatio, 1.032149, "1.0321"},
        {Figure::Esak, 0.12345678, "0.1235"},         {Figure::Esd, 1.2345678e-5, "1.235e-05"},
        {Figure::Backscatter, 1.35049, "1.350"},
    };
    // A locale with a decimal comma must not reach the texts.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_NUMERIC, locale);
        for (const Case& c : cases)
            EXPECT_EQ(FigureText(FigureOf(c.figure), c.value), c.text) << FigureOf(c.figure).key << " in " << locale;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, before.c_str());
    // The symbol goes in parentheses after the caption; a figure without one, such as the mean
    // energy, gets the bare caption.
    EXPECT_EQ(CaptionWithSymbol(FigureOf(Figure::Hvl1)), "第1半価層 (HVL1)");
    EXPECT_EQ(CaptionWithSymbol(FigureOf(Figure::MeanEnergy)), "平均エネルギー");
    EXPECT_EQ(DescriptionEn(FigureOf(Figure::Hvl2)), "Second half-value layer (HVL2), mm Al.");
}

// Each figure's value is the quantity its key names: checked against relations that hold
// outside the code that picks the values.
TEST(FigureTable, ValuesAreTheNamedQuantities)
{
    const DataFileSet tables = ShippedDataFiles();
    OkInputs in;
    in.texts[Index(TextBox::Text1)] = "80";
    in.measured = "2";
    in.unit = MeasuredUnit::Roentgen;
    ASSERT_TRUE(in.AcceptMeasured());
    const OkOutcome r = ComputeOk(in, tables);
    ASSERT_TRUE(r.Computed());
    // value() throws on an empty optional, so a missing figure fails the test instead of being
    // compared as 0.
    const auto value = [&](Figure f) { return FigureValue(r, f).value(); };
    // The tolerance is relative, since the figures differ by many orders of magnitude.
    const auto near = [](double expected, double actual, const char* what) {
        EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected)) << what << ": expected " << expected << ", got " << actual;
    };
    // One roentgen is 2.58e-4 C/kg, so the measured 2 R must give 5.16e-4 C/kg.
    near(2 * 2.58e-4, value(Figure::Exposure), "2 R in C/kg");
    near(2 * 2.58e-4, value(Figure::ExposureAt1m), "exposure in force");
    // At 33.97 J/C, 5.16e-4 C/kg gives about 0.01753 Gy.
    near(33.97 * value(Figure::Exposure), value(Figure::AirKerma), "air kerma = W/e X");
    EXPECT_EQ(value(Figure::ExposureSource), 1);
    near(value(Figure::Hvl1) / value(Figure::Hvl2), value(Figure::Homogeneity), "HVL1 / HVL2");
    EXPECT_LT(value(Figure::Hvl1), value(Figure::Hvl2));

    // Mean energy and peak from the spectrum itself.
    double n = 0, en = 0, peak = 0;
    // Bin i stands for 0.5 * i keV, so bin 100 is 50 keV. Bin 0 is left out of the sums.
    for (int i = 1; i <= kBinCount; ++i) {
        n += r.spectrum.spectrum[i];
        en += r.spectrum.spectrum[i] * 0.5 * i;
        peak = std::max(peak, r.spectrum.spectrum[i]);
    }
    near(en / n, value(Figure::MeanEnergy), "fluence-weighted mean energy");
    near(peak, value(Figure::SpectrumPeak), "largest bin");
    // The photon fluence times the mean energy is the energy fluence: keV/cm^2 to J/cm^2 at
    // the program's 1.602e-16 J/keV.
    near(value(Figure::Fluence) * value(Figure::MeanEnergy) * 1.602e-16, value(Figure::EnergyFluence),
         "energy fluence");

    // With the inputs left at their defaults the source is 2, where the measured value above gave
    // 1.
    const OkOutcome p = ComputeOk(OkInputs{}, tables);
    EXPECT_EQ(FigureValue(p, Figure::ExposureSource), 2);

    OkInputs refused;
    // A "0" in this box makes ComputeOk refuse the inputs, and then FigureValue must return an
    // empty optional for the whole table.
    refused.texts[Index(TextBox::Text5)] = "0";
    const OkOutcome none = ComputeOk(refused, tables);
    ASSERT_FALSE(none.Computed());
    for (const FigureField& f : kFigures)
        EXPECT_FALSE(FigureValue(none, f.figure)) << f.key << " of a refused OK";
}

TEST(MeasuredUnits, NamesReadBack)
{
    EXPECT_EQ(MeasuredUnitNames(", "), "C/kg, R, Gy");
    for (const MeasuredUnitField& u : kMeasuredUnits) {
        EXPECT_EQ(ParseMeasuredUnit(u.name), u.unit) << u.name;
        EXPECT_EQ(MeasuredUnitName(u.unit), u.name);
    }
    // Names must match in case, and an empty text is no unit.
    EXPECT_FALSE(ParseMeasuredUnit("c/kg"));
    EXPECT_FALSE(ParseMeasuredUnit(""));
}

}  // namespace
}  // namespace tavolin
