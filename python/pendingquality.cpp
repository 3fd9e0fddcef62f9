/*
 * Computes the beam quality of a stored spectrum on request and turns it into a Python dict keyed
 * by figure.
 */
#include "pendingquality.h"

#include "calculation.h"
#include "figuretable.h"
#include "pythonvalues.h"

namespace py = pybind11;

namespace tavolin {

py::dict PendingQuality::Compute() const
{
    std::optional<BeamQuality> quality;
    {
        // The inner scope ends the release before Values runs, since making Python objects needs
        // the GIL.
        const py::gil_scoped_release release;
        quality = ComputeBeamQuality(spectrum_, tables_->attenuation.MuEnAir, tables_->attenuation.MuAl);
    }
    return Values(quality);
}

py::dict PendingQuality::Values(const std::optional<BeamQuality>& quality)
{
    // FigureValue reads from a whole outcome, so one is made with only its quality set; the kind
    // test keeps the loop from asking for anything else.
    OkOutcome outcome;
    outcome.quality = quality;
    py::dict values;
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::BeamQuality)
            values[py::str(std::string(f.key))] = FigureObject(f, FigureValue(outcome, f.figure));
    return values;
}

}  // namespace tavolin
