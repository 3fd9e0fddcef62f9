#pragma once

#include <optional>
#include <string>

#include "beamquality.h"
#include "calculation.h"
#include "datafiles.h"
#include "tubesettings.h"

namespace tavolin {

// One computation as a script asked for it, already in the texts the window's boxes would hold.
struct RowInputs {
    BoxTexts texts = DefaultBoxTexts();
    int rectifier = 1;                    // 1 constant potential, 2 12-pulse, 3 single-phase
    std::optional<std::string> measured;  // exposure at 1 m as typed; none: the output table
    MeasuredUnit unit = MeasuredUnit::CoulombPerKg;
};

// What one press of OK in a freshly started window gives for the inputs, and the beam quality
// of the spectrum when it was computed.
struct RowOutcome {
    OkResult ok;
    int exposureSource = 2;  // 1 measured value, 2 output table
    std::optional<BeamQuality> quality;

    bool Computed() const { return !ok.refusal; }
};

// Pure: any number of threads may compute rows at once. A measured text that MeasuredExposure
// does not accept falls back to the output table, as in the window; the module's callers
// refuse such a text before they get here.
RowOutcome ComputeRow(const RowInputs& inputs, const DataFileSet& tables);

}  // namespace tavolin
