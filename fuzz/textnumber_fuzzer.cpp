// The text-to-number rule on arbitrary bytes: never NaN, and the same value as an independent
// reading of the rule (blanks dropped, longest number prefix, converted by the C library in
// the "C" locale) while the process runs under a decimal-comma locale.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <locale.h>

#include "fuzzcheck.h"
#include "textnumber.h"

namespace {

using tavolin::Require;

// The text as the rule sees it: full-width digits, signs, point and E as ASCII, the
// ideographic space as a blank, blanks removed; '?' for any other non-ASCII byte.
std::string Symbols(std::string_view text)
{
    std::string s;
    for (std::size_t k = 0; k < text.size();) {
        const std::string_view rest = text.substr(k);
        if (rest.substr(0, 3) == "\xE3\x80\x80") {
            k += 3;
            continue;
        }
        if (rest.size() >= 3 && rest[0] == '\xEF') {
            const auto b1 = static_cast<unsigned char>(rest[1]);
            const auto b2 = static_cast<unsigned char>(rest[2]);
            char ascii = 0;
            if (b1 == 0xBC && b2 >= 0x90 && b2 <= 0x99)
                ascii = static_cast<char>('0' + (b2 - 0x90));
            else if (b1 == 0xBC && b2 == 0x8B)
                ascii = '+';
            else if (b1 == 0xBC && b2 == 0x8D)
                ascii = '-';
            else if (b1 == 0xBC && b2 == 0x8E)
                ascii = '.';
            else if (b1 == 0xBC && b2 == 0xA5)
                ascii = 'E';
            else if (b1 == 0xBD && b2 == 0x85)
                ascii = 'e';
            if (ascii != 0) {
                s.push_back(ascii);
                k += 3;
                continue;
            }
        }
        const char c = text[k++];
        if (c == ' ' || c == '\t')
            continue;
        s.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    }
    return s;
}

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest prefix of `s` of the form [sign] digits [. digits] [E|e [sign] digits] with
// at least one mantissa digit, or "" when there is none.
std::string NumberPrefix(const std::string& s)
{
    std::size_t k = 0;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        ++k;
    std::size_t mantissaDigits = 0;
    while (k < s.size() && Digit(s[k])) {
        ++k;
        ++mantissaDigits;
    }
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && Digit(s[k])) {
            ++k;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return "";
    std::size_t end = k;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        std::size_t m = k + 1;
        if (m < s.size() && (s[m] == '+' || s[m] == '-'))
            ++m;
        if (m < s.size() && Digit(s[m])) {
            while (m < s.size() && Digit(s[m]))
                ++m;
            end = m;
        }
    }
    return s.substr(0, end);
}

std::string Exact(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

locale_t cLocale = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The rule must not follow the process locale; a decimal comma would show at once.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        std::fprintf(stderr, "note: de_DE.UTF-8 is not installed; running in the C locale\n");
    cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double got = tavolin::TextToNumber(text);
    Require(!std::isnan(got), "TextToNumber gave NaN");

    std::string prefix = NumberPrefix(Symbols(text));
    if (prefix.empty())
        prefix = "0";
    const double expected = strtod_l(prefix.c_str(), nullptr, cLocale);
    Require(std::memcmp(&got, &expected, sizeof got) == 0,
            "TextToNumber gave " + Exact(got) + " where the rule reads \"" + prefix.substr(0, 60) + "\" as " +
                Exact(expected));
    return 0;
}
