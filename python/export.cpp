#include "export.h"

#include <fstream>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "calculator.h"
#include "figuretable.h"
#include "spectrumexport.h"
#include "spectrumimport.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace tavolin {

namespace {

constexpr const char* kExportDoc = R"(Writes the spectrum as the photon source of a Monte Carlo code.

format: a key of tavolin.formats (e.g. "egsnrc", "mcnp", "geant4-user", "topas", "spekpy").
path: the file to write (str or path-like); None returns the text instead.

Each file holds the spectrum in the code's units and bin convention (each 0.5 keV slot is a bin
centred on its energy, the top edge clipped at the kVp) and a header in the code's comment syntax:
the program and version, the data files with their SHA-256, every input, the exposure source,
and the photon fluence and air kerma per mAs at 1 m, HVL1 and HVL2. Gy per mAs = Gy per source
photon x fluence_per_mas x the field's area at 1 m (cm^2).
)";

constexpr const char* kBeamQualityDoc = R"(The beam quality of a measured or external spectrum.

energies: photon energies (keV unless energy_unit is "MeV" or "eV"), increasing, at most 150 keV.
fluence: the fluence at each energy, in the bin around it (fluence_per="per-bin") or per keV
(fluence_per="per-keV"). The spectrum is spread onto the 0.5 keV grid by bin overlap and its
beam quality computed by the same routine as an OK's. Returns a dict with hvl1_mm_al,
hvl2_mm_al, homogeneity, mean_energy_kev and effective_energy_kev (None when no energy has that
attenuation). Raises ValueError for arguments that are no spectrum, or a spectrum without
beam quality.
)";

std::vector<double> Column(const py::object& values, const char* name)
{
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!a || a.ndim() != 1)
        throw py::value_error(std::string(name) + ": expected a 1-d sequence of numbers");
    return std::vector<double>(a.data(), a.data() + a.size());
}

double KeVPerUnit(const std::string& unit)
{
    if (unit == "keV")
        return 1;
    if (unit == "MeV")
        return 1000;
    if (unit == "eV")
        return 0.001;
    throw py::value_error("energy_unit: expected \"keV\", \"MeV\" or \"eV\", got \"" + unit + "\"");
}

FluenceColumn ColumnKind(const std::string& fluence)
{
    if (fluence == "per-bin")
        return FluenceColumn::PerBin;
    if (fluence == "per-keV")
        return FluenceColumn::PerKeV;
    throw py::value_error("fluence: expected \"per-bin\" or \"per-keV\", got \"" + fluence + "\"");
}

py::dict BeamQualityOf(const Calculator& c, const py::object& energies, const py::object& fluence,
                       const std::string& kind, const std::string& unit)
{
    std::vector<double> E = Column(energies, "energies");
    const std::vector<double> values = Column(fluence, "fluence");
    if (E.size() != values.size())
        throw py::value_error("energies and fluence: expected the same length, got " + std::to_string(E.size()) +
                              " and " + std::to_string(values.size()));
    const double scale = KeVPerUnit(unit);
    for (double& e : E)
        e *= scale;
    const GridResult grid = SpectrumOnGrid(E, values, ColumnKind(kind));
    if (!grid.spectrum)
        throw py::value_error(grid.error);
    const auto& mu = c.Tables().attenuation;
    const std::optional<BeamQuality> q = ComputeBeamQuality(*grid.spectrum, mu.MuEnAir, mu.MuAl);
    if (!q)
        throw py::value_error("the spectrum gives no air kerma that aluminium attenuates: it has no beam quality");
    py::dict d;
    d[py::str(std::string(FigureOf(Figure::Hvl1).key))] = q->hvl1MmAl;
    d[py::str(std::string(FigureOf(Figure::Hvl2).key))] = q->hvl2MmAl;
    d[py::str(std::string(FigureOf(Figure::Homogeneity).key))] = q->homogeneity;
    d[py::str(std::string(FigureOf(Figure::MeanEnergy).key))] = q->meanEnergyKeV;
    d[py::str(std::string(FigureOf(Figure::EffectiveEnergy).key))] =
        q->effectiveEnergyKeV ? py::object(py::float_(*q->effectiveEnergyKeV)) : py::object(py::none());
    return d;
}

}  // namespace

void RegisterSpectrumExport(py::module_& m)
{
    py::list formats;
    for (const SpectrumFormat& f : kSpectrumFormats)
        formats.append(py::dict("key"_a = std::string(f.key), "name"_a = std::string(f.name),
                                "extension"_a = std::string(f.extension)));
    m.attr("formats") = formats;

    py::object result = m.attr("Result");
    result.attr("export") = py::cpp_function(
        [](const Result& r, const std::string& format, const py::object& path) -> py::object {
            if (!FindSpectrumFormat(format))
                throw py::value_error("format: expected one of " + SpectrumFormatKeys() + ", got \"" + format + "\"");
            std::vector<DataFileRecord> files;
            for (const DataFileLocation& f : r.dataFiles)
                files.push_back({f.name, f.path ? f.path->string() : std::string(), f.sha256});
            const auto text = ExportSpectrum(MakeSpectrumExport(r.outcome, *r.tables, files), format);
            if (!text)
                throw py::value_error("the spectrum has no bin to export");
            if (path.is_none())
                return py::str(*text);
            const std::string name = py::str(py::module_::import("os").attr("fspath")(path));
            std::ofstream out(name, std::ios::binary);
            out << *text;
            out.close();
            if (!out) {
                PyErr_SetString(PyExc_OSError, ("cannot write \"" + name + "\"").c_str());
                throw py::error_already_set();
            }
            return py::none();
        },
        py::name("export"), py::is_method(result), "format"_a, "path"_a = py::none(), kExportDoc);

    py::object calculator = m.attr("Calculator");
    calculator.attr("beam_quality") = py::cpp_function(
        [](const Calculator& c, const py::object& energies, const py::object& fluence, const std::string& kind,
           const std::string& unit) { return BeamQualityOf(c, energies, fluence, kind, unit); },
        py::name("beam_quality"), py::is_method(calculator), "energies"_a, "fluence"_a, py::kw_only(),
        "fluence_per"_a = "per-bin", "energy_unit"_a = "keV", kBeamQualityDoc);
    m.def(
        "beam_quality",
        [calculator](const py::object& energies, const py::object& fluence, const std::string& kind,
                     const std::string& unit, const py::object& dataDir) {
            const py::object c = calculator(dataDir);
            return BeamQualityOf(c.cast<const Calculator&>(), energies, fluence, kind, unit);
        },
        "energies"_a, "fluence"_a, py::kw_only(), "fluence_per"_a = "per-bin", "energy_unit"_a = "keV",
        "data_dir"_a = py::none(),
        (std::string(kBeamQualityDoc) + "\nThe data files are looked up as Calculator(data_dir) does.\n").c_str());
}

}  // namespace tavolin
