/*
 * Checks the spectrum import against results known beforehand: files exported from a computed OK
 * and read back, single energies whose half-value layer has a closed form, a small uneven grid
 * worked out by hand, and texts that must be refused. Computed beams and imports both use the
 * attenuation tables found in the shipped data directory, so a difference in beam quality comes
 * from the file's round trip and not from the tables. Reading a text into a table and spreading it
 * over the 0.5 keV grid are also tested separately.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "calculation.h"
#include "datalocation.h"
#include "spectrumcsv.h"
#include "spectrumexport.h"
#include "spectrumimport.h"

namespace {

using namespace tavolin;

const FoundDataFiles& Shipped()
{
    // The search runs once, at the first call. Being static, the result outlives each test, so the
    // reference Mu() hands out stays valid.
    static const FoundDataFiles found = FindDataFiles({TAVOLIN_DATA_DIR});
    return found;
}

const AttenuationTables& Mu() { return Shipped().files.attenuation; }

OkOutcome Ok(const char* kv, const char* al, const char* cu, int rectifier)
{
    OkInputs request;
    // Texts not set here keep the defaults of OkInputs.
    request.texts[Index(TextBox::Text1)] = kv;
    request.texts[Index(TextBox::Text3)] = al;
    request.texts[Index(TextBox::Text4)] = cu;
    request.rectifierType = rectifier;
    return ComputeOk(request, Shipped().files);
}

void ExpectSameQuality(const BeamQuality& a, const BeamQuality& b, double relative)
{
    // Tolerances scale with b, which is therefore the reference: at 1e-7 an HVL of 3 mm may differ
    // by 3e-7 mm.
    EXPECT_NEAR(a.hvl1MmAl, b.hvl1MmAl, relative * b.hvl1MmAl) << "HVL1 " << a.hvl1MmAl << " and " << b.hvl1MmAl;
    EXPECT_NEAR(a.hvl2MmAl, b.hvl2MmAl, relative * b.hvl2MmAl) << "HVL2 " << a.hvl2MmAl << " and " << b.hvl2MmAl;
    EXPECT_NEAR(a.homogeneity, b.homogeneity, relative * b.homogeneity);
    EXPECT_NEAR(a.meanEnergyKeV, b.meanEnergyKeV, relative * b.meanEnergyKeV)
        << "mean " << a.meanEnergyKeV << " and " << b.meanEnergyKeV;
    // Both must have the value or both lack it, so testing a alone is enough before the two are
    // dereferenced. A failure here leaves this helper only, and the calling test goes on.
    ASSERT_EQ(a.effectiveEnergyKeV.has_value(), b.effectiveEnergyKeV.has_value());
    if (a.effectiveEnergyKeV) {
        EXPECT_NEAR(*a.effectiveEnergyKeV, *b.effectiveEnergyKeV, relative * *b.effectiveEnergyKeV);
    }
}

// Exporting a spectrum and importing the file again gives the OK's beam quality: the peer
// package's text (per keV, stated in its header) and the relative CSV (per bin).
TEST(SpectrumImport, ExportedSpectrumGivesTheOksBeamQuality)
{
    const struct {
        const char *kv, *al, *cu;
        int rectifier;
    } cases[] = {{"100", "0", "0", 1}, {"120.3", "1", "0", 1}, {"80", "2", "0.1", 2}, {"60", "0", "0", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kv) + " kV");
        const OkOutcome ok = Ok(c.kv, c.al, c.cu, c.rectifier);
        ASSERT_TRUE(ok.Computed());
        ASSERT_TRUE(ok.quality);
        const auto spk = ExportSpectrum(MakeSpectrumExport(ok, Shipped().files, {}), "spekpy");
        ASSERT_TRUE(spk);
        const ImportResult fromSpk = ImportSpectrum(*spk, Mu());
        ASSERT_TRUE(fromSpk.imported) << fromSpk.error;
        EXPECT_EQ(fromSpk.imported->column, FluenceColumn::PerKeV);
        ASSERT_TRUE(fromSpk.imported->quality);
        ExpectSameQuality(*fromSpk.imported->quality, *ok.quality, 1e-7);

        // Relative fluence is enough here, since half-value layers, homogeneity and mean energy do
        // not change when the whole spectrum is scaled.
        const ImportResult fromCsv = ImportSpectrum(SpectrumCsv(ok.spectrum.spectrum), Mu());
        ASSERT_TRUE(fromCsv.imported) << fromCsv.error;
        EXPECT_EQ(fromCsv.imported->column, FluenceColumn::PerBin);
        ExpectSameQuality(*fromCsv.imported->quality, *ok.quality, 1e-12);
    }
}

// A single energy is a monoenergetic beam: HVL1 = HVL2 = ln 2 / mu_Al at that energy, in any unit.
TEST(SpectrumImport, OneEnergyIsAMonoenergeticBeam)
{
    // Slot 120 is 60 keV / 0.5 keV; the factor 10 turns cm into mm.
    const double hvl = 10 * std::log(2.0) / Mu().MuAl[120];  // mm Al at 60 keV
    // Each text comes to 60 keV: 0.06 x 1000 and 60000 x 0.001. The fluences 1, 5 and 2 differ
    // because the amount must cancel out.
    for (const auto& [text, keVPerUnit] : {std::pair{"60 1\n", 1.0}, {"0.06, 5", 1000.0}, {"# eV\n60000\t2", 0.001}}) {
        const ImportResult r = ImportSpectrum(text, Mu(), keVPerUnit);
        ASSERT_TRUE(r.imported) << text << ": " << r.error;
        ASSERT_TRUE(r.imported->quality);
        EXPECT_NEAR(r.imported->quality->hvl1MmAl, hvl, 1e-5) << text;
        EXPECT_NEAR(r.imported->quality->hvl2MmAl, hvl, 1e-5) << text;
        EXPECT_NEAR(r.imported->quality->meanEnergyKeV, 60, 1e-12) << text;
    }
}

// On an uneven energy grid per-keV values are densities: a flat density stays flat on the
// 0.5 keV grid, while the same numbers per bin put one bin's photons in each wider bin.
TEST(SpectrumImport, PerKeVAndPerBinOnAnUnevenGrid)
{
    // Bins 19.5-20.5, 20.5-22, 22-24 keV.
    const std::vector<double> E{20, 21, 23};
    // Inner bin edges lie midway between neighbouring energies, and the outer bins are symmetric
    // about theirs: 20 - 0.5 and 23 + 1.
    const std::vector<double> ones{1, 1, 1};
    const GridResult flat = SpectrumOnGrid(E, ones, FluenceColumn::PerKeV);
    ASSERT_TRUE(flat.spectrum) << flat.error;
    const double perSlot = 0.5 / 4.5;  // 0.5 keV of a density of 1 over 4.5 keV
    // Slot i covers i/2 keV plus or minus 0.25, so slots 40 to 47 span 19.75 to 23.75 keV, wholly
    // inside the bins. With the two half slots the sum is 8/9 + 2/18 = 1.
    for (int i = 40; i <= 47; ++i)
        EXPECT_NEAR((*flat.spectrum)[i], perSlot, 1e-15) << "slot " << i;
    EXPECT_NEAR((*flat.spectrum)[39], perSlot / 2, 1e-15);  // 19.25-19.75 keV, half inside
    EXPECT_NEAR((*flat.spectrum)[48], perSlot / 2, 1e-15);
    EXPECT_EQ((*flat.spectrum)[38], 0);
    EXPECT_EQ((*flat.spectrum)[49], 0);

    const GridResult binned = SpectrumOnGrid(E, ones, FluenceColumn::PerBin);
    ASSERT_TRUE(binned.spectrum);
    // The first bin's third of the photons over its 1 keV; the last bin's over 2 keV.
    EXPECT_NEAR((*binned.spectrum)[40], 0.5 / 3, 1e-15);
    // Slot 46 covers 22.75 to 23.25 keV: a third of the photons over 2 keV, times 0.5 keV.
    EXPECT_NEAR((*binned.spectrum)[46], 0.25 / 3, 1e-15);
}

TEST(SpectrumImport, SeparatorsCommentsAndAHeaderLine)
{
    // All four must give the same two rows. A third column is ignored, as are blank lines, a
    // carriage return and a comment after the values.
    const char* texts[] = {
        "energy_keV,relative_fluence\n30,1\n40,3\n",
        "# measured\n\n30;1;0.5\n40;3;0\n",
        "  30\t1\r\n  40\t3\r\n",
        "30 1 # first\n40 3\n",
    };
    for (const char* text : texts) {
        const SpectrumTableResult r = ReadSpectrumTable(text);
        ASSERT_TRUE(r.table) << text << ": " << r.error;
        EXPECT_EQ(r.table->energiesKeV, (std::vector<double>{30, 40})) << text;
        EXPECT_EQ(r.table->values, (std::vector<double>{1, 3})) << text;
        EXPECT_FALSE(r.table->stated);
    }
}

TEST(SpectrumImport, RefusesWhatIsNoSpectrum)
{
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "データ行がありません"},
        {"# only a comment\n", "データ行がありません"},
        {"energy,fluence\n10 1\nabc 2\n", "3 行目"},
        {"10 1\n9 1\n", "2 行目: エネルギーは増加する順"},
        {"10 1\n10 1\n", "2 行目: エネルギーは増加する順"},
        {"10 -1\n", "1 行目: フルエンスは 0 以上"},
        {"-10 1\n", "1 行目: エネルギーは正"},
        {"10\n", "1 行目: エネルギーとフルエンスの二つ"},
        {"100 1\n151 1\n", "150 keV を超える"},
        {"10 0\n20 0\n", "光子がありません"},
        {"10 nan\n", "1 行目"},
    };
    for (const auto& c : cases) {
        const ImportResult r = ImportSpectrum(c.text, Mu());
        EXPECT_FALSE(r.imported) << c.text;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " gave: " << r.error;
    }
}

}  // namespace
