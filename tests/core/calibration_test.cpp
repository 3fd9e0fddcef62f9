#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "calculation.h"
#include "calibration.h"
#include "datalocation.h"
#include "resultformat.h"
#include "shippeddata.h"

using namespace tavolin;

namespace {

}  // namespace

// Known filtration -> the model's HVL1 -> solved back, for each rectifier over 40..150 kV.
TEST(FiltrationFit, RoundTripPerRectifierAndVoltage)
{
    struct Case {
        int rectifier;
        double kV, alMm, cuMm;
    };
    const Case cases[] = {
        {1, 40, 2.5, 0},  {1, 80, 4.0, 0},   {1, 150, 3.2, 0}, {2, 50, 1.8, 0},  {2, 100, 6.5, 0},
        {2, 150, 2.0, 0}, {3, 40, 3.0, 0},   {3, 90, 2.7, 0},  {3, 150, 5.0, 0}, {1, 120, 2.5, 0.1},
        {3, 70, 3.0, 0.2},
    };
    for (const Case& c : cases) {
        const RoomTube tube{c.rectifier, 12};
        const auto hvl = ModelHvl1(c.kV, tube, c.alMm, c.cuMm, ShippedDataFiles());
        ASSERT_TRUE(hvl);
        const FiltrationFitOutcome fit = FitFiltrationToHvl({{c.kV, *hvl}}, tube, c.cuMm, ShippedDataFiles());
        ASSERT_TRUE(fit.fit) << fit.refusal;
        EXPECT_NEAR(fit.fit->totalAlMm, c.alMm, 0.01)
            << "rectifier " << c.rectifier << ", " << c.kV << " kV, Cu " << c.cuMm << ": HVL1 " << *hvl;
        EXPECT_NEAR(fit.fit->residuals.front().residualMmAl, 0, 1e-4);
    }
}

// Several voltages of one beam: the least-squares fit finds the filtration they were made with;
// of inconsistent ones it finds the least sum of squares, with each kV's residual.
TEST(FiltrationFit, LeastSquaresOverSeveralVoltages)
{
    const RoomTube tube{2, 12};
    std::vector<HvlMeasurement> m;
    for (double kV : {60.0, 80.0, 100.0, 120.0})
        m.push_back({kV, *ModelHvl1(kV, tube, 3.3, 0, ShippedDataFiles())});
    const auto exact = FitFiltrationToHvl(m, tube, 0, ShippedDataFiles());
    ASSERT_TRUE(exact.fit) << exact.refusal;
    EXPECT_NEAR(exact.fit->totalAlMm, 3.3, 0.01);
    EXPECT_LT(exact.fit->rmsResidualMmAl, 1e-3);

    // 80 kV measured 0.2 mm Al harder than the beam of the others.
    m[1].hvl1MmAl += 0.2;
    const auto off = FitFiltrationToHvl(m, tube, 0, ShippedDataFiles());
    ASSERT_TRUE(off.fit) << off.refusal;
    ASSERT_EQ(off.fit->residuals.size(), 4u);
    EXPECT_GT(off.fit->totalAlMm, 3.3);
    EXPECT_LT(off.fit->residuals[1].residualMmAl, 0);
    EXPECT_GT(off.fit->residuals[0].residualMmAl, 0);
    const auto sumOfSquares = [&](double al) {
        double s = 0;
        for (const HvlMeasurement& x : m) {
            const double r = *ModelHvl1(x.kVp, tube, al, 0, ShippedDataFiles()) - x.hvl1MmAl;
            s += r * r;
        }
        return s;
    };
    const double best = sumOfSquares(off.fit->totalAlMm);
    EXPECT_LT(best, sumOfSquares(off.fit->totalAlMm - 0.01));
    EXPECT_LT(best, sumOfSquares(off.fit->totalAlMm + 0.01));
}

// A measured HVL1 no filtration gives is refused, and the message says which and the span.
TEST(FiltrationFit, RefusesUnattainableHvl)
{
    const RoomTube tube{1, 12};
    for (const HvlMeasurement m : {HvlMeasurement{100, 0.5}, HvlMeasurement{60, 25}}) {
        const auto fit = FitFiltrationToHvl({{80, 3.0}, m}, tube, 0, ShippedDataFiles());
        EXPECT_FALSE(fit.fit) << m.kVp << " kV " << m.hvl1MmAl;
        ASSERT_TRUE(fit.refusal);
        EXPECT_NE(fit.refusal->Japanese().find("どの濾過でもモデルが与えない値"), std::string::npos) << fit.refusal;
        EXPECT_NE(fit.refusal->Japanese().find(FormatShortest(m.kVp) + " kV"), std::string::npos) << fit.refusal;
    }
    EXPECT_FALSE(FitFiltrationToHvl({}, tube, 0, ShippedDataFiles()).fit);
    EXPECT_FALSE(FitFiltrationToHvl({{80, -1}}, tube, 0, ShippedDataFiles()).fit);
}

