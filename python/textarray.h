#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

namespace tavolin {

using namespace pybind11::literals;

// Texts longer than this many characters go into object arrays: a fixed-width array would give
// every row the room of the longest.
inline constexpr std::size_t kMaxFixedTextWidth = 32;

// The number of code points of a UTF-8 text.
std::size_t CodePoints(std::string_view utf8);

// Writes the code points of a UTF-8 text to `out` (room for CodePoints(utf8) of them).
void WriteUcs4(std::string_view utf8, std::uint32_t* out);

// A numpy array of `shape` holding text(k) for the rows k in C order, text returning a
// std::optional<std::string> of UTF-8: of a fixed-width str dtype ("<U n") when every row has a
// text of at most kMaxFixedTextWidth characters, else of objects (None for a row without one).
template <class Text>
pybind11::array TextArray(const pybind11::tuple& shape, std::size_t rows, Text text)
{
    namespace py = pybind11;
    const py::module_ numpy = py::module_::import("numpy");
    std::size_t width = 1;
    bool fixed = true;
    for (std::size_t k = 0; k < rows && fixed; ++k) {
        const std::optional<std::string> t = text(k);
        if (!t) {
            fixed = false;
            break;
        }
        width = std::max(width, CodePoints(*t));
        fixed = width <= kMaxFixedTextWidth;
    }
    if (fixed) {
        py::array array = numpy.attr("zeros")(shape, "dtype"_a = "<U" + std::to_string(width));
        auto* data = static_cast<std::uint32_t*>(array.mutable_data());
        for (std::size_t k = 0; k < rows; ++k)
            WriteUcs4(*text(k), data + k * width);
        return array;
    }
    py::array array = numpy.attr("empty")(shape, "dtype"_a = "object");
    auto** data = static_cast<PyObject**>(array.mutable_data());
    for (std::size_t k = 0; k < rows; ++k) {
        const std::optional<std::string> t = text(k);
        py::object item = t ? py::object(py::str(*t)) : py::object(py::none());
        Py_XDECREF(data[k]);
        data[k] = item.release().ptr();
    }
    return array;
}

}  // namespace tavolin
