#pragma once

#include <array>
#include <string>

#include "module1.h"

namespace tavolin {

// A copy of every variable of a Module1, to show that a failed load or a refused computation
// changed nothing. Values are compared bit for bit, so -0 differs from 0 and a NaN equals itself.
class Module1Snapshot {
public:
    explicit Module1Snapshot(const Module1& m);

    // The names of the variables whose values differ, separated by blanks; "" when none do.
    std::string Differences(const Module1Snapshot& other) const;

private:
    std::array<Grid, 11> grids_;
    std::array<std::array<double, 13>, 5> outputTable_;
    std::array<double, 4> refAl_, refCu_;
    int rectifierType_, exposureSource_;
    std::array<double, 8> scalars_;
};

} // namespace tavolin
