/*
 * Pins down how typed text becomes a number: blanks are skipped, the longest leading part that
 * forms a number counts, and text without one gives 0. One parameterized test runs through a table
 * of texts, while a separate test switches the process's locale and puts it back.
 */
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "textnumber.h"

namespace {

using tavolin::TextToNumber;

struct Case {
    std::string text;
    double expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// The cut at 40 bytes keeps the 401-digit case readable.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text.substr(0, 40) << '"'; }

class TextToNumberCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextToNumberCases, ReadsAsTyped)
{
    const Case& c = GetParam();
    const double got = TextToNumber(c.text);
    // Infinity needs an exact comparison: a relative tolerance would itself be infinite, and
    // infinity minus infinity is NaN.
    if (std::isinf(c.expected)) {
        EXPECT_EQ(got, c.expected) << "text \"" << c.text << "\"";
    } else {
        // An expected 0 makes the tolerance 0, so those cases must match exactly.
        EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-15)
            << "text \"" << c.text << "\" gave " << got << ", expected " << c.expected;
        EXPECT_FALSE(std::isnan(got));
    }
}

const double kInf = std::numeric_limits<double>::infinity();

// Mantissa and exponent must be combined before rounding: 399 zeros after the point and then 1e400
// is 10^-400 x 10^400 = 1, though the first factor alone underflows and the second overflows. A
// tab is skipped as a blank but a line feed ends the reading, hence "\n5" gives 0. The last text
// is a UTF-8 sequence cut short.
INSTANTIATE_TEST_SUITE_P(
    Readings, TextToNumberCases,
    ::testing::Values(
        // plain numbers, signs, exponents
        Case{"100", 100}, Case{"2.5", 2.5}, Case{"+7", 7}, Case{"-3", -3}, Case{"1.5e3", 1500},
        Case{"2.58E-04", 0.000258}, Case{"25.8e-5", 0.000258}, Case{"0.000258", 0.000258},
        Case{"1E+2", 100},
        // blanks before and inside the number
        Case{"  12", 12}, Case{"\t12", 12}, Case{"1 5", 15}, Case{"- 3", -3}, Case{"1\t2", 12},
        Case{"1 . 5", 1.5}, Case{"1 e 2", 100}, Case{"12  ", 12},
        // the mantissa needs one digit, before or after the point
        Case{".5", 0.5}, Case{"-.5", -0.5}, Case{"5.", 5}, Case{".", 0}, Case{"-", 0},
        Case{"+.", 0},
        // an exponent marker without digits is not part of the number
        Case{"1e", 1}, Case{"1e+", 1}, Case{"1E-", 1}, Case{"e5", 0}, Case{"1e5e5", 1e5},
        // trailing characters, junk, empty
        Case{"12abc", 12}, Case{"1,5", 1}, Case{"1.2.3", 1.2}, Case{"abc", 0}, Case{"", 0},
        Case{"--5", 0}, Case{"+-5", 0}, Case{"0x10", 0}, Case{"\n5", 0}, Case{"mm 5", 0},
        // exponent and mantissa extremes
        Case{"1e999", kInf}, Case{"-1e999", -kInf}, Case{"1e99999999999999999999", kInf},
        Case{"1e-999", 0}, Case{"1" + std::string(400, '0'), kInf},
        Case{"0." + std::string(399, '0') + "1e400", 1}, Case{"1.7976931348623157e308", 1.7976931348623157e308},
        Case{"4.9406564584124654e-324", 4.9406564584124654e-324},
        Case{"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        // full-width forms typed by a Japanese input method, and the ideographic space
        Case{"０．５", 0.5}, Case{"１２", 12}, Case{"　１２", 12}, Case{"１　５", 15},
        Case{"－３", -3}, Case{"＋３", 3}, Case{"１Ｅ２", 100}, Case{"１ｅ－２", 0.01},
        Case{"2.5ｍｍ", 2.5}, Case{"，5", 0}, Case{"\xEF\xBC", 0}));

TEST(TextToNumber, IgnoresTheDecimalCommaOfTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so skipping needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed (the set-up script makes de_DE.UTF-8)";
    const double point = TextToNumber("2.5");
    const double comma = TextToNumber("2,5");
    // The locale is process-wide, so it is restored before the expectations.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(point, 2.5);
    EXPECT_EQ(comma, 2.0);
}

}  // namespace
