#pragma once

#include <memory>
#include <optional>

#include <pybind11/pybind11.h>

#include "beamquality.h"
#include "datafiles.h"
#include "grid.h"

namespace tavolin {

// The beam quality of one computed spectrum, not yet computed: a Result asks for it the first
// time one of its beam-quality attributes is read, so that a call that wants only the dose does
// not pay for the half-value layers.
class PendingQuality {
public:
    PendingQuality(const Grid& spectrum, std::shared_ptr<const DataFileSet> tables)
        : spectrum_(spectrum), tables_(std::move(tables))
    {
    }

    // The beam-quality figures of kFigures by key, None for a figure the spectrum lacks.
    // Computed with the GIL released.
    pybind11::dict Compute() const;

    // The same for a quality computed already.
    static pybind11::dict Values(const std::optional<BeamQuality>& quality);

private:
    Grid spectrum_;
    std::shared_ptr<const DataFileSet> tables_;
};

}  // namespace tavolin
