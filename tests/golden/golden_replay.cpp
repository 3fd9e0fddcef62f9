// Replays a table of cases against the calculation as built, and writes down everything it
// does: the calls it makes on the window, every variable of Module1 after each step, and the
// output of the command line. With --check the record is compared with a committed one and
// the first case that differs is shown.
//
//   golden_replay module DATA_DIR CASES [--out FILE] [--check GOLDEN]
//   golden_replay cli TAVOLIN_CALC DATA_DIR CLI_CASES BATCH_CSV [--out FILE] [--check GOLDEN]
//
// A case file has one command a line, its fields separated by tabs (so a field may be empty
// or hold blanks); lines starting with '#' are comments. Module cases:
//   case ID                          a fresh window and Module1, data loaded, ExposureSource 2
//   boxes KV INHERENT AL CU ANGLE MAS   the six boxes, Text1..Text6
//   box N TEXT                       box TextN
//   rectifier N | source N           RectifierType | ExposureSource
//   measured C/kg|R|Gy TEXT          AcceptMeasuredExposure
//   ok | spectrum | table            ComputeQuantities | ComputeSpectrum | ExposureFromOutputTable
// Command-line cases: ID ARG... (each run gets --data-dir=DATA_DIR first); the batch file is run
// once with --batch --json.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emissionkernel.h"
#include "module1.h"
#include "module1files.h"
#include "module1dump.h"
#include "recordcompare.h"
#include "recordingwindow.h"

extern char** environ;

