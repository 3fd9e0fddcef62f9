/*
 * Tests the interpolant against the NIST node table in two ways: rebuilt without one node it has
 * to predict that node, and built from the full table it has to reproduce the nodes. Both tests
 * load the table from TAVOLIN_NIST_NODES and pair a material's nodes with the MuenModel of the
 * same material. The first uses nearAnEdge to pass over nodes close to an absorption edge and
 * prints the worst error; the second covers air only.
 */
#include "mueninterpolant.h"
#include "muenmodel.h"
#include "nistnodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace tavolin {
namespace {

struct CompoundCase {
    const char* material;
    std::function<MuenModel()> model;
};

bool nearAnEdge(double energyKeV, const std::vector<double>& edges)
{
    for (double edge : edges) {
        if (std::abs(energyKeV - edge) < 1.0)
            return true;
    }
    return false;
}

// Rebuilt without one interior node, the interpolant must still predict that
// node: this is what it does between nodes, where no NIST figure checks it.
TEST(MuenInterpolant, PredictsEachLeftOutNode)
{
    const CompoundCase cases[] = {
        {"air_dry", [] { return MuenModel::dryAir(); }},
        {"water_liquid", [] { return MuenModel::water(); }},
    };
    const auto table = NistNodes::load(TAVOLIN_NIST_NODES);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        const auto& nodes = table.nodes(c.material);
        const auto edges = table.edges(c.material);
        int checked = 0;
        double worst = 0.0;
        double worstEnergy = 0.0;
        // The first and last node stay in, so the energy asked for lies between remaining nodes.
        // Writing i + 1 < size also keeps an empty list from wrapping the unsigned arithmetic.
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
            const NistNode& left = nodes[i];
            if (left.energyKeV < 3.0 || nearAnEdge(left.energyKeV, edges))
                continue;
            // A fresh copy each time, so exactly one node is missing from each rebuilt
            // interpolant.
            std::vector<NistNode> rest = nodes;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            const MuenInterpolant interpolant(rest, c.model());
            const double predicted = interpolant.value(left.energyKeV);
            const double error = predicted / left.muenOverRho - 1.0;
            EXPECT_LE(std::abs(error), 0.015)
                << left.energyKeV << " keV: predicted " << predicted << ", NIST " << left.muenOverRho;
            // The sign is kept in worst for the printout; checked == 0 records the first node's
            // energy even when its error is zero.
            if (checked == 0 || std::abs(error) > std::abs(worst)) {
                worst = error;
                worstEnergy = left.energyKeV;
            }
            ++checked;
        }
        // Without a minimum count the test would pass if the filters above skipped everything.
        EXPECT_GE(checked, 12);
        std::cout << c.material << ": " << checked << " nodes left out, worst error " << 100.0 * worst << " % at "
                  << worstEnergy << " keV\n";
    }
}

// With all nodes in, the interpolant passes through every node, including
// both rows of the Ar K edge in air (taken just below and just above it).
TEST(MuenInterpolant, PassesThroughTheNodes)
{
    const auto table = NistNodes::load(TAVOLIN_NIST_NODES);
    const MuenInterpolant air(table.nodes("air_dry"), MuenModel::dryAir());
    for (const auto& node : table.nodes("air_dry")) {
        // At exactly the edge energy value() throws, as asserted below, so both rows listed there
        // are tested from either side instead.
        if (node.energyKeV == 3.2029)
            continue;
        EXPECT_NEAR(air.value(node.energyKeV), node.muenOverRho, 1e-9 * node.muenOverRho) << node.energyKeV << " keV";
    }
    EXPECT_NEAR(air.value(3.2029 - 1e-7), 133.0, 1e-3);
    EXPECT_NEAR(air.value(3.2029 + 1e-7), 146.0, 1e-3);
    EXPECT_THROW(air.value(3.2029), std::domain_error);
}

}
}
