#pragma once

#include "nistnodes.h"

#include <ostream>
#include <vector>

namespace tavolin {

// One line of Mus2018.dat. Linear attenuation coefficients in 1/cm, mass
// energy-absorption coefficients in cm^2/g, energy in keV.
struct AttenuationRecord {
    double energyKeV = 0.0;
    double muTungsten = 0.0;
    double muAluminium = 0.0;
    double muCopper = 0.0;
    double spare = 0.0;
    double muenOverRhoAir = 0.0;
    double muenOverRhoWater = 0.0;
};

// The 300 records of Mus2018.dat on the 0.5 keV grid (bin i at 0.5 i keV,
// i = 1..300). W, Al and Cu come from xraylib's CS_Total times the density;
// air and water from the NIST mu_en/rho nodes through MuenInterpolant.
class AttenuationTable {
public:
    static constexpr int binCount = 300;
    static constexpr double binWidthKeV = 0.5;

    // Densities in g/cm^3 that turn mu/rho into the linear coefficients.
    static constexpr double tungstenDensity = 19.30;
    static constexpr double aluminiumDensity = 2.699;
    static constexpr double copperDensity = 8.960;

    static AttenuationTable build(const NistNodes& nodes);

    const std::vector<AttenuationRecord>& records() const { return records_; }

    // Writes the records as "E,muW,muAl,muCu,spare,muen_air,muen_water",
    // one per line, 7 significant digits, no header.
    void write(std::ostream& out) const;

private:
    std::vector<AttenuationRecord> records_;
};

}
