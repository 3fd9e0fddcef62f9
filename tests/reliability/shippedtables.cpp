/*
 * Parses the two data files into a cached result and copies the tables from it into the caller's
 * model on each call. Any failure leaves the model untouched.
 */
#include "shippedtables.h"

#include <filesystem>
#include <string>

#include "datafiles.h"
#include "datalocation.h"

namespace tavolin {

namespace {

struct Shipped {
    AttenuationTables mu;
    OutputTables output;
    std::optional<DataFileError> error;
};

Shipped ParseShipped()
{
    Shipped s;
    const std::filesystem::path dir(TAVOLIN_DATA_DIR);
    std::string text;
    const auto attenuation = dir / kAttenuationFileName;
    s.error = ReadWholeFile(attenuation, text);
    if (!s.error)
        s.error = ParseAttenuationFile(text, attenuation.string(), s.mu);
    // Both files share the buffer `text`, so the first must be parsed before the second is read.
    // The first error skips the remaining steps and is the one kept.
    const auto output = dir / kOutputFileName;
    if (!s.error)
        s.error = ReadWholeFile(output, text);
    if (!s.error)
        s.error = ParseOutputFile(text, output.string(), s.output);
    return s;
}

} // namespace

std::optional<DataFileError> LoadShippedTables(Module1& m)
{
    // A failure is cached too: later calls return the same error without trying the files again.
    static const Shipped shipped = ParseShipped();
    if (shipped.error)
        return shipped.error;
    m.MuW = shipped.mu.MuW;
    m.MuAl = shipped.mu.MuAl;
    m.MuCu = shipped.mu.MuCu;
    m.MuSpare = shipped.mu.MuSpare;
    m.MuEnAir = shipped.mu.MuEnAir;
    m.MuEnWater = shipped.mu.MuEnWater;
    m.OutputTable = shipped.output.OutputTable;
    m.RefAl = shipped.output.RefAl;
    m.RefCu = shipped.output.RefCu;
    return std::nullopt;
}

} // namespace tavolin
