#pragma once

#include <string>

namespace tavolin {

// The result format "0.00E+00": one digit, ".", two decimals, "E", the exponent's sign and
// at least two exponent digits, with a leading "-" for negative values. The exact binary
// value is rounded to three significant digits, ties away from zero. 0 and -0 give
// "0.00E+00".
std::string FormatResult(double value);

// The shortest decimal text that reads back as the same double ("0.000258", "1e+300").
std::string FormatShortest(double value);

}  // namespace tavolin
