#include <string>

#include <gtest/gtest.h>

#include "resultformat.h"

namespace {

struct Case {
    double value;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.expected; }

class FormatCases : public ::testing::TestWithParam<Case> {};

TEST_P(FormatCases, Formats)
{
    EXPECT_EQ(tavolin::FormatResult(GetParam().value), GetParam().expected)
        << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Results, FormatCases,
    ::testing::Values(
        Case{0.000258, "2.58E-04"}, Case{123456789, "1.23E+08"}, Case{-0.000258, "-2.58E-04"},
        Case{0.0, "0.00E+00"}, Case{-0.0, "0.00E+00"}, Case{1, "1.00E+00"}, Case{2.5, "2.50E+00"},
        // exact binary ties round away from zero (printf's "%.2E" would give 1.12E+00)
        Case{1.125, "1.13E+00"}, Case{-1.125, "-1.13E+00"}, Case{1.375, "1.38E+00"},
        Case{99950, "1.00E+05"}, Case{0.125, "1.25E-01"},
        // values that only look like ties are decided by their exact binary value
        Case{2.675, "2.67E+00"}, Case{1.135, "1.14E+00"}, Case{9.995, "9.99E+00"},
        // carries into the next power of ten
        Case{9.9951e-5, "1.00E-04"}, Case{9.996, "1.00E+01"}, Case{-9.9999, "-1.00E+01"},
        Case{999.5, "1.00E+03"},
        // exponents of three digits, and the smallest doubles
        Case{1e100, "1.00E+100"}, Case{1.5e-300, "1.50E-300"}, Case{-2.345e200, "-2.34E+200"},
        Case{1.7976931348623157e308, "1.80E+308"}, Case{5e-324, "4.94E-324"},
        Case{1e-10, "1.00E-10"}, Case{8.764e-3, "8.76E-03"}));

TEST(FormatShortest, RoundTrips)
{
    for (const double v : {0.000258, 0.1, 1.0 / 3.0, 1e300, -2.5e-300}) {
        const std::string s = tavolin::FormatShortest(v);
        EXPECT_EQ(std::stod(s), v) << s;
    }
    EXPECT_EQ(tavolin::FormatShortest(0.000258), "0.000258");
}

}  // namespace
