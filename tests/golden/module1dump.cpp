/*
 * Writes the state of a Module1 as text that can be compared line by line between runs. Scalars
 * and results go out as hexadecimal floats, so a change in the last bit shows; arrays are reduced
 * to hashes by RecordingWindow and printed through Hex64.
 */
#include "module1dump.h"

#include <cstdio>
#include <string>

#include "module1.h"
#include "recordingwindow.h"

namespace tavolin {

namespace {

std::string Hex64(std::uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string GridHash(const Grid& g) { return Hex64(RecordingWindow::Hash(g)); }

}  // namespace

void DumpModule1Variables(const Module1& m, std::ostream& out)
{
    const auto hf = RecordingWindow::HexFloat;
    out << "scalars RectifierType=" << m.RectifierType << " ExposureSource=" << m.ExposureSource
        << " ExposureAt1m=" << hf(m.ExposureAt1m) << " FilterCorrection=" << hf(m.FilterCorrection)
        << " SpectrumPeak=" << hf(m.SpectrumPeak) << '\n'
        << "results Fluence=" << hf(m.Fluence) << " EnergyFluence=" << hf(m.EnergyFluence)
        << " AirKerma=" << hf(m.AirKerma) << " Exposure=" << hf(m.Exposure) << " WaterDose=" << hf(m.WaterDose)
        << '\n';
    // One hash per grid, so a differing record tells which grid changed.
    out << "grids PhaseSpectrum=" << GridHash(m.PhaseSpectrum) << " Spectrum=" << GridHash(m.Spectrum)
        << " SpectrumCopy=" << GridHash(m.SpectrumCopy) << " KermaWeightRef=" << GridHash(m.KermaWeightRef)
        << " KermaWeightUser=" << GridHash(m.KermaWeightUser) << '\n';
    // The tables are written once by the loader and only read afterwards: one hash for all nine.
    std::uint64_t h = RecordingWindow::kHashStart;
    // Each call starts from the hash so far, which makes the result depend on the order of the
    // tables: reordering the calls below changes the digest even when the data is the same.
    const auto mix = [&h](const void* data, std::size_t size) { h = RecordingWindow::HashBytes(data, size, h); };
    for (const Grid* g : {&m.MuW, &m.MuAl, &m.MuCu, &m.MuSpare, &m.MuEnAir, &m.MuEnWater})
        mix(g->data(), sizeof(double) * g->size());
    for (const auto& column : m.OutputTable)
        mix(column.data(), sizeof(double) * column.size());
    mix(m.RefAl.data(), sizeof(double) * m.RefAl.size());
    mix(m.RefCu.data(), sizeof(double) * m.RefCu.size());
    out << "tables MuW,MuAl,MuCu,MuSpare,MuEnAir,MuEnWater,OutputTable,RefAl,RefCu=" << Hex64(h) << '\n';
}

}  // namespace tavolin
