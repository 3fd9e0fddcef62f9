// The tube-output-file loader on arbitrary file contents, through LoadDataFiles (module1files.h):
// either a complete table with finite values and strictly ascending voltages reaching
// 150 kV, or a clear error naming the file and the place, with every Module1 variable left as
// it was. The attenuation file beside it is a valid one of zeros (300 records of seven 0s), so
// that a failure after a successful attenuation load shows if it leaks those zeros.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "datalocation.h"
#include "errorcheck.h"
#include "fuzzcheck.h"
#include "fuzzedload.h"
#include "module1.h"
#include "module1snapshot.h"
#include "shippedtables.h"
#include "textwindow.h"

namespace {

using namespace tavolin;
namespace fs = std::filesystem;

fs::path dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = FuzzDirectory("output");
    std::ofstream(dir / kAttenuationFileName, std::ios::binary | std::ios::trunc) << [] {
        std::string zeros;
        for (int i = 0; i < 300; ++i)
            zeros += "0,0,0,0,0,0,0\n";
        return zeros;
    }();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = (dir / kOutputFileName).string();
    TextWindow window;
    Module1 m(window);
    if (!LoadFuzzedFile(m, dir, text, path, 54, 2))
        return 0;
    for (int c = 1; c <= 4; ++c) {
        Require(m.OutputTable[c][0] == 0, "row 0 of the output table is not 0");
        for (int k = 1; k <= 12; ++k)
            Require(std::isfinite(m.OutputTable[c][k]), "a loaded output value is not finite");
    }
    Require(m.OutputTable[0] == (std::array<double, 13>{}), "column 0 of the output table is not 0");
    for (int k = 2; k <= 12; ++k)
        Require(m.OutputTable[1][k] > m.OutputTable[1][k - 1], "the loaded voltages are not ascending");
    Require(m.OutputTable[1][12] >= 150, "the loaded voltages stop below 150 kV");
    Require(m.RefAl[0] == 0 && m.RefCu[0] == 0, "slot 0 of the reference filtrations is not 0");
    for (int k = 1; k <= 3; ++k)
        Require(std::isfinite(m.RefAl[k]) && std::isfinite(m.RefCu[k]),
                "a reference filtration is not finite");
    return 0;
}
