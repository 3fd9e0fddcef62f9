/*
 * Compares the shipped Mus2018.dat with the NIST node file, reading both through CommaFile alone
 * instead of going through the table generator. One test fixes the layout and energy grid of the
 * 300 records; the other looks up the record for each usable node and compares one column per
 * material. That lookup turns an energy into a row index, so it relies on the grid the first test
 * checks.
 */
#include "commafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace tavolin {
namespace {

struct Node {
    double energyKeV;
    double muOverRho;
    double muenOverRho;
};

// Groups the node lines by material, keeping file order within each; edgesOf depends on that
// order. The first line that is neither empty nor a comment is taken as the header and dropped,
// and a later line without exactly four fields throws.
std::map<std::string, std::vector<Node>> loadNodes()
{
    std::map<std::string, std::vector<Node>> byMaterial;
    bool headerSeen = false;
    for (const auto& line : CommaFile::lines(CommaFile::readAll(TAVOLIN_NIST_NODES))) {
        if (line.empty() || line.front() == '#')
            continue;
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        const auto f = CommaFile::split(line);
        if (f.size() != 4)
            throw std::runtime_error("bad node line: " + line);
        byMaterial[f[0]].push_back({CommaFile::number(f[1]), CommaFile::number(f[2]), CommaFile::number(f[3])});
    }
    return byMaterial;
}

// An energy listed twice for a material is one of its absorption edges.
std::vector<double> edgesOf(const std::vector<Node>& nodes)
{
    std::vector<double> edges;
    // Only neighbours are compared, so the two rows of an edge must be adjacent. Starting at 1
    // makes an empty or one-node list give no edges.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i].energyKeV == nodes[i - 1].energyKeV)
            edges.push_back(nodes[i].energyKeV);
    }
    return edges;
}

// Mus2018.dat as 300 rows of 7 numbers, checking the layout on the way.
std::vector<std::vector<double>> loadShippedTable()
{
    const auto lines = CommaFile::lines(CommaFile::readAll(std::string(TAVOLIN_DATA_DIR) + "/Mus2018.dat"));
    std::vector<std::vector<double>> rows;
    for (const auto& line : lines) {
        // A row keeps as many fields as its line has; the counts of 300 and 7 are asserted by the
        // tests.
        std::vector<double> row;
        for (const auto& field : CommaFile::split(line))
            row.push_back(CommaFile::number(field));
        rows.push_back(row);
    }
    return rows;
}

TEST(ShippedAttenuationTable, Has300RecordsOnTheHalfKeVGrid)
{
    const auto rows = loadShippedTable();
    ASSERT_EQ(rows.size(), 300u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 7u) << "record " << i + 1;
        // Index 0 is 0.5 keV and index 299 is 150 keV.
        EXPECT_NEAR(rows[i][0], 0.5 * static_cast<double>(i + 1), 1e-9) << "record " << i + 1;
        EXPECT_EQ(rows[i][4], 0.0) << "spare column, record " << i + 1;
        for (int column : {1, 2, 3, 5, 6})
            EXPECT_GT(rows[i][column], 0.0) << "record " << i + 1 << " column " << column + 1;
    }
}

struct MaterialCase {
    const char* material;
    int column;            // 0-based field in Mus2018.dat
    double densityGPerCm3; // > 0: the column is mu (1/cm) = mu/rho * density; 0: it is mu_en/rho
    double tolerance;      // relative
    // An exact count, so a node lost or gained in the table or through the filters fails the test
    // instead of quietly changing its coverage.
    std::size_t expectedNodes;
};

// Every NIST node on the 0.5 keV grid from 3 keV to 150 keV, except those
// within 1 keV of an edge of the same material (where a few eV of edge
// position change the value by far more than the tolerance).
TEST(ShippedAttenuationTable, AgreesWithNistNodesOnTheGrid)
{
    const MaterialCase cases[] = {
        {"W", 1, 19.30, 0.002, 13},
        {"Al", 2, 2.699, 0.002, 15},
        {"Cu", 3, 8.960, 0.002, 14},
        {"air_dry", 5, 0.0, 0.005, 13},
        {"water_liquid", 6, 0.0, 0.005, 15},
    };
    const auto nodes = loadNodes();
    const auto rows = loadShippedTable();
    ASSERT_EQ(rows.size(), 300u);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        // Stops here with a test failure for a missing material, where at() below would throw.
        ASSERT_TRUE(nodes.count(c.material));
        const auto& table = nodes.at(c.material);
        const auto edges = edgesOf(table);
        std::size_t checked = 0;
        double worst = 0.0;
        double worstEnergy = 0.0;
        for (const auto& node : table) {
            // On the grid this is a whole number: 10 keV gives 20 and is used, 3.2029 keV gives
            // 6.4058 and is skipped. The tolerance of 1e-9 allows for rounding in the division.
            const double bin = node.energyKeV / 0.5;
            if (node.energyKeV < 3.0 || node.energyKeV > 150.0 || std::abs(bin - std::round(bin)) > 1e-9)
                continue;
            bool nearEdge = false;
            for (double edge : edges)
                nearEdge = nearEdge || std::abs(node.energyKeV - edge) < 1.0;
            if (nearEdge)
                continue;

            // Bin 20 (10 keV) is index 19, because the grid starts at 0.5 keV and not at 0. The
            // limits of 3 and 150 keV keep the index between 5 and 299.
            const auto& row = rows.at(static_cast<std::size_t>(std::lround(bin)) - 1);
            const double shipped = row.at(static_cast<std::size_t>(c.column));
            // For tungsten, a mu/rho of 2 would be expected in the file as 2 * 19.30 = 38.6 per
            // cm; the air and water columns are compared without a density.
            const double expected =
                c.densityGPerCm3 > 0.0 ? node.muOverRho * c.densityGPerCm3 : node.muenOverRho;
            const double deviation = shipped / expected - 1.0;
            EXPECT_LE(std::abs(deviation), c.tolerance)
                << node.energyKeV << " keV: shipped " << shipped << ", NIST " << expected;
            // Compared by size but stored with its sign, so the printout tells whether the file
            // lies above or below NIST.
            if (checked == 0 || std::abs(deviation) > std::abs(worst)) {
                worst = deviation;
                worstEnergy = node.energyKeV;
            }
            ++checked;
        }
        EXPECT_EQ(checked, c.expectedNodes);
        std::cout << c.material << ": " << checked << " nodes, worst deviation " << 100.0 * worst << " % at "
                  << worstEnergy << " keV\n";
    }
}

}
}
