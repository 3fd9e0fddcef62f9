#include "spectrumcsv.h"

#include "resultformat.h"

namespace tavolin {

std::string SpectrumCsv(const Grid& spectrum)
{
    std::string csv = "energy_keV,relative_fluence\n";
    for (int i = 1; i <= kBinCount; ++i)
        csv += FormatShortest(BinEnergy(i)) + ',' + FormatShortest(spectrum[i]) + '\n';
    return csv;
}

}  // namespace tavolin
