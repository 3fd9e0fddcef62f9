#include <gtest/gtest.h>

#include <cmath>

#include "beamquality.h"
#include "calculation.h"
#include "datalocation.h"
#include "patientdose.h"
#include "shippeddata.h"

using namespace tavolin;

namespace {

// All photons at 60 keV (bin 120), an energy of the NIST mu_en/rho table: water 0.03190,
// air 0.03041 cm^2/g, so the ratio is 1.048997.
Grid Mono60()
{
    Grid g{};
    g[120] = 1;
    return g;
}

}  // namespace

// Exams worked by hand: ESAK = K(1 m) (100 / FSD)^2 B, ESD = ESAK (mu_en/rho)w/a.
TEST(PatientDose, HandCheckedExams)
{
    const double ratio = 0.03190 / 0.03041;
    struct Case {
        const char* name;
        PatientGeometry g;
        double kermaAt1mGy;
        double fsd, side, b;
    };
    const Case cases[] = {
        // 80 kV, HVL1 3.01 mm Al, 20 x 20 cm at 90 cm: B(20 cm) = 1.381683 (check file).
        {"square at the skin", {90.0, {}, {}, 20, 20, {}, 3.01}, 2.0e-3, 90, 20, 1.3816834},
        // 16 x 25 cm is the 20 cm square's area; FDD 120 cm less 20 cm of patient: 100 cm.
        {"rectangle, FDD and thickness", {{}, 120.0, 20.0, 16, 25, {}, 3.01}, 1.5e-3, 100, 20, 1.3816834},
        // 24 x 24 cm at the detector, 120 cm, skin at 100 cm: 20 cm side at the skin.
        {"field at the detector", {{}, 120.0, 20.0, 24, 24, 120.0, 3.01}, 1.0e-3, 100, 20, 1.3816834},
        // 15 cm: halfway between the 10 and 20 cm fits, 1.325128 and 1.381683.
        {"between tabulated sides", {180.0, {}, {}, 15, 15, {}, 3.01}, 0.4e-3, 180, 15, 1.3534055},
    };
    for (const Case& c : cases) {
        const PatientDoseOutcome o = ComputePatientDose(80, c.kermaAt1mGy, Mono60(), 9.9, c.g, ShippedDataFiles().attenuation);
        ASSERT_TRUE(o.dose) << c.name << ": " << o.refusal;
        const PatientDose& d = *o.dose;
        const double incident = c.kermaAt1mGy * 1000 * (100 / c.fsd) * (100 / c.fsd);
        EXPECT_NEAR(d.focusSkinCm, c.fsd, 1e-12) << c.name;
        EXPECT_NEAR(d.fieldSideCm, c.side, 1e-12) << c.name;
        EXPECT_NEAR(d.incidentAirKermaMGy, incident, 1e-12) << c.name;
        EXPECT_NEAR(d.backscatter, c.b, 1e-6) << c.name;
        EXPECT_TRUE(d.hvl1Measured);
        EXPECT_NEAR(d.muEnRatio, ratio, 1e-6) << c.name << ": " << d.muEnRatio << " vs " << ratio;
        EXPECT_NEAR(d.esakMGy, incident * c.b, 1e-6 * incident) << c.name;
        EXPECT_NEAR(d.esdMGy, incident * c.b * ratio, 2e-6 * incident) << c.name;
        EXPECT_TRUE(d.warnings.empty()) << c.name;
    }
    // The first exam in numbers: 2 mGy (100/90)^2 = 2.469136 mGy; x 1.381683 = 3.411563 mGy;
    // x 1.048997 = 3.578719 mGy.
    const auto first = ComputePatientDose(80, 2.0e-3, Mono60(), 9.9, cases[0].g, ShippedDataFiles().attenuation);
    EXPECT_NEAR(first.dose->esakMGy, 3.411563, 2e-6);
    EXPECT_NEAR(first.dose->esdMGy, 3.578719, 2e-6);
}

