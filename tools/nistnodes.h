#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavolin {

// One row of the NIST SRD 126 table: energy in keV, mu/rho and mu_en/rho in cm^2/g.
struct NistNode {
    double energyKeV = 0.0;
    double muOverRho = 0.0;
    double muenOverRho = 0.0;
};

// The NIST node table shipped as tools/nist-srd126-nodes.csv. Lines starting
// with '#' are comments; the first other line is the column header. Within a
// material the rows are in ascending energy; an energy given twice is an
// absorption edge, the first row just below it and the second just above.
class NistNodes {
public:
    static NistNodes load(const std::string& path);

    // Rows of one material ("Al", "Cu", "W", "air_dry", "water_liquid") in file order.
    const std::vector<NistNode>& nodes(const std::string& material) const;

    // Energies (keV) that appear twice for the material, i.e. its absorption edges.
    std::vector<double> edges(const std::string& material) const;

    std::vector<std::string> materials() const;

private:
    std::map<std::string, std::vector<NistNode>> byMaterial_;
};

}
