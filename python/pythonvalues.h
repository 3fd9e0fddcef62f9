#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <pybind11/pybind11.h>

#include "calculation.h"
#include "figuretable.h"

namespace tavolin {

// How the module reads the Python values of its arguments. Each raises ValueError (a
// pybind11::value_error) with the argument's name for a value the window could not be given,
// and TypeError for a value of the wrong type.

// The UTF-8 text of a str; ValueError naming `key` for a str that has none (a lone surrogate).
std::string Utf8Text(pybind11::handle str, std::string_view key);

// A box text: a str as it is, a number (int, float, numpy number) as the shortest text that
// reads back as the same double. NaN, infinities and bools are refused: the window cannot be
// typed one, and 1.0 for True would hide a mistake.
std::string BoxText(pybind11::handle value, std::string_view key);

// The text of a finite double as BoxText gives it; the message BoxText raises for one that is
// not finite, naming `key`, when it is not.
std::optional<std::string> NumberText(double value, std::string_view key, std::string& error);

// The rectifier: "constant", "12-pulse", "single-phase", or 1, 2, 3 (as int, as a float that is
// a whole number, as a numpy number, or as text).
int Rectifier(pybind11::handle value);

// The unit of a measured value: "C/kg", "R" or "Gy" (air kerma).
MeasuredUnit Unit(pybind11::handle value);

// Whether a measured value stands for "no measured value": None, NaN (pandas' missing value,
// numpy's too) and pandas.NA.
bool IsMissing(pybind11::handle value);

// The measured value at 1 m as a box text, or nothing for a missing value (IsMissing). A value
// that is not a positive number is refused; the window would fall back to the output table
// without a word.
std::optional<std::string> Measured(pybind11::handle value, MeasuredUnit unit);

// The message Measured raises for a text that is not a positive number in `unit`; empty when
// it is one.
std::string MeasuredTextError(const std::string& text, MeasuredUnit unit, const std::string& shown);

// A figure's value as Python gives it: an int for a whole number, a float else, None for a
// figure the result lacks.
pybind11::object FigureObject(const FigureField& field, const std::optional<double>& value);

// The Python classes the module raises and tests against, looked up or created once by the
// module's initialisation and kept for the life of the process.
struct ModuleClasses {
    pybind11::handle dataFileError;  // tavolin.DataFileError
    pybind11::handle refused;        // tavolin.Refused
    pybind11::handle numpyBool, numpyNumber, numpyInteger, numpyFloating, numpyComplex;
};
ModuleClasses& Classes();

}  // namespace tavolin