namespace {

using namespace tavolin;

bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "golden_replay: cannot read " << path << '\n';
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::string Hex64(std::uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

void DumpState(const Module1& m, const RecordingWindow& w, std::ostream& out)
{
    DumpModule1Variables(m, out);
    out << "boxes";
    for (int b = 0; b < 6; ++b)
        out << " [" << RecordingWindow::Escaped(w.Text(static_cast<TextBox>(b))) << ']';
    out << '\n';
}

bool ParseUnit(const std::string& s, MeasuredUnit& unit)
{
    if (s == "C/kg")
        unit = MeasuredUnit::CoulombPerKg;
    else if (s == "R")
        unit = MeasuredUnit::Roentgen;
    else if (s == "Gy")
        unit = MeasuredUnit::GrayAirKerma;
    else
        return false;
    return true;
}

// One case of the module replay: the calculation state and the window it talks to.
struct ModuleCase {
    RecordingWindow window;
    Module1 m{window};
};

bool RecordModule(const std::string& dataDir, const std::string& casesPath, std::ostream& out)
{
    std::vector<std::string> lines;
    if (!ReadLines(casesPath, lines))
        return false;
    std::unique_ptr<ModuleCase> c;
    int lineNo = 0;
    for (const std::string& line : lines) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = TabFields(line);
        const auto bad = [&](const char* why) {
            std::cerr << casesPath << ':' << lineNo << ": " << why << '\n';
            return false;
        };
        if (f[0] == "case") {
            if (f.size() != 2)
                return bad("case takes an id");
            c = std::make_unique<ModuleCase>();
            if (auto err = LoadDataFiles(c->m, dataDir))
                return bad(("data files: " + err->Message()).c_str());
            c->m.ExposureSource = 2;
            c->window.TakeLog();
            out << "case " << f[1] << '\n';
            continue;
        }
        if (!c)
            return bad("command before the first case");
        bool result = false;
        if (f[0] == "boxes") {
            if (f.size() != 7)
                return bad("boxes takes six texts");
            for (int b = 0; b < 6; ++b)
                c->window.SetText(static_cast<TextBox>(b), f[b + 1]);
            c->window.TakeLog();
            continue;
        } else if (f[0] == "box") {
            if (f.size() != 3 || f[1].size() != 1 || f[1][0] < '1' || f[1][0] > '6')
                return bad("box takes a number 1..6 and a text");
            c->window.SetText(static_cast<TextBox>(f[1][0] - '1'), f[2]);
            c->window.TakeLog();
            continue;
        } else if (f[0] == "rectifier" && f.size() == 2) {
            c->m.RectifierType = std::stoi(f[1]);
            continue;
        } else if (f[0] == "source" && f.size() == 2) {
            c->m.ExposureSource = std::stoi(f[1]);
            continue;
        } else if (f[0] == "measured") {
            MeasuredUnit unit{};
            if (f.size() != 3 || !ParseUnit(f[1], unit))
                return bad("measured takes a unit and a text");
            result = c->m.AcceptMeasuredExposure(f[2], unit);
        } else if (f[0] == "ok" && f.size() == 1) {
            result = c->m.ComputeQuantities();
        } else if (f[0] == "spectrum" && f.size() == 1) {
            result = c->m.ComputeSpectrum();
        } else if (f[0] == "table" && f.size() == 1) {
            c->m.ExposureFromOutputTable();
            result = true;
        } else {
            return bad("unknown command");
        }
        out << "step " << f[0] << (f[0] == "table" ? "" : result ? " true" : " false") << '\n';
        for (const std::string& call : c->window.TakeLog())
            out << "  " << call << '\n';
        DumpState(c->m, c->window, out);
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Runs a program with stdin from /dev/null; returns its exit status (or 128 + signal).
int Run(const std::vector<std::string>& argv, std::string& out, std::string& err)
{
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = "golden_replay_" + std::to_string(getpid());
    const auto outPath = dir / (tag + ".out"), errPath = dir / (tag + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::cerr << "golden_replay: cannot start " << argv[0] << ": " << std::strerror(rc) << '\n';
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ReadFile(outPath, out);
    ReadFile(errPath, err);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::uint64_t TextHash(std::string_view text)
{
    return RecordingWindow::HashBytes(text.data(), text.size());
}

// The spectrum array of a JSON report as the FNV-1a hash of its text and its number of
// values: the rest of the report stays as it was written.
std::string ShortenedJson(const std::string& line)
{
    const std::string key = "\"spectrum\":[";
    const auto b = line.find(key);
    if (b == std::string::npos)
        return line;
    const auto start = b + key.size();
    const auto end = line.find(']', start);
    if (end == std::string::npos)
        return line;
    const std::string values = line.substr(start, end - start);
    const std::uint64_t h = TextHash(values);
    const auto count = values.empty() ? 0 : std::count(values.begin(), values.end(), ',') + 1;
    return line.substr(0, start) + "fnv1a:" + Hex64(h) + " values:" + std::to_string(count) + line.substr(end);
}

// The output with what depends on the machine and the release put in words: the directory the
// data files were read from, and the program's version.
std::string Portable(std::string text, const std::string& dataDir)
{
    std::error_code ec;
    const std::string canonical = std::filesystem::canonical(dataDir, ec).string();
    for (const std::string& dir : {canonical, dataDir}) {
        if (dir.empty())
            continue;
        for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<data>");
    }
    const std::string key = "\"version\":\"";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        const auto end = text.find('"', at + key.size());
        if (end != std::string::npos)
            text.replace(at + key.size(), end - at - key.size(), "<version>");
    }
    return text;
}

// With `hashed`, each line of standard output is kept as its number and hash only: the batch
// repeats the grid's cases, and in full its record would be larger than all the rest.
void WriteRun(int status, const std::string& out, const std::string& err, bool hashed, std::ostream& record)
{
    record << "exit " << status << '\n';
    const auto lines = [&](const char* name, const std::string& text) {
        std::istringstream s(text);
        std::string line;
        for (int n = 1; std::getline(s, line); ++n) {
            if (hashed && name == std::string("stdout"))
                record << name << ' ' << n << " fnv1a:" << Hex64(TextHash(line)) << '\n';
            else
                record << name << ' ' << RecordingWindow::Escaped(ShortenedJson(line)) << '\n';
        }
        if (!text.empty() && text.back() != '\n')
            record << name << "-no-final-newline\n";
    };
    lines("stdout", out);
    lines("stderr", err);
}

bool RecordCli(const std::string& calc, const std::string& dataDir, const std::string& casesPath,
               const std::string& batchPath, std::ostream& record)
{
    std::vector<std::string> lines;
    if (!ReadLines(casesPath, lines))
        return false;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        auto f = TabFields(line);
        std::vector<std::string> argv{calc, "--data-dir=" + dataDir};
        argv.insert(argv.end(), f.begin() + 1, f.end());
        std::string out, err;
        const int status = Run(argv, out, err);
        if (status < 0)
            return false;
        record << "case " << f[0] << '\n';
        WriteRun(status, Portable(out, dataDir), Portable(err, dataDir), false, record);
    }
    std::string out, err;
    const int status = Run({calc, "--data-dir=" + dataDir, "--batch=" + batchPath, "--json"}, out, err);
    if (status < 0)
        return false;
    record << "case batch-json\n";
    WriteRun(status, Portable(out, dataDir), Portable(err, dataDir), true, record);
    return true;
}

struct Block {
    std::string id;
    std::vector<std::string> lines;
};

std::vector<Block> Blocks(const std::string& text)
{
    std::vector<Block> blocks;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) {
        if (line.rfind("case ", 0) == 0 || blocks.empty())
            blocks.push_back({line.rfind("case ", 0) == 0 ? line.substr(5) : "", {}});
        blocks.back().lines.push_back(line);
    }
    return blocks;
}

void PrintBlock(const char* title, const Block& b)
{
    constexpr std::size_t kMost = 80;
    std::cout << "  " << title << ":\n";
    for (std::size_t k = 0; k < b.lines.size() && k < kMost; ++k)
        std::cout << "    " << b.lines[k] << '\n';
    if (b.lines.size() > kMost)
        std::cout << "    ... " << b.lines.size() - kMost << " more lines\n";
}

// The emission kernel runs with x86-64-v3 (AVX2, FMA) or baseline code, and the two round
// differently in the last bits: a record holds the results of one of them.
std::string CpuLine() { return std::string("cpu ") + EmissionKernelTarget(); }

// Compares the record with the committed one: 0 when they match (recordcompare.h says how
// closely), 1 when they differ.
int Check(const std::string& goldenPath, const std::string& now)
{
    std::string golden;
    if (!ReadFile(goldenPath, golden)) {
        std::cout << "golden_replay: cannot read the record " << goldenPath << '\n';
        return 1;
    }
    const std::string recordedCpu = golden.substr(0, golden.find('\n'));
    const std::string recordedKernel = recordedCpu.rfind("cpu ", 0) == 0 ? recordedCpu.substr(4) : recordedCpu;
    const RecordComparison comparison = ComparisonFor(recordedKernel);
    std::cout << "golden_replay: " << DescribeComparison(comparison, recordedKernel) << '\n';
    const auto matches = [comparison](const Block& a, const Block& b) {
        if (a.id != b.id || a.lines.size() != b.lines.size())
            return false;
        for (std::size_t k = 0; k < a.lines.size(); ++k)
            if (!LinesMatch(a.lines[k], b.lines[k], comparison))
                return false;
        return true;
    };
    const auto g = Blocks(golden), n = Blocks(now);
    // The first block is the processor line, before the first case.
    const auto cases = [](const std::vector<Block>& b) { return b.empty() ? 0 : b.size() - 1; };
    std::size_t differing = 0;
    bool shown = false;
    // A close comparison passes over the processor line, the first block.
    for (std::size_t k = 0; k < std::max(g.size(), n.size()); ++k) {
        if (k < g.size() && k < n.size() && ((k == 0 && comparison == RecordComparison::Close) || matches(g[k], n[k])))
            continue;
        ++differing;
        if (shown)
            continue;
        shown = true;
        if (k >= g.size() || k >= n.size()) {
            std::cout << "the record has " << cases(g) << " cases, this build " << cases(n) << '\n';
            continue;
        }
        std::cout << "first differing case: \"" << g[k].id << "\" (case " << k << " of " << cases(g) << ")\n";
        std::size_t line = 0;
        while (line < g[k].lines.size() && line < n[k].lines.size() &&
               LinesMatch(g[k].lines[line], n[k].lines[line], comparison))
            ++line;
        std::cout << "  line " << line + 1 << " of the case:\n"
                  << "    recorded:   " << (line < g[k].lines.size() ? g[k].lines[line] : "(none)") << '\n'
                  << "    this build: " << (line < n[k].lines.size() ? n[k].lines[line] : "(none)") << '\n';
        PrintBlock("recorded", g[k]);
        PrintBlock("this build", n[k]);
    }
    if (differing == 0 && (golden == now || comparison == RecordComparison::Close)) {
        std::cout << "golden_replay: " << cases(n) << " cases, all "
                  << (comparison == RecordComparison::Exact ? "identical to " : "close to ") << goldenPath << '\n';
        return 0;
    }
    std::cout << "golden_replay: " << differing << " of " << cases(g) << " recorded cases differ from "
              << goldenPath << '\n';
    return 1;
}

int Usage()
{
    std::cerr << "usage: golden_replay module DATA_DIR CASES [--out FILE] [--check GOLDEN]\n"
                 "       golden_replay cli TAVOLIN_CALC DATA_DIR CLI_CASES BATCH_CSV [--out FILE] [--check GOLDEN]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string outPath, checkPath;
    std::vector<std::string> positional;
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--out" && k + 1 < args.size())
            outPath = args[++k];
        else if (args[k] == "--check" && k + 1 < args.size())
            checkPath = args[++k];
        else
            positional.push_back(args[k]);
    }
    std::ostringstream record;
    record << CpuLine() << '\n';
    bool ok = false;
    if (positional.size() == 3 && positional[0] == "module")
        ok = RecordModule(positional[1], positional[2], record);
    else if (positional.size() == 5 && positional[0] == "cli")
        ok = RecordCli(positional[1], positional[2], positional[3], positional[4], record);
    else
        return Usage();
    if (!ok)
        return 2;
    if (!outPath.empty()) {
        std::ofstream out(outPath, std::ios::binary);
        out << record.str();
        if (!out.flush()) {
            std::cerr << "golden_replay: cannot write " << outPath << '\n';
            return 2;
        }
    }
    if (checkPath.empty()) {
        if (outPath.empty())
            std::cout << record.str();
        return 0;
    }
    return Check(checkPath, record.str());
}
