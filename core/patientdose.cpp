/*
 * Turns the entrance-dose box texts into a geometry, and that geometry with an OK's air kerma,
 * spectrum and HVL1 into the dose at a patient's skin. GeometryOf only reads; the range checks are
 * in ComputePatientDose, which stops at the first one that fails and returns a refusal in place of
 * a dose. The figures then build on each other, from distance to incident kerma, backscatter, ESAK
 * and ESD, so their order matters.
 */
#include "patientdose.h"

#include <cmath>

#include "backscatter.h"
#include "resultformat.h"
#include "textnumber.h"

namespace tavolin {

namespace {

// False for a missing value, zero, a negative number, NaN and infinity.
bool Positive(const std::optional<double>& v) { return v && *v > 0 && std::isfinite(*v); }

std::optional<double> Entry(const BoxTexts& texts, TextBox box)
{
    const std::string& text = texts[Index(box)];
    if (!Given(Field(box), text))
        return std::nullopt;
    return TextToNumber(text);
}

}  // namespace

PatientGeometry GeometryOf(const BoxTexts& t)
{
    PatientGeometry g;
    g.focusSkinCm = Entry(t, TextBox::FocusSkin);
    g.focusDetectorCm = Entry(t, TextBox::FocusDetector);
    g.thicknessCm = Entry(t, TextBox::Thickness);
    // A missing side becomes 0, which ComputePatientDose refuses just as it refuses an entered 0.
    g.fieldWidthCm = Entry(t, TextBox::FieldWidth).value_or(0);
    g.fieldHeightCm = Entry(t, TextBox::FieldHeight).value_or(0);
    g.fieldAtCm = Entry(t, TextBox::FieldAt);
    g.measuredHvl1MmAl = Entry(t, TextBox::MeasuredHvl1);
    return g;
}

bool HasEntranceInputs(const BoxTexts& texts)
{
    for (const InputField& f : kInputFields)
        if (f.place == InputPlace::EntranceDose && Given(f, texts[Index(f.box)]))
            return true;
    return false;
}

std::optional<double> EntranceFigureValue(const PatientDose& d, Figure figure)
{
    switch (figure) {
    case Figure::FocusSkinUsed: return d.focusSkinCm;
    case Figure::AirKermaAt1mMGy: return d.airKermaAt1mMGy;
    case Figure::IncidentAirKerma: return d.incidentAirKermaMGy;
    case Figure::FieldSide: return d.fieldSideCm;
    case Figure::Hvl1Used: return d.hvl1MmAl;
    case Figure::Backscatter: return d.backscatter;
    case Figure::Esak: return d.esakMGy;
    case Figure::MuEnRatio: return d.muEnRatio;
    case Figure::Esd: return d.esdMGy;
    default: return std::nullopt;
    }
}

// The spectrum's scale cancels in the ratio, so only its shape counts. A spectrum that is zero in
// every bin gives 0/0, a NaN that ComputePatientDose refuses.
double WaterToAirMuEnRatio(const Grid& spectrum, const AttenuationTables& tables)
{
    double water = 0;
    double air = 0;
    for (int i = 1; i <= kBinCount; ++i) {
        const double psi = spectrum[i] * BinEnergy(i);
        water += psi * tables.MuEnWater[i];
        air += psi * tables.MuEnAir[i];
    }
    return water / air;
}

PatientDoseOutcome ComputePatientDose(double kVp, double airKermaAt1mGy, const Grid& spectrum, double modelHvl1MmAl,
                                      const PatientGeometry& g, const AttenuationTables& tables)
{
    PatientDoseOutcome out;
    PatientDose d;
    // A directly given distance wins over the derived one, and a bad one is refused even when the
    // other two entries could replace it.
    if (g.focusSkinCm) {
        if (!Positive(g.focusSkinCm)) {
            out.refusal = Message(MessageCode::PatientFsdNotPositive, {Arg("fsd", FormatShortest(*g.focusSkinCm))});
            return out;
        }
        d.focusSkinCm = *g.focusSkinCm;
    } else if (g.focusDetectorCm && g.thicknessCm) {
        const double fsd = *g.focusDetectorCm - *g.thicknessCm;
        // The comparisons are negated so that NaN is refused too. A detector at 100 cm and a
        // thickness of 20 cm give a skin distance of 80 cm.
        if (!Positive(g.focusDetectorCm) || !(*g.thicknessCm >= 0) || !(fsd > 0)) {
            out.refusal = Message(MessageCode::PatientFsdUnderivable, {Arg("fdd", FormatShortest(*g.focusDetectorCm)),
                                                                       Arg("thickness", FormatShortest(*g.thicknessCm))});
            return out;
        }
        d.focusSkinCm = fsd;
    } else {
        out.refusal = Message(MessageCode::PatientDistanceMissing);
        return out;
    }
    // Testing the product also refuses two finite sides whose area overflows.
    if (!(g.fieldWidthCm > 0) || !(g.fieldHeightCm > 0) || !std::isfinite(g.fieldWidthCm * g.fieldHeightCm)) {
        out.refusal = Message(MessageCode::PatientFieldNotPositive);
        return out;
    }
    if (g.fieldAtCm && !Positive(g.fieldAtCm)) {
        out.refusal = Message(MessageCode::PatientFieldAtNotPositive, {Arg("distance", FormatShortest(*g.fieldAtCm))});
        return out;
    }
    if (g.measuredHvl1MmAl && !Positive(g.measuredHvl1MmAl)) {
        out.refusal = Message(MessageCode::PatientHvlNotPositive, {Arg("hvl", FormatShortest(*g.measuredHvl1MmAl))});
        return out;
    }

    // The field grows linearly with the distance from the focus.
    const double scale = g.fieldAtCm ? d.focusSkinCm / *g.fieldAtCm : 1.0;
    // A 20 by 20 cm field given at 100 cm, with the skin at 80 cm, is scaled by 0.8 to a side of
    // 16 cm.
    d.fieldSideCm = EquivalentSquareSide(g.fieldWidthCm, g.fieldHeightCm) * scale;
    // At 80 cm this is 1.25 squared, 1.5625.
    d.inverseSquare = (100 / d.focusSkinCm) * (100 / d.focusSkinCm);
    d.airKermaAt1mMGy = airKermaAt1mGy * 1000;
    d.incidentAirKermaMGy = d.airKermaAt1mMGy * d.inverseSquare;
    d.hvl1Measured = g.measuredHvl1MmAl.has_value();
    d.hvl1MmAl = d.hvl1Measured ? *g.measuredHvl1MmAl : modelHvl1MmAl;
    const BackscatterFactor b = ComputeBackscatter(kVp, d.hvl1MmAl, d.fieldSideCm);
    d.backscatter = b.value;
    d.warnings = b.warnings;
    d.esakMGy = d.incidentAirKermaMGy * d.backscatter;
    d.muEnRatio = WaterToAirMuEnRatio(spectrum, tables);
    d.esdMGy = d.esakMGy * d.muEnRatio;
    // The ESD is the product of the earlier factors, so an infinity or NaN in one of them shows up
    // here.
    if (!std::isfinite(d.esdMGy) || !std::isfinite(d.muEnRatio)) {
        out.refusal = Message(MessageCode::PatientDoseNotFinite);
        return out;
    }
    out.dose = d;
    return out;
}

}  // namespace tavolin
