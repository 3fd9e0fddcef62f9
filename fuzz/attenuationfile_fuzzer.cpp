// The attenuation-file loader on arbitrary file contents, through LoadDataFiles (module1files.h)
// with the shipped tube output file beside it: either six complete, finite tables or a clear
// error naming the file and the place, with every Module1 variable left as it was.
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
    dir = FuzzDirectory("attenuation");
    fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / kOutputFileName, dir / kOutputFileName,
                  fs::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = (dir / kAttenuationFileName).string();
    TextWindow window;
    Module1 m(window);
    if (!LoadFuzzedFile(m, dir, text, path, 2100, 1))
        return 0;
    for (const Grid* g : {&m.MuW, &m.MuAl, &m.MuCu, &m.MuSpare, &m.MuEnAir, &m.MuEnWater}) {
        Require((*g)[0] == 0, "slot 0 of a coefficient table is not 0");
        for (double v : *g)
            Require(std::isfinite(v), "a loaded coefficient is not finite");
    }
    return 0;
}
