/*
 * Builds the table of attenuation data per energy bin and writes it as comma-separated text. The
 * metal coefficients come from xraylib, the air and water values from interpolants over the given
 * nodes. An exception from any bin ends the build, so no partial table is returned.
 */
#include "attenuationtable.h"

#include "mueninterpolant.h"
#include "muenmodel.h"
#include "xraylibcall.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tavolin {

namespace {

constexpr int tungstenZ = 74;
constexpr int aluminiumZ = 13;
constexpr int copperZ = 29;

// xraylib's tabulated cross-sections jump within a few eV of its edge
// energies; a bin centre closer than this (keV) to an edge would be on an
// undefined side of the jump.
constexpr double edgeGuardKeV = 0.005;

double linearCoefficient(int z, double density, double energyKeV)
{
    // Shells for which xraylib gives no edge energy are skipped. With an edge at 20.003 keV a bin
    // at 20.000 throws; with one at 20.006 it passes.
    for (int shell = K_SHELL; shell <= N7_SHELL; ++shell) {
        double edge = 0.0;
        if (xraylibTry(edge, EdgeEnergy, z, shell) && std::abs(edge - energyKeV) < edgeGuardKeV)
            throw std::domain_error("bin at " + std::to_string(energyKeV) + " keV is at the edge "
                                    + std::to_string(edge) + " keV of Z=" + std::to_string(z));
    }
    return xraylibCall("CS_Total", CS_Total, z, energyKeV) * density;
}

}

AttenuationTable AttenuationTable::build(const NistNodes& nodes)
{
    const MuenInterpolant air(nodes.nodes("air_dry"), MuenModel::dryAir());
    const MuenInterpolant water(nodes.nodes("water_liquid"), MuenModel::water());

    AttenuationTable table;
    // Bins start at 1, so energy 0 is never looked up. Multiplying by the index avoids the
    // rounding error that repeated addition would build up.
    for (int i = 1; i <= binCount; ++i) {
        AttenuationRecord r;
        r.energyKeV = binWidthKeV * i;
        r.muTungsten = linearCoefficient(tungstenZ, tungstenDensity, r.energyKeV);
        r.muAluminium = linearCoefficient(aluminiumZ, aluminiumDensity, r.energyKeV);
        r.muCopper = linearCoefficient(copperZ, copperDensity, r.energyKeV);
        r.spare = 0.0;
        r.muenOverRhoAir = air.value(r.energyKeV);
        r.muenOverRhoWater = water.value(r.energyKeV);
        table.records_.push_back(r);
    }
    return table;
}

void AttenuationTable::write(std::ostream& out) const
{
    char line[256];
    for (const auto& r : records_) {
        // The energy keeps one decimal, so the bin width must not need more.
        std::snprintf(line, sizeof line, "%.1f,%.7g,%.7g,%.7g,%.7g,%.7g,%.7g\n", r.energyKeV, r.muTungsten,
                      r.muAluminium, r.muCopper, r.spare, r.muenOverRhoAir, r.muenOverRhoWater);
        out << line;
    }
}

}
