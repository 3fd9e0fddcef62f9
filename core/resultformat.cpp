#include "resultformat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavolin {

std::string FormatResult(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    if (value == 0.0)
        return "0.00E+00";

    // Every double has an exact decimal expansion of at most 767 significant digits, so with
    // 780 digits after the first the text below is the exact value, and the rounding can be
    // decided from the fourth digit alone: 5 or more is at or above the halfway point.
    std::array<char, 820> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, 780);
    const std::string_view exact(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    // exact = "d.ddddd...e[+-]xx"
    const std::size_t ePos = exact.find('e');
    int exponent = std::atoi(std::string(exact.substr(ePos + 1)).c_str());
    int d0 = exact[0] - '0';
    int d1 = exact[2] - '0';
    int d2 = exact[3] - '0';
    if (exact[4] >= '5') {
        if (++d2 == 10) {
            d2 = 0;
            if (++d1 == 10) {
                d1 = 0;
                if (++d0 == 10) {
                    d0 = 1;
                    ++exponent;
                }
            }
        }
    }

    std::string out;
    if (value < 0)
        out.push_back('-');
    out.push_back(static_cast<char>('0' + d0));
    out.push_back('.');
    out.push_back(static_cast<char>('0' + d1));
    out.push_back(static_cast<char>('0' + d2));
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
        out.push_back('0');
    out += std::to_string(magnitude);
    return out;
}

std::string FormatShortest(double value)
{
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

}  // namespace tavolin
