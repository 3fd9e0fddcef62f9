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

    // (hvl1_mm_al, hvl2_mm_al, homogeneity, mean_energy_kev, effective_energy_kev), None for the
    // effective energy when no energy has the attenuation of HVL1; all None when the spectrum
    // has no beam quality. Computed with the GIL released.
    pybind11::tuple Compute() const;

    // The same tuple for a quality computed already.
    static pybind11::tuple Values(const std::optional<BeamQuality>& quality);

private:
    Grid spectrum_;
    std::shared_ptr<const DataFileSet> tables_;
};

}  // namespace tavolin
