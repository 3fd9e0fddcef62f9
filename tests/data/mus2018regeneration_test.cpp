#include "attenuationtable.h"
#include "commafile.h"
#include "nistnodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavolin {
namespace {

// The committed data/Mus2018.dat must be what the generator writes now, so a
// change to the generator or the node table cannot leave a stale file behind.
TEST(Mus2018Regeneration, ShippedFileMatchesTheGenerator)
{
    const auto table = AttenuationTable::build(NistNodes::load(TAVOLIN_NIST_NODES));
    const auto lines = CommaFile::lines(CommaFile::readAll(std::string(TAVOLIN_DATA_DIR) + "/Mus2018.dat"));
    ASSERT_EQ(lines.size(), table.records().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = CommaFile::split(lines[i]);
        ASSERT_EQ(fields.size(), 7u) << "record " << i + 1;
        const auto& r = table.records()[i];
        const double generated[] = {r.energyKeV, r.muTungsten, r.muAluminium, r.muCopper,
                                    r.spare, r.muenOverRhoAir, r.muenOverRhoWater};
        for (std::size_t k = 0; k < 7; ++k) {
            // The file carries 7 significant digits: at most 5e-7 relative rounding.
            const double shipped = CommaFile::number(fields[k]);
            EXPECT_NEAR(shipped, generated[k], 1e-6 * std::abs(generated[k]))
                << "record " << i + 1 << " field " << k + 1;
        }
    }
}

}
}
