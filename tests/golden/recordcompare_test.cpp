/*
 * Feeds pairs of record lines to LinesMatch in both comparison modes and checks the verdict. A row
 * carries its expected answer for Close only; the answer for Exact is worked out by comparing the
 * two strings. The table holds pairs that must pass and pairs that must be caught, since a
 * comparison that is too loose shows up only in the latter.
 */
#include "recordcompare.h"

#include <gtest/gtest.h>

namespace tavolin {
namespace {

struct LineCase {
    const char* what;
    const char* recorded;
    const char* now;
    bool close;  // expected under RecordComparison::Close
};

// Lines as the records hold them, each with a change that a close comparison must let through
// (last-bit differences, digests of grids) or must catch (anything else).
constexpr LineCase kLines[] = {
    {"same line", "result Label17 1.08E+06", "result Label17 1.08E+06", true},
    {"hexadecimal double, last bits", "plot 0x1.be1f4d89a24b1p-5 cdc6b9b57c16b97e",
     "plot 0x1.be1f4d89a24a6p-5 9e5f1cec9c47eacb", true},
    {"hexadecimal double, 7e-11 apart", "scalars SpectrumPeak=0x1.be1f4d89a24b1p-5",
     "scalars SpectrumPeak=0x1.be1f4d8ea24b1p-5", false},
    {"decimal in JSON, last digits", R"({"water_dose":1.4941856715159992e-06,"fluence":1081629.751342582})",
     R"({"water_dose":1.494185671515999e-06,"fluence":1081629.751342582})", true},
    {"decimal in JSON, third digit", R"({"water_dose":1.4941856715159992e-06})", R"({"water_dose":1.4951856715159992e-06})",
     false},
    {"a label's text", "result Label17 1.08E+06", "result Label17 1.09E+06", false},
    {"which label", "result Label17 1.08E+06", "result Label18 1.08E+06", false},
    {"a warning's text", "warning 最小管電圧は 30 kV です", "warning 最大管電圧は 30 kV です", false},
    {"a box's number", "boxes [30] [2.5] [0] [0] [12] [1]", "boxes [30] [2.5] [0] [0] [13] [1]", false},
    {"digest and length of a text", "csv table fnv1a:dced4d59fbe32b5d bytes:5683",
     "csv table fnv1a:83bc41da0ae2f3d6 bytes:5681", true},
    {"count of values beside a digest", "[fnv1a:9a80a340957c84cc values:301]", "[fnv1a:b79a3a00af4df2eb values:300]",
     false},
    {"a number more", "scalars A=0x1p+0", "scalars A=0x1p+0 B=0x1p+0", false},
    {"sign", "ExposureAt1m=0x1.72bdd7fd5a9cp-25", "ExposureAt1m=-0x1.72bdd7fd5a9cp-25", false},
};

TEST(RecordComparison, CloseLetsLastBitsAndDigestsThroughAndNothingElse)
{
    for (const LineCase& c : kLines) {
        // In the row with last-bit changes the mantissas differ by 0x4b1 - 0x4a6 = 11 units of
        // 2^-52, about 1.4e-15 of the value, so Close accepts them; 1.494 against 1.495 is about
        // 7e-4 apart and is refused.
        EXPECT_EQ(LinesMatch(c.recorded, c.now, RecordComparison::Close), c.close)
            << c.what << "\n  recorded: " << c.recorded << "\n  now:      " << c.now;
        // The std::string on one side makes this compare characters; two const char* would compare
        // addresses.
        EXPECT_EQ(LinesMatch(c.recorded, c.now, RecordComparison::Exact), std::string(c.recorded) == c.now) << c.what;
    }
}

}  // namespace
}  // namespace tavolin
