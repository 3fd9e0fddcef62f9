/*
 * Copies a model's values at construction and later compares two such copies member by member,
 * listing the names of those that differ. Take one snapshot before the operation under test and
 * one after it; the copies are independent of the model, so it may change in between.
 */
#include "module1snapshot.h"

#include <cstring>

namespace tavolin {

namespace {

// Names are matched to values by position alone: entry g here must name the grid that the
// constructor puts at grids_[g], and kScalarNames follows scalars_ the same way. A swapped pair
// would still compile but report the wrong variable.
constexpr const char* kGridNames[] = {"MuW",          "MuAl",           "MuCu",           "MuSpare",
                                      "MuEnAir",      "MuEnWater",      "PhaseSpectrum",  "Spectrum",
                                      "SpectrumCopy", "KermaWeightRef", "KermaWeightUser"};
constexpr const char* kScalarNames[] = {"ExposureAt1m",  "FilterCorrection", "SpectrumPeak", "Fluence",
                                        "EnergyFluence", "AirKerma",         "Exposure",     "WaterDose"};

// Compares the objects' raw bytes, so T must hold its values directly, without pointers or
// padding.
template <typename T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

Module1Snapshot::Module1Snapshot(const Module1& m)
    : grids_{m.MuW,           m.MuAl,     m.MuCu,         m.MuSpare,        m.MuEnAir,        m.MuEnWater,
             m.PhaseSpectrum, m.Spectrum, m.SpectrumCopy, m.KermaWeightRef, m.KermaWeightUser},
      outputTable_(m.OutputTable), refAl_(m.RefAl), refCu_(m.RefCu), rectifierType_(m.RectifierType),
      exposureSource_(m.ExposureSource), scalars_{m.ExposureAt1m, m.FilterCorrection, m.SpectrumPeak,
                                                  m.Fluence,      m.EnergyFluence,    m.AirKerma,
                                                  m.Exposure,     m.WaterDose}
{
}

std::string Module1Snapshot::Differences(const Module1Snapshot& other) const
{
    std::string names;
    const auto add = [&](const char* name) { names += (names.empty() ? "" : " ") + std::string(name); };
    for (std::size_t g = 0; g < grids_.size(); ++g) {
        if (!SameBits(grids_[g], other.grids_[g]))
            add(kGridNames[g]);
    }
    if (!SameBits(outputTable_, other.outputTable_))
        add("OutputTable");
    if (!SameBits(refAl_, other.refAl_))
        add("RefAl");
    if (!SameBits(refCu_, other.refCu_))
        add("RefCu");
    if (rectifierType_ != other.rectifierType_)
        add("RectifierType");
    if (exposureSource_ != other.exposureSource_)
        add("ExposureSource");
    for (std::size_t s = 0; s < scalars_.size(); ++s) {
        if (!SameBits(scalars_[s], other.scalars_[s]))
            add(kScalarNames[s]);
    }
    return names;
}

} // namespace tavolin
