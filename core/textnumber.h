#pragma once

#include <string_view>

namespace tavolin {

// The number a text box holds, read the way users type it: leading blanks skipped, blanks
// inside the number skipped ("1 5" is 15), then the longest prefix of the form
// [sign] digits [. digits] [E|e [sign] digits], where the mantissa needs one digit before or
// after the point and an exponent marker without digits is not part of it. Trailing
// characters are ignored; a text without such a prefix is 0. The decimal separator is "."
// whatever the locale. Full-width digits, signs, point and E (as a Japanese input method
// types them) count as their ASCII forms, and the ideographic space as a blank.
// Overflowing exponents give +-infinity; the result is never NaN.
double TextToNumber(std::string_view text);

// How much of a text the rule above reads.
enum class TextReading {
    Whole,     // a number, with nothing after it but blanks
    Partly,    // a number followed by characters the rule does not read ("1,000", "8.76 mGy")
    NoNumber,  // characters, but no number at their start ("abc", "+", "e5")
    Blank,     // nothing but blanks
};

// The number of a text as TextToNumber reads it, and how much of the text that took.
struct TextNumber {
    double value = 0;
    TextReading reading = TextReading::Blank;
};
TextNumber ReadTextNumber(std::string_view text);

}  // namespace tavolin
