#pragma once

#include "muenmodel.h"
#include "nistnodes.h"

#include <vector>

namespace tavolin {

// mu_en/rho (cm^2/g) between tabulated NIST nodes: the smooth physical model
// times a correction NIST/model that is interpolated linearly in ln E between
// neighbouring nodes. At every node the result equals the NIST value; between
// nodes it follows the model's shape, which is much closer to the truth than
// log-log interpolation across the Compton-dominated 30-150 keV range.
//
// At an edge (an energy given twice) the model is taken as its one-sided limit
// on the same side as the row. Below the first node and above the last the
// correction is held constant (used only for the 0.5 keV bin).
class MuenInterpolant {
public:
    MuenInterpolant(std::vector<NistNode> nodes, MuenModel model);

    double value(double energyKeV) const;

    // NIST/model at node i, for inspection and tests.
    double correctionAt(std::size_t i) const { return ratio_.at(i); }

private:
    // Model value at energyKeV inside the segment [nodes_[j], nodes_[j+1]].
    double modelInSegment(double energyKeV, std::size_t j) const;
    bool isBelowEdgeRow(std::size_t i) const;
    bool isAboveEdgeRow(std::size_t i) const;

    std::vector<NistNode> nodes_;
    MuenModel model_;
    std::vector<double> ratio_;
};

}
