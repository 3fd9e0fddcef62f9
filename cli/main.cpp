#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "calcoptions.h"
#include "datafiles.h"
#include "datalocation.h"
#include "exportcommands.h"
#include "report.h"
#include "roomcommands.h"
#include "spectrumcsv.h"

namespace {

using namespace tavolin;

bool WriteSpectrum(const std::string& path, const CalcOptions& options, const OkOutcome& r)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    if (options.spectrumComments)
        out << SpectrumCsvComments(r.Record());
    out << SpectrumCsv(r.spectrum.spectrum);
    out.close();
    return static_cast<bool>(out);
}

// Looks each data file up on its own, in --data-dir only when it is given, else along the
// search path, and reads them. Prints the reason and returns false on failure; says on
// standard error when the two files come from different places.
bool LoadTables(const CalcOptions& options, const char* argv0, FoundDataFiles& found)
{
    std::vector<std::filesystem::path> places;
    if (options.dataDir) {
        places.emplace_back(*options.dataDir);
    } else {
        std::error_code ec;
        auto exe = std::filesystem::canonical("/proc/self/exe", ec);
        if (ec)
            exe = std::filesystem::absolute(argv0, ec);
        places = DataSearchPath(exe.parent_path());
    }
    found = FindDataFiles(places);
    if (!found.AllFound()) {
        std::cerr << "tavolin-calc: " << MissingDataFilesMessage(found);
        return false;
    }
    if (found.error) {
        std::cerr << "tavolin-calc: " << found.error->Message() << '\n';
        return false;
    }
    if (found.FromDifferentPlaces())
        std::cerr << "tavolin-calc: 注意: 二つのデータファイルは別の場所から読みました: "
                  << found.attenuation.path->string() << " と " << found.output.path->string() << '\n';
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (IsRoomCommand(args)) {
        return RunRoomCommand(args, std::cout, std::cerr, [&](const std::optional<std::string>& dir, FoundDataFiles& found) {
            CalcOptions options;
            options.dataDir = dir;
            return LoadTables(options, argv[0], found);
        });
    }
    if (IsBeamQualityCommand(args)) {
        return RunBeamQualityCommand(args, std::cout, std::cerr, [&](const std::optional<std::string>& dir, FoundDataFiles& found) {
            CalcOptions options;
            options.dataDir = dir;
            return LoadTables(options, argv[0], found);
        });
    }
    CalcOptions options;
    if (const auto error = ParseCalcOptions(args, options)) {
        std::cerr << "tavolin-calc: " << *error << "\n\"tavolin-calc --help\" で使い方を表示します。\n";
        return 2;
    }
    if (options.help) {
        std::cout << CalcUsage();
        return 0;
    }
    if (options.batchFile && options.spectrumFile) {
        std::cerr << "tavolin-calc: --spectrum は --batch と共には使えません\n";
        return 2;
    }

    FoundDataFiles data;
    if (!LoadTables(options, argv[0], data))
        return 2;

    if (options.batchFile) {
        std::string text;
        if (auto err = ReadWholeFile(*options.batchFile, text)) {
            std::cerr << "tavolin-calc: --batch: \"" << err->file << "\" を読めません: " << err->reason.Japanese() << '\n';
            return 2;
        }
        return RunBatch(text, options, data, std::cout, std::cerr);
    }

    OkInputs in = options.inputs;
    const bool measuredAccepted = in.AcceptMeasured();
    const OkOutcome r = ComputeOk(in, data.files);
    for (const Message& w : r.warnings)
        std::cerr << "tavolin-calc: 警告: " << w.Japanese() << '\n';
    if (in.measured && !measuredAccepted)
        std::cerr << "tavolin-calc: "
                  << Message(MessageCode::MeasuredNotPositive, {QuotedArg("text", *in.measured)}).Japanese() << '\n';
    if (!r.Computed())
        return 3;

    if (options.spectrumFile && !WriteSpectrum(*options.spectrumFile, options, r)) {
        std::cerr << "tavolin-calc: スペクトルのファイル \"" << *options.spectrumFile << "\" を書けません。\n";
        return 2;
    }
    if (options.exportFormat) {
        if (const std::string error = WriteSpectrumExport(*options.exportFormat, *options.exportFile, r, data);
            !error.empty()) {
            std::cerr << "tavolin-calc: " << error << "\n";
            return 2;
        }
    }
    std::cout << (options.json ? ReportJson(r, data) + "\n" : ReportText(r));
    return 0;
}