// The room's table gives back each measured air kerma per mAs at its kV and distance, through
// the loader and an OK at the measurement's filtration; the other columns keep the typical values.
TEST(RoomOutputTable, ReproducesMeasurementsThroughTheLoaderAndAnOk)
{
    RoomOutputRequest req;
    req.room = "第2撮影室";
    req.date = "2026-12-01";
    req.tube = {2, 12};
    req.totalAlMm = 2.8;
    req.cuMm = 0;
    req.distanceCm = 75;
    req.measurements = {{60, 52.1e-6}, {81, 98.7e-6}, {100, 151.0e-6}, {120, 212.0e-6}};
    const RoomOutputOutcome made = MakeRoomOutputTable(req, ShippedDataFiles());
    ASSERT_TRUE(made.table) << made.refusal;
    const std::string& text = made.table->text;
    const std::string header = text.substr(0, text.find('\n'));
    for (const char* s : {"第2撮影室", "2026-12-01", "75 cm", "81 kV 98.7 uGy/mAs", "三相12"})
        EXPECT_NE(header.find(s), std::string::npos) << s << " not in " << header;

    const auto dir = std::filesystem::temp_directory_path() / ("tavolin-room-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::filesystem::path(TAVOLIN_DATA_DIR) / kAttenuationFileName,
                               dir / kAttenuationFileName, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / kOutputFileName, std::ios::binary) << text;
    DataFileSet loaded;
    const auto err = ReadDataFiles(dir, loaded);
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(err) << err->Message();
    EXPECT_EQ(loaded.output.OutputTable[1][5], 81);  // 81 kV takes 80 kV's place
    EXPECT_EQ(loaded.output.OutputTable[1][12], 150);

    for (const OutputMeasurement& m : req.measurements) {
        OkInputs ok;
        ok.texts[Index(TextBox::Text1)] = FormatShortest(m.kVp);
        ok.texts[Index(TextBox::Text2)] = "2.8";
        ok.rectifierType = 2;
        const OkOutcome r = ComputeOk(ok, loaded);
        ASSERT_FALSE(r.refusal) << r.refusal->message;
        const double atDistance = r.quantities.airKerma * (100.0 / 75) * (100.0 / 75);
        EXPECT_NEAR(atDistance / m.airKermaGyPerMAs, 1, 1e-9)
            << m.kVp << " kV: " << atDistance << " Gy/mAs, measured " << m.airKermaGyPerMAs;
    }
    // Constant potential and single-phase keep the typical table at the grid voltages.
    for (int k : {1, 3, 12}) {
        EXPECT_NEAR(loaded.output.OutputTable[2][k] / ShippedDataFiles().output.OutputTable[2][k], 1, 1e-9) << k;
        EXPECT_NEAR(loaded.output.OutputTable[4][k] / ShippedDataFiles().output.OutputTable[4][k], 1, 1e-9) << k;
    }
    EXPECT_NEAR(loaded.output.RefAl[2], 0.28, 1e-15);
    EXPECT_EQ(loaded.output.RefAl[1], ShippedDataFiles().output.RefAl[1]);
}

TEST(RoomOutputTable, RefusesWhatCannotMakeATable)
{
    RoomOutputRequest req;
    req.measurements = {{80, 50e-6}, {80, 51e-6}};
    EXPECT_FALSE(MakeRoomOutputTable(req, ShippedDataFiles()).table);
    req.measurements = {{80, 0}};
    EXPECT_FALSE(MakeRoomOutputTable(req, ShippedDataFiles()).table);
    req.measurements = {{160, 50e-6}};
    EXPECT_FALSE(MakeRoomOutputTable(req, ShippedDataFiles()).table);
    req.measurements = {{80, 50e-6}};
    req.distanceCm = 0;
    EXPECT_FALSE(MakeRoomOutputTable(req, ShippedDataFiles()).table);
}

// The comparison: an HVL1 equal to the model's gives 0 %, a measured output equal to the typical
// table's (carried to the measurement's filtration and distance by hand) gives a ratio of 1.
TEST(QaComparison, AgainstModelAndTypicalTable)
{
    RoomOutputRequest out;
    out.tube = {1, 12};
    out.totalAlMm = 2.5;  // the typical table's reference filtration: no filter correction
    out.distanceCm = 50;
    // 80 kV constant potential, typical 1.7411e-06 C/kg per mAs at 1 m, i.e. 5.9145e-05 Gy/mAs,
    // four times that at 50 cm; 10 % more.
    out.measurements = {{80, 1.7411e-06 * 33.97 * 4 * 1.1}};
    const double model = *ModelHvl1(70, out.tube, 3.0, 0, ShippedDataFiles());
    const QaComparison qa = CompareRoomWithModel({{70, model}, {70, model * 1.05}}, 3.0, 0, out, ShippedDataFiles());
    ASSERT_FALSE(qa.refusal) << qa.refusal;
    ASSERT_EQ(qa.hvl.size(), 2u);
    EXPECT_NEAR(qa.hvl[0].deltaPercent, 0, 1e-12);
    EXPECT_NEAR(qa.hvl[1].deltaPercent, (1 / 1.05 - 1) * 100, 1e-9);
    ASSERT_EQ(qa.output.size(), 1u);
    EXPECT_NEAR(qa.output[0].ratio, 1.1, 1e-9);
    EXPECT_NEAR(qa.output[0].typicalCPerKgPerMAs, 1.7411e-06, 1e-15);
}
