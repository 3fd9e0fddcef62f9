/*
 * Adds spectrum export and the beam quality of outside spectra to the Calculator class already in
 * the module. Export repeats the computation from a Result's recorded inputs, turns the outcome
 * and the data files' records into text, and returns that or writes it to a file. An outside
 * spectrum goes from Python sequences to vectors, has its energies brought to keV, is spread onto
 * the grid and then measured with the calculator's own attenuation tables. Bad arguments surface
 * as ValueError before any result is built.
 */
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

constexpr const char* kBeamQualityDoc = R"(The beam quality of a measured or external spectrum.

energies: photon energies (keV unless energy_unit is "MeV" or "eV"), increasing, at most 150 keV.
fluence: the fluence at each energy, in the bin around it (fluence_per="per-bin") or per keV
(fluence_per="per-keV"). The spectrum is spread onto the 0.5 keV grid by bin overlap and its
beam quality computed by the same routine as an OK's. Returns a dict with hvl1_mm_al,
hvl2_mm_al, homogeneity, mean_energy_kev and effective_energy_kev (None when no energy has that
attenuation). Raises ValueError for arguments that are no spectrum, or a spectrum without
beam quality.
)";

// Copies the values into a vector of doubles. forcecast lets lists, integers and other numeric
// arrays through by conversion; ensure() gives a null array, with Python's error cleared, where
// conversion fails, so the caller sees one ValueError naming the argument. A scalar has 0
// dimensions and is refused as well.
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
    // Energies and fluences are paired by index, so a difference in length is refused before the
    // grid reads them.
    if (E.size() != values.size())
        throw py::value_error("energies and fluence: expected the same length, got " + std::to_string(E.size()) +
                              " and " + std::to_string(values.size()));
    const double scale = KeVPerUnit(unit);
    // Only the energies are scaled. A per-keV fluence therefore stays per keV even when the
    // energies are given in MeV or eV.
    for (double& e : E)
        e *= scale;
    const GridResult grid = SpectrumOnGrid(E, values, ColumnKind(kind));
    if (!grid.spectrum)
        throw py::value_error(grid.error);
    const auto& mu = c.Tables().attenuation;
    const std::optional<BeamQuality> q = ComputeBeamQuality(*grid.spectrum, mu.MuEnAir, mu.MuAl);
    if (!q)
        throw py::value_error("the spectrum gives no air kerma that aluminium attenuates: it has no beam quality");
    // The keys come from the figure table, so they match those of the beam-quality figures
    // PendingQuality gives.
    py::dict d;
    d[py::str(std::string(FigureOf(Figure::Hvl1).key))] = q->hvl1MmAl;
    d[py::str(std::string(FigureOf(Figure::Hvl2).key))] = q->hvl2MmAl;
    d[py::str(std::string(FigureOf(Figure::Homogeneity).key))] = q->homogeneity;
    d[py::str(std::string(FigureOf(Figure::MeanEnergy).key))] = q->meanEnergyKeV;
    // Both branches are made py::object because a conditional expression needs one common type for
    // the float and None.
    d[py::str(std::string(FigureOf(Figure::EffectiveEnergy).key))] =
        q->effectiveEnergyKeV ? py::object(py::float_(*q->effectiveEnergyKeV)) : py::object(py::none());
    return d;
}

}  // namespace

void RegisterSpectrumExport(py::module_& m)
{
    // Becomes the module's `formats`, one tuple for each entry of kSpectrumFormats, in table
    // order.
    py::list formats;
    for (const SpectrumFormat& f : kSpectrumFormats)
        formats.append(py::make_tuple(std::string(f.key), std::string(f.name), std::string(f.extension)));
    m.attr("formats") = formats;

    // Looked up by name, so the class must be registered before this function runs; otherwise the
    // lookup raises AttributeError.
    py::object calculator = m.attr("Calculator");
    // The OK of a Result again, from the inputs it records, and its spectrum in a format: the
    // text, or nothing after writing it to `path`.
    calculator.attr("export_spectrum") = py::cpp_function(
        [](const Calculator& c, const py::dict& inputs, const std::string& format, const py::object& path) -> py::object {
            // Checked first, so that an unknown format is reported without running the
            // computation.
            if (!FindSpectrumFormat(format))
                throw py::value_error("format: expected one of " + SpectrumFormatKeys() + ", got \"" + format + "\"");
            CalculatorArguments a;
            // An optional input the Result does not record was not given.
            for (std::size_t k = 0; k < kInputCount; ++k) {
                const py::str key(std::string(kInputFields[k].key));
                // Only an optional input may be absent. A required key that is missing raises
                // KeyError from the lookup, as do rectifier, measured and unit below.
                a.boxes[k] = kInputFields[k].optional && !inputs.contains(key) ? py::object(py::none()) : inputs[key];
            }
            a.rectifier = inputs["rectifier"];
            a.measured = inputs["measured"];
            a.unit = inputs["unit"];
            // The spectrum is computed anew, not taken from the Result, so it depends on this
            // Calculator's data files. Inputs that are refused raise here, before a file is
            // opened.
            const OkOutcome ok = c.ComputeOutcome(a);
            std::vector<DataFileRecord> files;
            for (const DataFileInUse& f : c.DataFiles())
                files.push_back({f.location.name, f.location.path ? f.location.path->string() : std::string(),
                                 f.location.sha256});
            const auto text = ExportSpectrum(MakeSpectrumExport(ok, c.Tables(), files), format);
            if (!text)
                throw py::value_error("the spectrum has no bin to export");
            if (path.is_none())
                return py::str(*text);
            const std::string name = py::str(path);
            // Opening truncates an existing file. Binary mode writes the text's line ends exactly
            // as the exporter made them.
            std::ofstream out(name, std::ios::binary);
            out << *text;
            // Closed before the check because buffered text may reach the disk only now; a full
            // disk would otherwise go unnoticed until the destructor, which reports nothing.
            out.close();
            if (!out) {
                PyErr_SetString(PyExc_OSError, ("cannot write \"" + name + "\"").c_str());
                throw py::error_already_set();
            }
            return py::none();
        },
        py::name("export_spectrum"), py::is_method(calculator), "inputs"_a, "format"_a, "path"_a = py::none());
    // py::is_method binds the function to an instance as a method defined in the class would be.
    // After py::kw_only, fluence_per and energy_unit are accepted by keyword only, so the two
    // strings cannot be swapped by position.
    calculator.attr("beam_quality") = py::cpp_function(
        [](const Calculator& c, const py::object& energies, const py::object& fluence, const std::string& kind,
           const std::string& unit) { return BeamQualityOf(c, energies, fluence, kind, unit); },
        py::name("beam_quality"), py::is_method(calculator), "energies"_a, "fluence"_a, py::kw_only(),
        "fluence_per"_a = "per-bin", "energy_unit"_a = "keV", kBeamQualityDoc);
}

}  // namespace tavolin
