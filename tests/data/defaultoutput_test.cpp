#include "commafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavolin {
namespace {

// The fields after the header line, split the way the program's reader takes
// them: every comma or line break ends a field, so an empty line, a trailing
// comma or a final line break would each show up here as an extra empty field.
std::vector<std::string> fieldsAfterHeader(std::string& header)
{
    const std::string text = CommaFile::readAll(std::string(TAVOLIN_DATA_DIR) + "/default-output.op");
    const std::size_t end = text.find('\n');
    if (end == std::string::npos)
        throw std::runtime_error("default-output.op has no line after the header");
    header = text.substr(0, end);
    return CommaFile::split(text.substr(end + 1), ",\n");
}

TEST(DefaultOutputFile, HasAHeaderAnd54NumericFields)
{
    std::string header;
    const auto fields = fieldsAfterHeader(header);
    EXPECT_NE(header.find("C/kg"), std::string::npos) << header;
    EXPECT_NE(header.find("mAs"), std::string::npos) << header;
    EXPECT_EQ(header.find('\r'), std::string::npos);
    ASSERT_EQ(fields.size(), 54u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ASSERT_FALSE(fields[i].empty()) << "field " << i + 1;
        EXPECT_NO_THROW(CommaFile::number(fields[i])) << "field " << i + 1 << ": '" << fields[i] << "'";
    }
}

struct FieldCase {
    std::size_t field; // 1-based, after the header
    double expected;
};

TEST(DefaultOutputFile, HoldsTheTabulatedOutputs)
{
    // Fields 1-12 kV; 13-24 constant potential; 25-26 its filtration (mm Al, mm Cu);
    // 27-38 three-phase; 39-40; 41-52 single-phase; 53-54. Outputs in C/kg per mAs at 1 m.
    const FieldCase cases[] = {
        {1, 40.0},         {7, 100.0},        {12, 150.0},
        {13, 3.2298e-07},  {17, 1.7411e-06},  {24, 5.5750e-06},  {25, 2.5}, {26, 0.0},
        {27, 3.0893e-07},  {31, 1.6903e-06},  {38, 5.4428e-06},  {39, 2.5}, {40, 0.0},
        {41, 1.1694e-07},  {45, 8.1907e-07},  {52, 2.8754e-06},  {53, 2.5}, {54, 0.0},
    };
    std::string header;
    const auto fields = fieldsAfterHeader(header);
    ASSERT_EQ(fields.size(), 54u);
    for (const auto& c : cases) {
        const double value = CommaFile::number(fields.at(c.field - 1));
        EXPECT_NEAR(value, c.expected, 1e-6 * std::abs(c.expected)) << "field " << c.field;
    }
    for (std::size_t kv = 0; kv < 12; ++kv)
        EXPECT_NEAR(CommaFile::number(fields[kv]), 40.0 + 10.0 * static_cast<double>(kv), 1e-9) << "field " << kv + 1;
}

}
}
