// tavolin-calc with what users get wrong and what the system does to it: slips in the inputs,
// bad data files, failed writes and reads, a file larger than the memory it may use.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calcoptions.h"
#include "commandrun.h"
#include "jsonvalue.h"
#include "strictcsv.h"

namespace {

using namespace tavolin;
namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("tavolin-hardening-" + std::to_string(::getpid())))
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    fs::path operator/(const std::string& name) const { return dir_ / name; }
    fs::path Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

private:
    fs::path dir_;
};

// Runs tavolin-calc with `args` through the shell, its standard output sent as `redirect` says
// (empty: captured).
CalcRun Calc(const Scratch& s, const std::vector<std::string>& args, const std::string& redirect = "",
         const std::string& before = "")
{
    std::string cmd = before + Quote(TAVOLIN_CALC) + " --data-dir " + Quote(TAVOLIN_DATA_DIR);
    for (const std::string& a : args)
        cmd += " " + Quote(a);
    const fs::path out = s / "out", err = s / "err";
    cmd += (redirect.empty() ? " >" + Quote(out.string()) : " " + redirect) + " 2>" + Quote(err.string());
    const int raw = std::system(("sh -c " + Quote(cmd)).c_str());
    CalcRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = redirect.empty() ? Slurp(out) : "";
    r.err = Slurp(err);
    return r;
}

// The address sanitizer reserves terabytes of address space, so no limit can be put on it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

JsonValue ReadOne(const std::string& out)
{
    JsonValue v;
    const auto error = ReadJson(out.substr(0, out.find('\n')), v);
    EXPECT_FALSE(error) << *error << "\n" << out.substr(0, 400);
    return v;
}

std::vector<std::string> Codes(const JsonValue& o, const char* key)
{
    std::vector<std::string> codes;
    const JsonValue* list = o.Find(key);
    if (list && list->kind == JsonValue::Kind::Array)
        for (const JsonValue& m : list->items)
            codes.push_back(m.Find("code") ? m.Find("code")->text : "?");
    return codes;
}

// A slip, and what the program must say: every warning's code in order, the refusal's code
// (empty: computed) and a part of the Japanese text of the last message.
struct Slip {
    std::vector<std::string> args;
    std::vector<std::string> codes;
    std::string refusal;
    std::string text;
};

