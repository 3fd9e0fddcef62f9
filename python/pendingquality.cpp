#include "pendingquality.h"

namespace py = pybind11;

namespace tavolin {

py::tuple PendingQuality::Compute() const
{
    std::optional<BeamQuality> quality;
    {
        const py::gil_scoped_release release;
        quality = ComputeBeamQuality(spectrum_, tables_->attenuation.MuEnAir, tables_->attenuation.MuAl);
    }
    return Values(quality);
}

py::tuple PendingQuality::Values(const std::optional<BeamQuality>& q)
{
    if (!q)
        return py::make_tuple(py::none(), py::none(), py::none(), py::none(), py::none());
    return py::make_tuple(q->hvl1MmAl, q->hvl2MmAl, q->homogeneity, q->meanEnergyKeV,
                          q->effectiveEnergyKeV ? py::object(py::float_(*q->effectiveEnergyKeV))
                                                : py::object(py::none()));
}

}  // namespace tavolin
