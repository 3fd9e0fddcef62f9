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
#include "report.h"
#include "roomcommands.h"
#include "spectrumcsv.h"

namespace {

using namespace tavolin;

// Whether `path` names one of the data files in use (the same file, by device and inode).
bool IsDataFileInUse(const std::string& path, const FoundDataFiles& data)
{
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return false;
    for (const DataFileLocation* f : {&data.attenuation, &data.output}) {
        struct stat used {};
        if (f->path && ::stat(f->path->c_str(), &used) == 0 && used.st_dev == target.st_dev &&
            used.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// Writes `text` to `path` through a temporary file beside it and a rename, so that a failed
// write (a full disk, say) leaves whatever was there before and never a part of the new file.
// Nothing on success, else the system's reason.
std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string(std::strerror(errno));
    // The permissions a file created in the ordinary way would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    int error = 0;
    while (done < text.size() && error == 0) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            error = errno;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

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
    std::cerr << "tavolin-calc: 標準出力に書けません（" << std::strerror(error) << "）。出力は完全ではありません。\n";
    return false;
}

constexpr int kWriteFailed = 4;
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
        std::cerr << "tavolin-calc: 注意: 二つのデータファイルは別の場所から読みました: "
                  << found.attenuation.path->string() << " と " << found.output.path->string() << '\n';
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
        for (const std::string& w : r.entrance->dose ? r.entrance->dose->warnings : std::vector<std::string>{})
            std::cerr << "tavolin-calc: 警告: " << w << '\n';
        if (!r.entrance->dose) {
            std::cerr << "tavolin-calc: " << r.entrance->refusal << '\n';
            return 3;
        }
    }

    if (options.spectrumFile) {
        if (IsDataFileInUse(*options.spectrumFile, data)) {
            std::cerr << "tavolin-calc: --spectrum: " << QuotedForMessage(*options.spectrumFile, 200)
                      << " は使用中のデータファイルです。別のファイル名を指定してください。\n";
            return 2;
        }
        if (const auto error = WriteFileWhole(*options.spectrumFile, SpectrumText(options, r))) {
            std::cerr << "tavolin-calc: スペクトルのファイル " << QuotedForMessage(*options.spectrumFile, 200)
                      << " を書けません（" << *error << "）。\n";
            return kWriteFailed;
        }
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

}  // namespace

int main(int argc, char** argv)
{
    // A reader that has gone away is a failed write like any other: said, and status 4.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const int status = Run(argc, argv);
        // A failed write of the batch has been said already.
        if (status != kWriteFailed && !OutputWritten())
            return kWriteFailed;
        return status;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "tavolin-calc: メモリが足りないため中止しました。出力は完全ではありません。\n";
        return kOutOfMemory;
    }
}