// Without a measured HVL1 the model's is used. The water/air ratio of the NIST mu_en/rho nodes
// lies between 1.013 (30 keV: 0.1557 / 0.1537) and 1.079 (80 keV: 0.02597 / 0.02407) over the
// energies that carry an 80 kV beam's kerma, so the spectrum's ratio does too.
TEST(PatientDose, FromAnOkWithTheModelsHvl)
{
    OkInputs req;
    req.texts[Index(TextBox::Text1)] = "80";
    const OkOutcome ok = ComputeOk(req, ShippedDataFiles());
    ASSERT_TRUE(ok.Computed());
    PatientGeometry g;
    g.focusSkinCm = 100;
    g.fieldWidthCm = 20;
    g.fieldHeightCm = 20;
    const auto o = ComputePatientDose(80, ok.quantities.airKerma, ok.spectrum.spectrum, ok.quality->hvl1MmAl, g,
                                      ShippedDataFiles().attenuation);
    ASSERT_TRUE(o.dose) << o.refusal;
    EXPECT_FALSE(o.dose->hvl1Measured);
    EXPECT_EQ(o.dose->hvl1MmAl, ok.quality->hvl1MmAl);
    EXPECT_NEAR(o.dose->incidentAirKermaMGy, ok.quantities.airKerma * 1000, 1e-15);
    EXPECT_GT(o.dose->muEnRatio, 1.013);
    EXPECT_LT(o.dose->muEnRatio, 1.079);
    EXPECT_NEAR(o.dose->esdMGy / o.dose->incidentAirKermaMGy, o.dose->backscatter * o.dose->muEnRatio, 1e-12);
}

TEST(PatientDose, RefusesGeometryWithoutADistanceOrField)
{
    const Grid s = Mono60();
    const auto& t = ShippedDataFiles().attenuation;
    EXPECT_FALSE(ComputePatientDose(80, 1e-3, s, 3, {{}, {}, {}, 20, 20, {}, {}}, t).dose);
    EXPECT_FALSE(ComputePatientDose(80, 1e-3, s, 3, {{}, 100.0, 120.0, 20, 20, {}, {}}, t).dose);
    EXPECT_FALSE(ComputePatientDose(80, 1e-3, s, 3, {0.0, {}, {}, 20, 20, {}, {}}, t).dose);
    EXPECT_FALSE(ComputePatientDose(80, 1e-3, s, 3, {100.0, {}, {}, 0, 20, {}, {}}, t).dose);
    EXPECT_FALSE(ComputePatientDose(80, 1e-3, s, 3, {100.0, {}, {}, 20, 20, {}, -2.0}, t).dose);
}

// The entrance-dose inputs are inputs of the OK: given, the OK goes on to the dose, whose
// figures are rows of the figure table; left empty (as an OK starts), there is none.
TEST(PatientDose, AnOkWithEntranceInputsGivesTheDoseFigures)
{
    OkInputs req;
    req.texts[Index(TextBox::Text1)] = "80";
    const OkOutcome plain = ComputeOk(req, ShippedDataFiles());
    EXPECT_FALSE(plain.entrance);
    EXPECT_FALSE(FigureValue(plain, Figure::Esak));

    req.texts[Index(TextBox::FocusSkin)] = "90";
    req.texts[Index(TextBox::FieldWidth)] = "20";
    req.texts[Index(TextBox::FieldHeight)] = "20";
    req.texts[Index(TextBox::MeasuredHvl1)] = "3.01";
    const OkOutcome ok = ComputeOk(req, ShippedDataFiles(), nullptr, false);
    ASSERT_TRUE(ok.entrance && ok.entrance->dose) << (ok.entrance && ok.entrance->refusal ? ok.entrance->refusal->Japanese() : "no entrance dose");
    // 1 m air kerma (100/90)^2 B(80 kV, 3.01 mm Al, 20 cm) = 1.381683.
    const double incident = plain.quantities.airKerma * 1000 * (100.0 / 90) * (100.0 / 90);
    EXPECT_NEAR(*FigureValue(ok, Figure::IncidentAirKerma), incident, 1e-12 * incident);
    EXPECT_NEAR(*FigureValue(ok, Figure::Esak), incident * 1.3816834, 1e-6 * incident);
    EXPECT_EQ(*FigureValue(ok, Figure::Hvl1Used), 3.01);
    EXPECT_EQ(FigureValue(ok, Figure::AirKerma), FigureValue(plain, Figure::AirKerma));  // nothing at 1 m moves

    req.texts[Index(TextBox::FocusSkin)] = " ";
    const OkOutcome blank = ComputeOk(req, ShippedDataFiles());
    ASSERT_TRUE(blank.entrance);  // the field and the HVL1 are still given
    EXPECT_FALSE(blank.entrance->dose);
    EXPECT_FALSE(FigureValue(blank, Figure::Esd));
}
