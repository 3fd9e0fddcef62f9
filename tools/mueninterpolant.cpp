/*
 * Scales the model curve so that it passes through the tabulated values. The constructor checks
 * the nodes and stores one ratio per row in ratio_, parallel to nodes_; value() finds the segment,
 * interpolates the ratio and multiplies it by modelInSegment(). Near an edge both steps must take
 * the model on the same side, or the model would not cancel out at the node.
 */
#include "mueninterpolant.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace tavolin {

namespace {

// Within this distance (keV) of a tabulated edge the model is replaced by its
// one-sided limit, so that a few-eV disagreement between NIST's and xraylib's
// edge energies cannot put a point on the wrong side of the jump.
constexpr double edgeNeighbourhoodKeV = 0.030;

}

MuenInterpolant::MuenInterpolant(std::vector<NistNode> nodes, MuenModel model)
    : nodes_(std::move(nodes)), model_(std::move(model))
{
    if (nodes_.size() < 2)
        throw std::invalid_argument("MuenInterpolant: need at least two nodes");
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const NistNode& node = nodes_[i];
        if (node.energyKeV <= 0.0 || node.muenOverRho <= 0.0)
            throw std::invalid_argument("MuenInterpolant: non-positive node");
        // Equal energies pass on purpose: two rows at one energy are how an edge is given.
        if (i > 0 && node.energyKeV < nodes_[i - 1].energyKeV)
            throw std::invalid_argument("MuenInterpolant: energies must ascend");
        double modelValue = 0.0;
        if (isBelowEdgeRow(i))
            modelValue = model_.limit(node.energyKeV, MuenModel::Side::Below);
        else if (isAboveEdgeRow(i))
            modelValue = model_.limit(node.energyKeV, MuenModel::Side::Above);
        else
            modelValue = model_.value(node.energyKeV);
        ratio_.push_back(node.muenOverRho / modelValue);
    }
}

bool MuenInterpolant::isBelowEdgeRow(std::size_t i) const
{
    // The comparison is exact, so two energies that differ in the last digit form an ordinary,
    // very short segment instead of an edge.
    return i + 1 < nodes_.size() && nodes_[i + 1].energyKeV == nodes_[i].energyKeV;
}

bool MuenInterpolant::isAboveEdgeRow(std::size_t i) const
{
    return i > 0 && nodes_[i - 1].energyKeV == nodes_[i].energyKeV;
}

double MuenInterpolant::modelInSegment(double energyKeV, std::size_t j) const
{
    // A segment can start at one edge and end at another; j is its lower node, so the edge at its
    // start is tested first.
    if (isAboveEdgeRow(j) && energyKeV - nodes_[j].energyKeV < edgeNeighbourhoodKeV)
        return model_.limit(energyKeV, MuenModel::Side::Above);
    if (isBelowEdgeRow(j + 1) && nodes_[j + 1].energyKeV - energyKeV < edgeNeighbourhoodKeV)
        return model_.limit(energyKeV, MuenModel::Side::Below);
    return model_.value(energyKeV);
}

double MuenInterpolant::value(double energyKeV) const
{
    // Written as a negation so that NaN is refused too.
    if (!(energyKeV > 0.0))
        throw std::domain_error("MuenInterpolant: energy must be positive");
    const std::size_t last = nodes_.size() - 1;
    if (energyKeV < nodes_.front().energyKeV)
        return ratio_.front() * model_.value(energyKeV);
    if (energyKeV > nodes_[last].energyKeV)
        return ratio_[last] * model_.value(energyKeV);

    // This has to come before the segment search, which would accept the energy as the end of the
    // segment below the edge.
    for (std::size_t i = 0; i < last; ++i) {
        if (isBelowEdgeRow(i) && energyKeV == nodes_[i].energyKeV)
            throw std::domain_error("MuenInterpolant: " + std::to_string(energyKeV)
                                    + " keV is exactly at an absorption edge");
    }
    for (std::size_t j = 0; j < last; ++j) {
        const double e0 = nodes_[j].energyKeV;
        const double e1 = nodes_[j + 1].energyKeV;
        // The empty segment between two edge rows is skipped because log(e1 / e0) would be 0 in
        // the division below.
        if (e1 == e0 || energyKeV < e0 || energyKeV > e1)
            continue;
        // For example, 20 keV between nodes at 10 and 40 keV gives t = ln 2 / ln 4 = 0.5, so
        // ratios of 1.00 and 1.02 yield 1.01.
        const double t = std::log(energyKeV / e0) / std::log(e1 / e0);
        const double ratio = ratio_[j] + t * (ratio_[j + 1] - ratio_[j]);
        return ratio * modelInSegment(energyKeV, j);
    }
    throw std::logic_error("MuenInterpolant: no segment for " + std::to_string(energyKeV) + " keV");
}

}
