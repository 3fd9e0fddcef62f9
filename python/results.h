#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "figuretable.h"

namespace tavolin {

// The figures that are plain float64 arrays after the results and their labels: those of the
// spectrum and the beam quality, in the order of kFigures.
const std::vector<Figure>& NumberFigures();

// The results of compute_many: one numpy array (or dict of arrays) per attribute, in the
// broadcast shape of the arguments, kept as the Python objects the attributes return.
class Results {
public:
    Results(pybind11::tuple shape, std::size_t rows, pybind11::dict attributes);

    // The attribute of a name, as listed by Names().
    pybind11::object Get(const std::string& name) const;

    // The attribute names in the order of a record.
    static const std::vector<std::string>& Names();

    pybind11::tuple Shape() const { return shape_; }
    std::size_t Rows() const { return rows_; }

    // One dict per row, in C order: the inputs, the corrected texts, the warnings, the values,
    // the labels ("<key>_label"), the beam quality and the error; the spectrum too when asked.
    pybind11::list Records(bool withSpectrum) const;

private:
    pybind11::tuple shape_;
    std::size_t rows_;
    pybind11::dict attributes_;
};

}  // namespace tavolin
