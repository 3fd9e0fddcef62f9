#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "calcoptions.h"
#include "datafiles.h"
#include "datalocation.h"
#include "exportcommands.h"
#include "outputfile.h"
#include "report.h"
#include "roomcommands.h"
#include "spectrumcsv.h"

namespace {

using namespace tavolin;

std::string SpectrumText(const CalcOptions& options, const OkOutcome& r)
{
    std::string text;
    if (options.spectrumComments)
        text += SpectrumCsvComments(r.Record());
    return text + SpectrumCsv(r.spectrum.spectrum);
}

// Flushes standard output; false after a message with the reason when it could not be written.
bool OutputWritten()
{
    if (std::cout.flush())
        return true;
    const int error = errno;
    std::cerr << "tavolin-calc: "
              << Message(MessageCode::StandardOutputNotWritten, {Arg("reason", std::strerror(error))}).Japanese() << '\n';
    return false;
}

constexpr int kWriteFailed = kWriteFailedStatus;
constexpr int kOutOfMemory = 5;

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
        std::cerr << "tavolin-calc: "
                  << Message(MessageCode::DataFilesFromDifferentPlaces, {Arg("attenuation", found.attenuation.path->string()),
                                                                         Arg("output", found.output.path->string())})
                         .Japanese()
                  << '\n';
    return true;
}

// The program's work; main adds what every path shares: checked output and a clear end when
// memory runs out.
int Run(int argc, char** argv)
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
        std::cerr << "tavolin-calc: " << error->Japanese() << '\n'
                  << Message(MessageCode::UsageHint, {Arg("help", "--help")}).Japanese() << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << CalcUsage();
        return 0;
    }
    if (options.batchFile && options.spectrumFile) {
        std::cerr << "tavolin-calc: "
                  << Message(MessageCode::OptionsExclusive, {Arg("option", "--spectrum"), Arg("other", "--batch")}).Japanese()
                  << '\n';
        return 2;
    }

    FoundDataFiles data;
    if (!LoadTables(options, argv[0], data))
        return 2;

    if (options.batchFile)
        return RunBatchFile(*options.batchFile, options, data, std::cout, std::cerr);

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
    if (r.entrance) {
        for (const Message& w : r.entrance->dose ? r.entrance->dose->warnings : std::vector<Message>{})
            std::cerr << "tavolin-calc: 警告: " << w.Japanese() << '\n';
        if (!r.entrance->dose) {
            std::cerr << "tavolin-calc: " << r.entrance->refusal->Japanese() << '\n';
            return 3;
        }
    }

    if (options.spectrumFile) {
        if (const auto error = WriteOutputFile("--spectrum", *options.spectrumFile, SpectrumText(options, r), data)) {
            std::cerr << "tavolin-calc: " << error->Japanese() << '\n';
            return WriteFailureStatus(*error);
        }
    }
    if (options.exportFormat) {
        if (const auto error = WriteSpectrumExport(*options.exportFormat, *options.exportFile, r, data)) {
            std::cerr << "tavolin-calc: " << error->Japanese() << '\n';
            return WriteFailureStatus(*error);
        }
    }
    std::cout << (options.json ? ReportJson(r, data) + "\n" : ReportText(r));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A reader that has gone away is a failed write like any other: said, and status 4.
    std::signal(SIGPIPE, SIG_IGN);
    // So is a file grown past the size limit of the process (ulimit -f).
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const int status = Run(argc, argv);
        // A failed write of the batch has been said already.
        if (status != kWriteFailed && !OutputWritten())
            return kWriteFailed;
        return status;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "tavolin-calc: " << Message(MessageCode::OutOfMemory).Japanese() << '\n';
        return kOutOfMemory;
    }
}
