/*
 * Runs one row through the window's OK calculation and adds the beam quality of its spectrum.
 */
#include "rowcalculation.h"

namespace tavolin {

RowOutcome ComputeRow(const RowInputs& inputs, const DataFileSet& tables)
{
    OkRequest request;
    request.texts = inputs.texts;
    request.rectifierType = inputs.rectifier;
    // The source changes to 1 only when the text yields an exposure; otherwise the request keeps
    // its default source.
    if (inputs.measured) {
        if (const auto exposure = MeasuredExposure(*inputs.measured, inputs.unit)) {
            request.exposureSource = 1;
            request.exposureAt1m = *exposure;
        }
    }
    RowOutcome out;
    out.exposureSource = request.exposureSource;
    out.ok = ComputeOk(request, tables);
    // A refused row leaves quality empty.
    if (out.Computed())
        out.quality = ComputeBeamQuality(out.ok.spectrum.spectrum, tables.attenuation.MuEnAir,
                                         tables.attenuation.MuAl);
    return out;
}

}  // namespace tavolin
