/*
 * Keeps the finished arrays of a batch in one Python dict and hands them out either by attribute
 * name or as one dict per row. The figure table drives both paths, so the names and the record
 * columns follow the same lists. Records flattens each array to a Python list once, then picks
 * element k of each list to build row k.
 */
#include "results.h"

#include "inputtable.h"

namespace py = pybind11;

namespace tavolin {

const std::vector<Figure>& NumberFigures()
{
    // Built on the first call and kept for the life of the process, so callers may hold the
    // reference.
    static const std::vector<Figure> figures = [] {
        std::vector<Figure> f;
        for (const FigureField& field : kFigures)
            if (field.kind == FigureKind::Spectrum || field.kind == FigureKind::BeamQuality)
                f.push_back(field.figure);
        return f;
    }();
    return figures;
}

// `rows` has to equal the number of elements of `shape`, since Records indexes the flattened
// columns up to it.
Results::Results(py::tuple shape, std::size_t rows, py::dict attributes)
    : shape_(std::move(shape)), rows_(rows), attributes_(std::move(attributes))
{
}

const std::vector<std::string>& Results::Names()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"inputs", "corrected_texts", "warnings",
                                   std::string(FigureOf(Figure::ExposureSource).key)};
        for (const ResultField& f : kResultFields)
            n.emplace_back(f.key);
        n.emplace_back("labels");
        for (const Figure figure : NumberFigures())
            n.emplace_back(FigureOf(figure).key);
        n.insert(n.end(), {"error", "energies_kev", "spectrum"});
        return n;
    }();
    return names;
}

// A name that is not in the dict raises Python's KeyError.
py::object Results::Get(const std::string& name) const { return attributes_[py::str(name)]; }

py::list Results::Records(bool withSpectrum) const
{
    // The columns flattened once, as lists of Python objects.
    const auto flat = [this](const py::object& array) -> py::list { return array.attr("reshape")(-1).attr("tolist")(); };
    std::vector<std::pair<py::str, py::list>> columns;
    const py::dict inputs = Get("inputs");
    for (const auto& [key, array] : inputs)
        columns.emplace_back(py::str(key), flat(py::reinterpret_borrow<py::object>(array)));
    const py::dict corrected = Get("corrected_texts");
    // The prefix keeps a corrected text apart from an input column of the same name: kv becomes
    // corrected_kv.
    for (const auto& [key, array] : corrected)
        columns.emplace_back(py::str("corrected_" + std::string(py::str(key))),
                             flat(py::reinterpret_borrow<py::object>(array)));
    const auto column = [&](const std::string& name, const py::object& array) {
        columns.emplace_back(py::str(name), flat(array));
    };
    column("warnings", Get("warnings"));
    const std::string source(FigureOf(Figure::ExposureSource).key);
    column(source, Get(source));
    for (const ResultField& f : kResultFields)
        column(std::string(f.key), Get(std::string(f.key)));
    // The labels are stored under the result's own key but leave under its labelColumn, so both
    // fit in one record.
    const py::dict labels = Get("labels");
    for (const ResultField& f : kResultFields)
        column(std::string(f.labelColumn), labels[py::str(std::string(f.key))]);
    for (const Figure figure : NumberFigures())
        column(std::string(FigureOf(figure).key), Get(std::string(FigureOf(figure).key)));
    column("error", Get("error"));

    // The spectrum has one more axis than the other arrays, so it is reshaped to rows x energies
    // instead of flattened.
    const py::object spectra = withSpectrum ? Get("spectrum").attr("reshape")(static_cast<py::ssize_t>(rows_), -1)
                                            : py::none();
    py::list records;
    for (std::size_t k = 0; k < rows_; ++k) {
        py::dict record;
        for (const auto& [name, values] : columns)
            record[name] = values[k];
        // Indexing gives a view into the shared array. The copy lets a caller change one record's
        // spectrum without changing the stored results.
        if (withSpectrum)
            record["spectrum"] = spectra[py::int_(k)].attr("copy")();
        records.append(std::move(record));
    }
    return records;
}

}  // namespace tavolin
