#include "calcoutcome.h"

namespace tavolin {

CalcOutcome RunCalculation(const CalcOptions& options, const DataFileSet& tables)
{
    OkRequest request;
    for (const InputField& f : kInputFields)
        request.texts[Index(f.box)] = options.Text(f.box);
    request.rectifierType = options.rectifier;

    CalcOutcome out;
    if (options.measured) {
        if (const auto exposure = MeasuredExposure(*options.measured, options.unit)) {
            out.measuredAccepted = true;
            request.exposureSource = 1;
            request.exposureAt1m = *exposure;
        }
    }
    out.exposureSource = request.exposureSource;
    out.ok = ComputeOk(request, tables);
    out.computed = !out.ok.refusal;
    if (out.computed)
        out.quality = ComputeBeamQuality(out.ok.spectrum.spectrum, tables.attenuation.MuEnAir,
                                         tables.attenuation.MuAl);
    return out;
}

}  // namespace tavolin