TEST(Slips, EachGivesItsMessage)
{
    const Scratch s;
    const std::vector<Slip> slips{
        {{"--mas", "1,000"}, {"text_partly_read"}, "", "管電流・時間 積の入力 \"1,000\" は 1 と読みました"},
        {{"--measured", "8.76 mGy", "--unit", "Gy"}, {"text_partly_read"}, "", "実測線量の入力 \"8.76 mGy\" は 8.76 と読みました"},
        {{"--measured", "2.58×10^-4"}, {"text_partly_read"}, "", "\"2.58×10^-4\" は 2.58 と読みました"},
        {{"--al", "1,5"}, {"text_partly_read"}, "", "アルミ付加フィルタの入力 \"1,5\" は 1 と読みました"},
        {{"--kv", "１００"}, {}, "", ""},
        {{"--kv", "1 00"}, {}, "", ""},
        {{"--mas", ""}, {"text_not_a_number"}, "", "管電流・時間 積の入力 \"\" は数値ではありません。0 として計算します"},
        {{"--al", "-3"}, {"negative_filter"}, "negative_filter", "アルミ付加フィルタの厚さ -3 mm は負の値"},
        {{"--cu", "-0.1"}, {"negative_filter"}, "negative_filter", "銅付加フィルタの厚さ -0.1 mm は負の値"},
        {{"--angle", "-12"}, {"angle_out_of_range"}, "angle_out_of_range", "ターゲット角度 -12° では計算できません"},
        {{"--angle", "100"}, {"angle_out_of_range"}, "angle_out_of_range", "0° より大きく 90° 以下"},
        {{"--angle", "0"}, {"angle_out_of_range"}, "angle_out_of_range", "ターゲット角度 0° では"},
        {{"--angle", "90"}, {}, "", ""},
        {{"--kv", "200", "--angle", "abc"}, {"kv_above_maximum", "text_not_a_number", "angle_out_of_range"},
         "angle_out_of_range", "ターゲット角度 0° では"},
        {{"--mas", "1e308"}, {"results_out_of_range"}, "results_out_of_range", "管電流・時間積（mAs）"},
    };
    for (const Slip& c : slips) {
        std::string where;
        for (const std::string& a : c.args)
            where += a + " ";
        SCOPED_TRACE(where);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const CalcRun r = Calc(s, args);
        if (!c.refusal.empty()) {
            // A refused single run prints the messages on standard error only; the batch's
            // JSON gives them with their codes.
            EXPECT_EQ(r.status, 3) << r.err;
            EXPECT_TRUE(Has(r.err, c.text)) << r.err;
            std::string header, row;
            for (std::size_t k = 0; k + 1 < c.args.size(); k += 2) {
                header += (header.empty() ? "" : ",") + c.args[k].substr(2);
                row += (row.empty() ? "\"" : ",\"") + c.args[k + 1] + "\"";
            }
            const fs::path csv = s.Write("slip.csv", header + "\n" + row + "\n");
            const CalcRun b = Calc(s, {"--batch", csv.string(), "--json"});
            EXPECT_EQ(b.status, 3) << b.err;
            const JsonValue o = ReadOne(b.out);
            EXPECT_EQ(Codes(o, "warnings"), c.codes);
            ASSERT_TRUE(o.Find("error") && o.Find("error")->Find("code"));
            EXPECT_EQ(o.Find("error")->Find("code")->text, c.refusal);
            EXPECT_FALSE(o.Find("error")->Find("en")->text.empty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        const JsonValue o = ReadOne(r.out);
        EXPECT_EQ(Codes(o, "warnings"), c.codes);
        if (!c.text.empty()) {
            EXPECT_TRUE(Has(r.err, c.text)) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(Slips, APartlyReadBoxIsUsedAsTheNumberItSays)
{
    const Scratch s;
    // "1,000" mAs is 1 mAs, said; the figures are those of 1 mAs, not of 1000.
    const JsonValue typed = ReadOne(Calc(s, {"--mas", "1,000", "--json"}).out);
    const JsonValue one = ReadOne(Calc(s, {"--mas", "1", "--json"}).out);
    ASSERT_TRUE(typed.Find("exposure") && one.Find("exposure"));
    EXPECT_EQ(typed.Find("exposure")->text, one.Find("exposure")->text);
    const JsonValue* args = typed.Find("warnings")->items[0].Find("args");
    EXPECT_EQ(args->Find("box")->text, "mas");
    EXPECT_EQ(args->Find("text")->text, "1,000");
    EXPECT_EQ(args->Find("number")->text, "1");
    EXPECT_EQ(typed.Find("warnings")->items[0].Find("en")->text,
              "current-time product: \"1,000\" was read as 1 (what follows the number is not read)");
}

// A copy of the shipped data files with the attenuation file's column `column` (2..7) of
// every record replaced by `value`.
fs::path DataWithColumn(const Scratch& s, int column, const std::string& value)
{
    const fs::path dir = s / "data";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / "default-output.op", dir / "default-output.op",
                  fs::copy_options::overwrite_existing);
    std::istringstream in(Slurp(fs::path(TAVOLIN_DATA_DIR) / "Mus2018.dat"));
    std::string out, line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ls(line);
        for (std::string x; std::getline(ls, x, ',');)
            f.push_back(x);
        f[static_cast<std::size_t>(column - 1)] = value;
        for (std::size_t k = 0; k < f.size(); ++k)
            out += (k ? "," : "") + f[k];
        out += "\n";
    }
    std::ofstream(dir / "Mus2018.dat", std::ios::binary) << out;
    return dir;
}

TEST(DataFileBlame, ANonFiniteResultCausedByTheAttenuationDataNamesTheFile)
{
    const Scratch s;
    struct Case {
        int column;
        std::string value;
        std::string code;
    };
    // A negative aluminium coefficient makes the filter add photons past double range; a tiny air
    // coefficient makes the fluence per exposure infinite. Neither is the user's mAs.
    for (const Case& c : {Case{3, "-1e6", "spectrum_not_finite"}, Case{6, "1e-300", "results_not_finite_attenuation"}}) {
        SCOPED_TRACE(c.code);
        const fs::path dir = DataWithColumn(s, c.column, c.value);
        const std::string csv = s.Write("one.csv", "kv\n80\n").string();
        const CalcRun r = Calc(s, {"--data-dir", dir.string(), "--batch", csv, "--json"});
        EXPECT_EQ(r.status, 3) << r.err;
        const JsonValue o = ReadOne(r.out);
        ASSERT_TRUE(o.Find("error") && o.Find("error")->Find("code")) << r.out;
        EXPECT_EQ(o.Find("error")->Find("code")->text, c.code);
        EXPECT_TRUE(Has(o.Find("error")->Find("ja")->text, "Mus2018.dat")) << o.Find("error")->Find("ja")->text;
        EXPECT_FALSE(Has(o.Find("error")->Find("ja")->text, "mAs"));
    }
}

TEST(BadDataFiles, TheCommandLineRefusesAMiscountedTable)
{
    const Scratch s;
    const fs::path dir = s / "data";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / "Mus2018.dat", dir / "Mus2018.dat");
    fs::copy_file(fs::path(TAVOLIN_BADFILES_DIR) / "thirteen-voltages.op", dir / "default-output.op");
    const CalcRun r = Calc(s, {"--data-dir", dir.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    for (const char* part : {"default-output.op", "2 行目", "第 13 項目", "行が記録の途中で終わっています"})
        EXPECT_TRUE(Has(r.err, part)) << part << " missing in " << r.err;
}

// Failed writes of standard output: each is said with the reason, and the status is 4.
TEST(Writes, AFailedWriteIsSaidAndGivesStatusFour)
{
    const Scratch s;
    std::string rows = "kv\n";
    for (int k = 0; k < 3000; ++k)
        rows += std::to_string(40 + k % 100) + "\n";
    const std::string batch = s.Write("rows.csv", rows).string();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string redirect;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"full disk", {}, "> /dev/full", "No space left on device"},
        {"closed output", {}, ">&-", "Bad file descriptor"},
        {"full disk, batch", {"--batch", batch}, "> /dev/full", "No space left on device"},
        {"closed output, batch", {"--batch", batch}, ">&-", "Bad file descriptor"},
        {"reader gone, batch", {"--batch", batch}, "| head -c 100 > /dev/null", "Broken pipe"},
        {"full disk, JSON", {"--json"}, "> /dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a pipe the shell reports the program's status through a file.
        const std::string statusFile = (s / "status").string();
        CalcRun r;
        if (c.redirect.rfind("|", 0) == 0) {
            std::string cmd = "{ " + Quote(TAVOLIN_CALC) + " --data-dir " + Quote(TAVOLIN_DATA_DIR);
            for (const std::string& a : c.args)
                cmd += " " + Quote(a);
            cmd += " 2>" + Quote((s / "err").string()) + "; echo $? > " + Quote(statusFile) + "; } " + c.redirect;
            std::system(("sh -c " + Quote(cmd)).c_str());
            r.status = std::atoi(Slurp(statusFile).c_str());
            r.err = Slurp(s / "err");
        } else {
            r = Calc(s, c.args, c.redirect);
        }
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_TRUE(Has(r.err, c.reason)) << r.err;
        EXPECT_TRUE(Has(r.err, "書けません")) << r.err;
    }
}

TEST(Writes, SpectrumGoesThroughATemporaryFileAndNeverOverADataFileInUse)
{
    const Scratch s;
    const fs::path dir = s / "data";
    fs::create_directories(dir);
    for (const char* name : {"Mus2018.dat", "default-output.op"})
        fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / name, dir / name);
    const std::string before = Slurp(dir / "Mus2018.dat");

    // The data file in use, by another name for the same file too.
    fs::create_symlink(dir / "Mus2018.dat", s / "alias.csv");
    for (const fs::path& target : {dir / "Mus2018.dat", s / "alias.csv"}) {
        const CalcRun r = Calc(s, {"--data-dir", dir.string(), "--spectrum", target.string()});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Has(r.err, "使用中のデータファイル")) << r.err;
        EXPECT_EQ(Slurp(dir / "Mus2018.dat"), before);
    }

    // A target that cannot be replaced (a directory): said with the reason, status 4, and no
    // temporary file left beside it.
    fs::create_directories(s / "taken");
    const CalcRun r = Calc(s, {"--spectrum", (s / "taken").string()});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(Has(r.err, "taken")) << r.err;
    EXPECT_TRUE(Has(r.err, "Is a directory")) << r.err;
    for (const auto& e : fs::directory_iterator(s / "taken" / ".."))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();

    // A good write replaces the file whole.
    s.Write("spectrum.csv", "old");
    const CalcRun ok = Calc(s, {"--spectrum", (s / "spectrum.csv").string(), "--spectrum-comments"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    const std::string text = Slurp(s / "spectrum.csv");
    EXPECT_EQ(text.rfind("# ", 0), 0u);
    EXPECT_TRUE(Has(text, "\n150,")) << text.substr(text.size() - 100);
}

// Usage errors of each command, each said with its parameters filled and the way to the usage.
TEST(UsageErrors, EachIsSaidWholeWithTheWayToTheUsage)
{
    const Scratch s;
    const struct {
        std::vector<std::string> args;
        const char* says;
        const char* help;
    } cases[] = {
        {{"--foo"}, "知らないオプションです: \"--foo\"", "--help"},
        {{"--json=1"}, "--json は値をとりません", "--help"},
        {{"--kv"}, "--kv には値が必要です", "--help"},
        {{"--batch", "f", "--jobs", "x"}, "--jobs は 0 以上の整数です: \"x\"", "--help"},
        {{"--export", "mcnp"}, "--export には FORMAT と FILE の二つの値が必要です", "--help"},
        {{"--spectrum", "a", "--batch", "b"}, "--spectrum は --batch と共には使えません", nullptr},
        {{"--spectrum-comments"}, "--spectrum-comments は --spectrum と共に使います", "--help"},
        {{"--beam-quality-of", "f", "--fluence", "x"}, "--fluence は per-bin か per-keV です: \"x\"", "--help"},
        {{"--beam-quality-of", "f", "--kv", "1"}, "--beam-quality-of と共には使えないオプションです: \"--kv\"", "--help"},
        {{"--fit-hvl", "80:3", "--qa"}, "--fit-hvl, --room-output, --qa, --exams のどれか 1 つ", "--help-room"},
        {{"--qa", "--bogus"}, "不明なオプション \"--bogus\"", "--help-room"},
        {{"--exams"}, "--exams には値が必要です", "--help-room"},
        {{"--qa", "--rectifier", "7"}, "--rectifier は 1, 2, 3 のいずれかです: \"7\"", "--help-room"},
        {{"--qa", "--angle", "x"}, "--angle, --inherent, --cu, --distance は数値で", nullptr},
        {{"--fit-hvl", "80"}, "--fit-hvl は \"管電圧:第1半価層,...\"（例 80:3.1,100:3.9）", nullptr},
        {{"--qa", "--hvl", "x"}, "--hvl は \"管電圧:第1半価層,...\"（例 80:3.1,100:3.9）", nullptr},
        {{"--qa", "--output", "80"}, "--output は \"管電圧:µGy/mAs,...\"（例 80:98.7,100:151）", nullptr},
    };
    for (const auto& c : cases) {
        const CalcRun r = Calc(s, c.args);
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Has(r.err, std::string("tavolin-calc: ") + c.says)) << r.err;
        if (c.help) {
            EXPECT_TRUE(Has(r.err, std::string("\"tavolin-calc ") + c.help + "\" で使い方を表示します。")) << r.err;
        }
        EXPECT_EQ(r.err.find('{'), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Every named file the program writes goes through one path: a failed write names the file and
// the reason, gives status 4, leaves what was there and no temporary file; a good write replaces
// the file whole and keeps its permissions; a data file in use is never written over.
TEST(Writes, EveryNamedFileIsWrittenWholeOrNotAtAll)
{
    const Scratch s;
    s.Write("rows.csv", "kv\n80\n");
    s.Write("exams.csv", "name,kv,fsd,field_w,field_h\nabdomen,80,100,20,20\n");
    // The target's name ends in "1", the number a one-row batch gives its row's file.
    struct Writer {
        std::string name;
        std::vector<std::string> args;  // the target follows, or replaces "{}" in the last
        bool pattern = false;
    };
    const std::vector<Writer> writers{
        {"--spectrum", {"--spectrum"}},
        {"--export", {"--export", "egsnrc"}},
        {"--batch --export", {"--batch", (s / "rows.csv").string(), "--export", "egsnrc"}, true},
        {"--room-output --write", {"--room-output", "80:98.7,100:151", "--write"}},
        {"--exams --report", {"--exams", (s / "exams.csv").string(), "--report"}},
    };
    const auto argsFor = [](const Writer& w, const std::string& target) {
        std::vector<std::string> a = w.args;
        a.push_back(w.pattern ? target.substr(0, target.size() - 1) + "{}" : target);
        return a;
    };
    const auto noTemporaryIn = [](const fs::path& dir) {
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    };
    fs::create_directories(s / "taken1");
    struct Failure {
        std::string name;
        fs::path target;
        std::string before;  // shell commands before the run
        std::string reason;
    };
    const std::vector<Failure> failures{
        {"missing directory", s / "no-such-dir" / "f1", "", "No such file or directory"},
        {"a directory", s / "taken1", "", "Is a directory"},
        // A file-size limit makes the write fail half-way, as a full disk does.
        {"cut short", s / "old1", "ulimit -f 1; ", "File too large"},
        {"device full", "/dev/full", "", "No space left on device"},
    };
    for (const Writer& w : writers) {
        for (const Failure& f : failures) {
            // A batch's standard output is larger than the limit, and its file names are numbered.
            if (w.pattern && !f.before.empty())
                continue;
            if (w.pattern && f.target == "/dev/full")
                continue;
            SCOPED_TRACE(w.name + ", " + f.name);
            s.Write("old1", std::string(2000, 'o'));
            const CalcRun r = Calc(s, argsFor(w, f.target.string()), "", f.before);
            EXPECT_EQ(r.status, 4) << r.err;
            EXPECT_TRUE(Has(r.err, "\"" + f.target.string() + "\"")) << r.err;
            EXPECT_TRUE(Has(r.err, f.reason)) << r.err;
            EXPECT_TRUE(Has(r.err, "書けません")) << r.err;
            EXPECT_EQ(Slurp(s / "old1"), std::string(2000, 'o'));
            EXPECT_TRUE(fs::is_directory(s / "taken1"));
            EXPECT_TRUE(fs::is_character_file("/dev/full"));
            noTemporaryIn(s / ".");
        }
        SCOPED_TRACE(w.name);
        const fs::path fresh = s / "fresh1", kept = s / "kept1";
        fs::remove(fresh);
        s.Write("kept1", "old");
        fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        ASSERT_EQ(Calc(s, argsFor(w, fresh.string())).status, 0);
        const CalcRun r = Calc(s, argsFor(w, kept.string()));
        EXPECT_EQ(r.status, 0) << r.err;
        // The report and the export name their file and the date; the rest of each is the same.
        const std::string written = Slurp(kept);
        EXPECT_GT(written.size(), 500u);
        EXPECT_EQ(written.size(), Slurp(fresh).size());
        EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        noTemporaryIn(s / ".");
    }

    // The output table in use is not replaced by a room's.
    const fs::path dir = s / "data";
    fs::create_directories(dir);
    for (const char* name : {"Mus2018.dat", "default-output.op"})
        fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / name, dir / name);
    const std::string table = Slurp(dir / "default-output.op");
    const CalcRun inUse =
        Calc(s, {"--data-dir", dir.string(), "--room-output", "80:98.7", "--write", (dir / "default-output.op").string()});
    EXPECT_EQ(inUse.status, 2) << inUse.err;
    EXPECT_TRUE(Has(inUse.err, "使用中のデータファイル")) << inUse.err;
    EXPECT_EQ(Slurp(dir / "default-output.op"), table);
}

TEST(Slips, TheCommentLinesNameTheMeasuredNumberUsedNotTheTextTyped)
{
    const Scratch s;
    const fs::path file = s / "spectrum.csv";
    const CalcRun r = Calc(s, {"--measured", "8.76 mGy", "--unit", "Gy", "--spectrum", file.string(),
                           "--spectrum-comments"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = Slurp(file);
    EXPECT_NE(csv.find("= 1 実測値を直接入力 (8.76 Gy)\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("mGy"), std::string::npos) << csv;
}

TEST(Writes, ACarriageReturnInAnEntryDoesNotBreakTheCommentLines)
{
    const Scratch s;
    const fs::path file = s / "spectrum.csv";
    const CalcRun r = Calc(s, {"--measured", "1\r2", "--unit", "R", "--kv", "80\r", "--spectrum", file.string(),
                           "--spectrum-comments"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(Slurp(file));
    int comments = 0, data = 0;
    bool header = false;
    for (std::string line; std::getline(in, line);) {
        ASSERT_EQ(line.find('\r'), std::string::npos) << line;
        if (line.rfind("# ", 0) == 0) {
            ASSERT_FALSE(header) << "a comment after the table: " << line;
            ++comments;
        } else if (line == "energy_keV,relative_fluence") {
            header = true;
        } else {
            ASSERT_TRUE(header) << "a line that is neither comment nor table: " << line;
            ++data;
        }
    }
    EXPECT_GT(comments, 8);
    EXPECT_EQ(data, 300);
}

TEST(Reads, AFailedReadIsNotTheEndOfTheFile)
{
    const Scratch s;
    const CalcRun mem = Calc(s, {"--batch", "/proc/self/mem"});
    EXPECT_EQ(mem.status, 2);
    EXPECT_TRUE(Has(mem.err, "を読めません")) << mem.err;
    EXPECT_TRUE(Has(mem.err, "Input/output error")) << mem.err;
    EXPECT_FALSE(Has(mem.err, "見出しの行がありません")) << mem.err;

    // An endless row is refused at its limit, with a message, not an abort; in 1 GB of address
    // space where a limit can be set.
    const CalcRun zero = Calc(s, {"--batch", "/dev/zero"}, "", kSanitized ? "" : "ulimit -v 1000000; ");
    EXPECT_EQ(zero.status, 2) << zero.err;
    EXPECT_TRUE(Has(zero.err, "長すぎます")) << zero.err;
}

TEST(Reads, ABatchWithUnitButNoMeasuredColumnRuns)
{
    const Scratch s;
    const std::string csv = s.Write("kv.csv", "kv\n80\n").string();
    const CalcRun r = Calc(s, {"--batch", csv, "--unit", "R"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\r\n1,80,")) << r.out;
}

TEST(Reads, ABatchLargerThanTheMemoryItMayUseIsComputedRowByRow)
{
    if (kSanitized)
        GTEST_SKIP() << "a limit on address space does not apply under the address sanitizer";
    const Scratch s;
    // About 200 MB: long runs of empty lines, and rows whose kv holds 100 kB of blanks inside
    // the number (read as 100, no warning). The process may take 250 MB of address space.
    const fs::path big = s / "big.csv";
    {
        std::ofstream out(big, std::ios::binary);
        out << "kv,mas\n";
        const std::string blank(4 * 1024 * 1024, '\n');
        const std::string row = "\"1" + std::string(100000, ' ') + "00\",2\n";
        for (int k = 0; k < 48; ++k)
            out << blank << row;
    }
    ASSERT_GT(fs::file_size(big), 200'000'000u);
    const std::string cmd = "ulimit -v 250000; { " + Quote(TAVOLIN_CALC) + " --data-dir " + Quote(TAVOLIN_DATA_DIR) +
                            " --batch " + Quote(big.string()) + " 2>" + Quote((s / "err").string()) + "; echo $? >" +
                            Quote((s / "status").string()) + "; } | cut -c1-3 >" + Quote((s / "heads").string());
    std::system(("sh -c " + Quote(cmd)).c_str());
    EXPECT_EQ(Slurp(s / "err"), "");
    EXPECT_EQ(Slurp(s / "status"), "0\n");
    // The header and 48 rows, numbered in order.
    std::istringstream heads(Slurp(s / "heads"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(heads, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[0], "row");
    EXPECT_EQ(lines[1], "1,1");
    EXPECT_EQ(lines[48], "48,");
}

}  // namespace

namespace {

// The CSV output of a batch, split into records by the tests' own strict reader.
std::vector<std::vector<std::string>> Records(const std::string& out)
{
    std::vector<StrictCsvRecord> records;
    const auto error = ReadStrictCsv(out, CsvLineEnds::CrLf, records);
    EXPECT_FALSE(error) << *error;
    std::vector<std::vector<std::string>> fields;
    for (const StrictCsvRecord& r : records)
        fields.push_back(r.fields);
    return fields;
}

TEST(EchoedTexts, FormulasStayTextAndNumbersStayNumbers)
{
    const Scratch s;
    struct Case {
        std::string typed;   // the measured cell of the batch file
        std::string shown;   // its field in the output
    };
    const std::vector<Case> cases{
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+1 R", "'+1 R"},
        {"-x", "'-x"},
        {"+2.5", "+2.5"},
        {"-1e-3", "-1e-3"},
        {"\t=1", "\\x09=1"},
        {"\r=1", "\\x0D=1"},
    };
    std::string csv = "kv,measured\n";
    for (const Case& c : cases) {
        std::string quoted = "\"";
        for (char ch : c.typed)
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        csv += "80," + quoted + "\"\n";
    }
    const CalcRun r = Calc(s, {"--batch", s.Write("formulas.csv", csv).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto records = Records(r.out);
    ASSERT_EQ(records.size(), cases.size() + 1);
    std::size_t measured = 0;
    for (std::size_t k = 0; k < records[0].size(); ++k)
        if (records[0][k] == "measured")
            measured = k;
    ASSERT_GT(measured, 0u);
    for (std::size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(records[k + 1][measured], cases[k].shown) << cases[k].typed;
}

TEST(EchoedTexts, AnUnknownColumnIsQuotedEscapedAndCapped)
{
    const Scratch s;
    struct Case {
        std::string name;
        std::string header;
        std::string shown;  // what the message must hold
    };
    const std::vector<Case> cases{
        {"long", std::string(100000, 'k') + "\n80\n", "\"" + std::string(40, 'k') + "…\""},
        {"UTF-16", std::string("\xFF\xFEk\0v\0\n\0", 8), "\"\\xFF\\xFEk\\x00v\\x00\""},
        {"escape", "k\x1b[2Jv\n", "\"k\\x1B[2Jv\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalcRun r = Calc(s, {"--batch", s.Write("columns.csv", c.header).string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Has(r.err, "知らない列名です: " + c.shown)) << r.err;
        EXPECT_LT(r.err.size(), 400u);
    }
}

TEST(EchoedTexts, AMalformedRowEchoesItsOwnInputs)
{
    const Scratch s;
    const CalcRun r = Calc(s, {"--batch", s.Write("bad.csv", "kv,rectifier,mas\n90,7,3\n").string(), "--kv", "60"});
    EXPECT_EQ(r.status, 3);
    const auto records = Records(r.out);
    ASSERT_EQ(records.size(), 2u);
    // row, kv, angle, inherent, al, cu, mas, rectifier: the row's own, the defaults elsewhere.
    EXPECT_EQ(std::vector<std::string>(records[1].begin(), records[1].begin() + 8),
              (std::vector<std::string>{"1", "90", "12", "2.5", "0", "0", "3", "7"}));
}

}  // namespace

namespace {

// --jobs N takes at most the cores the process may use: more threads would only take turns.
TEST(Threads, JobsAreAtMostTheUsableCores)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    int one1 = 0, one0 = 0;
    const bool parsed = ParseJobs("64", one1) && ParseJobs("0", one0);
    sched_setaffinity(0, sizeof all, &all);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(one1, 1);
    EXPECT_EQ(one0, 1);
    int n = 0;
    ASSERT_TRUE(ParseJobs("1", n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(ParseJobs("100000", n));
    EXPECT_EQ(n, CPU_COUNT(&all));
    EXPECT_FALSE(ParseJobs("-1", n));
}

}  // namespace
