#include "textnumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tavolin {

namespace {

constexpr char kBlank = ' ';
constexpr char kOther = '\x01';

// Reads one character of UTF-8 text at `pos`, advancing `pos`, and returns what it means to
// the number reader: a digit, sign, point or exponent marker in ASCII, a blank, or kOther.
char NextSymbol(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        ++pos;
        if (c == ' ' || c == '\t')
            return kBlank;
        return static_cast<char>(c);
    }
    if (pos + 3 <= text.size()) {
        const unsigned char c1 = byte(1);
        const unsigned char c2 = byte(2);
        // U+3000 ideographic space: E3 80 80.
        if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) {
            pos += 3;
            return kBlank;
        }
        // U+FF0B..U+FF19 (full-width + , - . / 0..9): EF BC 8B..99.
        if (c == 0xEF && c1 == 0xBC && c2 >= 0x8B && c2 <= 0x99) {
            pos += 3;
            return static_cast<char>('+' + (c2 - 0x8B));
        }
        // U+FF25 full-width E: EF BC A5.
        if (c == 0xEF && c1 == 0xBC && c2 == 0xA5) {
            pos += 3;
            return 'E';
        }
        // U+FF45 full-width e: EF BD 85.
        if (c == 0xEF && c1 == 0xBD && c2 == 0x85) {
            pos += 3;
            return 'e';
        }
    }
    ++pos;
    return kOther;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TextNumber ReadTextNumber(std::string_view text)
{
    // Collect the symbols of the text without blanks, stopping at the first symbol that no
    // number can contain; the number is then a prefix of what was collected.
    std::string s;
    bool stopped = false;  // at a symbol no number holds
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = NextSymbol(text, pos);
        if (c == kBlank)
            continue;
        if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
            s.push_back(c);
        } else {
            stopped = true;
            break;
        }
    }
    TextNumber out;
    const auto result = [&](double value, std::size_t used) {
        out.value = value;
        if (used == 0)
            out.reading = s.empty() && !stopped ? TextReading::Blank : TextReading::NoNumber;
        else
            out.reading = stopped || used < s.size() ? TextReading::Partly : TextReading::Whole;
        return out;
    };

    std::size_t k = 0;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
        negative = s[k] == '-';
        ++k;
    }

    // Mantissa: the significant digits (leading zeros dropped) and the decimal exponent of
    // the first of them, so that the value is 0.DIGITS * 10^pointExp.
    std::string digits;
    std::int64_t pointExp = 0;
    bool anyDigit = false;
    bool pastPoint = false;
    for (; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '.' && !pastPoint) {
            pastPoint = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        anyDigit = true;
        if (digits.empty() && c == '0') {
            if (pastPoint)
                --pointExp;
            continue;
        }
        digits.push_back(c);
        if (!pastPoint)
            ++pointExp;
    }
    if (!anyDigit)
        return result(0.0, 0);

    // Exponent, only when at least one digit follows the marker and its sign.
    std::int64_t exponent = 0;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        std::size_t m = k + 1;
        bool expNegative = false;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) {
            expNegative = s[m] == '-';
            ++m;
        }
        if (m < s.size() && IsDigit(s[m])) {
            for (; m < s.size() && IsDigit(s[m]); ++m) {
                // Saturate: anything this large overflows or underflows anyway.
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (s[m] - '0');
            }
            if (expNegative)
                exponent = -exponent;
            k = m;
        }
    }
    const std::size_t used = k;

    const double zero = negative ? -0.0 : 0.0;
    if (digits.empty())
        return result(zero, used);
    const std::int64_t decimalExp = pointExp + exponent;
    if (decimalExp > 400)
        return result(negative ? -HUGE_VAL : HUGE_VAL, used);
    if (decimalExp < -400)
        return result(zero, used);

    // Enough digits decide the rounding of any double; a nonzero tail is kept as one sticky
    // digit so that a value just above a halfway point still rounds up.
    constexpr std::size_t kKeep = 800;
    if (digits.size() > kKeep) {
        const bool tail = digits.find_first_not_of('0', kKeep) != std::string::npos;
        digits.resize(kKeep);
        if (tail)
            digits.push_back('1');
    }
    std::string normal = "0." + digits + "e" + std::to_string(decimalExp);
    double value = 0.0;
#if defined(__wasi__) && !defined(__cpp_lib_to_chars)
    // The WebAssembly build's standard library has no from_chars for double. The WASI C
    // library's strtod rounds correctly and reads "." whatever the locale; out of range it
    // gives HUGE_VAL or 0, as below.
    value = std::strtod(normal.c_str(), nullptr);
#else
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        value = decimalExp > 0 ? HUGE_VAL : 0.0;
#endif
    return result(negative ? -value : value, used);
}

double TextToNumber(std::string_view text) { return ReadTextNumber(text).value; }

}  // namespace tavolin
