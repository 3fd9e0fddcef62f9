#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backscatter.h"

using namespace tavolin;

namespace {

struct CheckRow {
    double kV, hvl, side;
    std::string method;
    double b;       // as the file gives it
    double exact;   // only in the exact file
};

std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, ','))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

int TabulatedIndex(double side)
{
    for (std::size_t k = 0; k < kBackscatterFits.size(); ++k)
        if (kBackscatterFits[k].sideCm == side)
            return static_cast<int>(k);
    return -1;
}

}  // namespace

// The coefficients in the code are those of the shared CSV, digit for digit.
TEST(Backscatter, CoefficientsAreThoseOfTheCsv)
{
    const auto rows = ReadCsv(TAVOLIN_TEST_FIXTURES "/bsf-benmakhlouf2013-coefficients.csv");
    ASSERT_EQ(rows.size(), kBackscatterFits.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(std::stod(rows[k][0]), kBackscatterFits[k].sideCm);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::stod(rows[k][1 + 3 * j + i]), kBackscatterFits[k].c[i][j])
                    << "side " << rows[k][0] << " kv" << i << "_hvl" << j;
    }
}

// Every row of the exact check file (40-digit decimal arithmetic), to 1e-9: the tabulated sides
// with the fit alone, 15 and 30 cm with the linear interpolation in the side.
TEST(Backscatter, MatchesExactDecimalValues)
{
    const auto rows = ReadCsv(TAVOLIN_TEST_FIXTURES "/bsf-check-values-exact.csv");
    ASSERT_EQ(rows.size(), 69u);
    int interpolated = 0;
    for (const auto& r : rows) {
        const double kV = std::stod(r[0]), hvl = std::stod(r[1]), side = std::stod(r[2]);
        const double exact = std::stod(r[5]);
        const BackscatterFactor b = ComputeBackscatter(kV, hvl, side);
        EXPECT_NEAR(b.value, exact, 1e-9) << kV << " kV, " << hvl << " mm Al, " << side << " cm: got " << b.value
                                          << ", exact " << exact;
        if (r[3] == "eq8") {
            ASSERT_GE(TabulatedIndex(side), 0);
            EXPECT_NEAR(BackscatterAtTabulatedSide(TabulatedIndex(side), kV, hvl), exact, 1e-9);
        } else {
            ++interpolated;
        }
    }
    EXPECT_EQ(interpolated, 4);
}

// Every row of the shared check file as written (6 decimals): the eq8 and linear rows agree to
// half a unit of the last digit; the spline rows are another method and differ by more.
TEST(Backscatter, MatchesSharedCheckFile)
{
    const auto rows = ReadCsv(TAVOLIN_TEST_FIXTURES "/bsf-check-values.csv");
    ASSERT_EQ(rows.size(), 73u);
    for (const auto& r : rows) {
        const double kV = std::stod(r[0]), hvl = std::stod(r[1]), side = std::stod(r[2]);
        const double listed = std::stod(r[3]);
        const std::string& method = r[4];
        const double b = ComputeBackscatter(kV, hvl, side).value;
        if (method.find("spline") != std::string::npos)
            EXPECT_GT(std::abs(b - listed), 1e-3) << kV << " kV " << side << " cm: " << b << " vs spline " << listed;
        else
            EXPECT_NEAR(b, listed, 5e-7 + 1e-12) << kV << " kV, " << hvl << " mm Al, " << side << " cm";
    }
}

TEST(Backscatter, EquivalentSquareOfARectangle)
{
    EXPECT_NEAR(EquivalentSquareSide(16, 25), 20.0, 1e-12);
    EXPECT_NEAR(EquivalentSquareSide(35, 43), std::sqrt(1505.0), 1e-12);
}

// Warnings: outside 5..35 cm the side is held at the end; outside the covered kV or HVL span the
// polynomial is extrapolated. Inside all of them, no warning.
TEST(Backscatter, WarnsOutsideTheCoveredRanges)
{
    struct Case {
        double kV, hvl, side;
        std::size_t warnings;
        double sideUsed;
        const char* text;
    };
    const Case cases[] = {
        {80, 3.01, 20, 0, 20, ""},
        {80, 3.01, 4, 1, 5, "5 cm の値"},
        {80, 3.01, 43, 1, 35, "35 cm の値"},
        {40, 1.42, 20, 1, 20, "50〜150 kV"},
        {80, 2.5, 20, 1, 20, "2.77〜8.69"},
        {85, 9.2, 20, 1, 20, "2.955〜9.085"},
        {40, 1.42, 40, 2, 35, "35 cm"},
    };
    for (const Case& c : cases) {
        const BackscatterFactor b = ComputeBackscatter(c.kV, c.hvl, c.side);
        ASSERT_EQ(b.warnings.size(), c.warnings) << c.kV << " kV " << c.hvl << " mm " << c.side << " cm";
        EXPECT_EQ(b.sideUsedCm, c.sideUsed);
        if (c.warnings) {
            EXPECT_NE(b.warnings.front().Japanese().find(c.text), std::string::npos) << b.warnings.front();
        }
    }
    // Held at 35 cm: the value is the 35 cm fit's.
    EXPECT_EQ(ComputeBackscatter(80, 3.01, 43).value, BackscatterAtTabulatedSide(4, 80, 3.01));
}
