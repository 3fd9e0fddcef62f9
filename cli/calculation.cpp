/*
 * Runs one computation by filling a new text window and a new Module1 from the options, then
 * copying both back into the outcome. Texts, labels and warnings come back through the window,
 * numbers and the spectrum through the module.
 */
#include "calculation.h"

#include "textwindow.h"

namespace tavolin {

CalcOutcome RunCalculation(const CalcOptions& options, const Module1& tables)
{
    TextWindow window;
    window.SetText(TextBox::Text1, options.kv);
    window.SetText(TextBox::Text2, options.inherent);
    window.SetText(TextBox::Text3, options.al);
    window.SetText(TextBox::Text4, options.cu);
    window.SetText(TextBox::Text5, options.angle);
    window.SetText(TextBox::Text6, options.mas);

    Module1 m(window);
    // Only the tables are taken over, so results held in `tables` do not reach this run.
    m.MuW = tables.MuW;
    m.MuAl = tables.MuAl;
    m.MuCu = tables.MuCu;
    m.MuSpare = tables.MuSpare;
    m.MuEnAir = tables.MuEnAir;
    m.MuEnWater = tables.MuEnWater;
    m.OutputTable = tables.OutputTable;
    m.RefAl = tables.RefAl;
    m.RefCu = tables.RefCu;

    m.RectifierType = options.rectifier;
    m.ExposureSource = 2;

    CalcOutcome out;
    // Offered before ComputeQuantities so that an accepted value can take part; without one,
    // measuredAccepted stays false.
    if (options.measured)
        out.measuredAccepted = m.AcceptMeasuredExposure(*options.measured, options.unit);

    out.computed = m.ComputeQuantities();
    out.warnings = window.warnings;
    out.correctedKv = window.Text(TextBox::Text1);
    out.correctedInherent = window.Text(TextBox::Text2);
    out.exposure = m.Exposure;
    out.airKerma = m.AirKerma;
    out.waterDose = m.WaterDose;
    out.fluence = m.Fluence;
    out.energyFluence = m.EnergyFluence;
    out.exposureAt1m = m.ExposureAt1m;
    out.filterCorrection = m.FilterCorrection;
    out.spectrumPeak = m.SpectrumPeak;
    out.exposureSource = m.ExposureSource;
    out.spectrum = m.Spectrum;
    if (out.computed)
        out.quality = ComputeBeamQuality(m.Spectrum, m.MuEnAir, m.MuAl);
    // The cast needs the five ResultLabel values to run from 0 to 4.
    for (std::size_t k = 0; k < 5; ++k)
        out.labels[k] = window.Result(static_cast<ResultLabel>(k));
    return out;
}

}  // namespace tavolin
