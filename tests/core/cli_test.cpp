/*
 * Runs the tavolin-calc program as a separate process and checks what a script would see: exit
 * status, standard output and standard error. Calc builds a shell command, sends both streams to
 * temporary files and returns them in a CalcRun. The tests hold the program to status 0 for
 * success, 2 for bad usage or unreadable input and 3 for a refused computation. The batch tests
 * add input files written by WriteTemp and split the output with Lines.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct CalcRun {
    // Stays -1 when the process did not exit normally, which matches none of the expected
    // statuses.
    int status = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p)
{
    // Binary mode keeps CRLF as written, which the byte comparisons rely on. A file that can't be
    // opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quote(const std::string& s)
{
    // Inside single quotes the shell changes nothing, so only the quote itself needs care: it
    // closes the string, adds an escaped quote and opens it again, as in 'it'\''s'. An empty
    // argument becomes '' and still reaches the program.
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs tavolin-calc with the shipped data unless the arguments name a data directory.
CalcRun Calc(const std::vector<std::string>& args, bool withData = true)
{
    // The process id keeps test processes running side by side apart. Calls within one process
    // share the name, which works because they run one after the other and each removes the
    // directory at its end.
    const fs::path dir = fs::temp_directory_path() / ("tavolin-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The flag alone decides whether the shipped data is named; the arguments are not searched for
    // a directory.
    std::string cmd = Quote(TAVOLIN_CALC);
    if (withData)
        cmd += " --data-dir " + Quote(TAVOLIN_DATA_DIR);
    for (const auto& a : args)
        cmd += " " + Quote(a);
    // Reading from /dev/null keeps the program from waiting on the terminal.
    cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) + " </dev/null";
    CalcRun r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 3 comes back as
    // 768.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(TavolinCalc, DefaultOutputNamesTheFiveQuantities)
{
    const CalcRun r = Calc({});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* part : {"照射線量", "空気カーマ", "水吸収線量", "フルエンス", "エネルギーフルエンス",
                             "C/kg", "Gy", "cm^-2", "J/cm^2", "E-0"})
        EXPECT_TRUE(Has(r.out, part)) << part << " missing in:\n" << r.out;
    // Without a warning, standard error has to stay silent.
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(TavolinCalc, JsonHasEveryKeyAndTheWarnings)
{
    // Mixes both ways to give a value, with an equals sign and as the next argument, and a
    // negative one that must not be taken for an option. Out-of-range values are corrected with a
    // warning, here 200 to 150 kV and 0.5 to 1 mm, and the run still succeeds.
    const CalcRun r = Calc({"--json", "--kv=200", "--inherent", "0.5", "--al", "-1", "--rectifier", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* key :
         {"\"exposure\":", "\"air_kerma\":", "\"water_dose\":", "\"fluence\":", "\"energy_fluence\":",
          "\"exposure_at_1m\":", "\"exposure_source\":2", "\"filter_correction\":", "\"spectrum_peak\":",
          "\"labels\":{", "\"warnings\":[\"最大管電圧は 150 kV です\",\"最小固有濾過は Al 1.0 mm です\"]",
          "\"corrected_texts\":{\"kv\":\"150\",\"inherent\":\"1\"}", "\"spectrum\":[0,"})
        EXPECT_TRUE(Has(r.out, key)) << key << " missing in:\n" << r.out.substr(0, 800);
    // The warnings go to standard error as well as into the JSON.
    EXPECT_TRUE(Has(r.err, "最大管電圧は 150 kV です")) << r.err;
    // 301 numbers in the spectrum
    const auto open = r.out.find("\"spectrum\":[");
    // The array holds plain numbers, so the first closing bracket after its start is its own.
    const auto close = r.out.find(']', open);
    const std::string arr = r.out.substr(open, close - open);
    EXPECT_EQ(std::count(arr.begin(), arr.end(), ','), 300);
}

TEST(TavolinCalc, MeasuredValueAndItsFallback)
{
    // 1 R is 2.58E-04 C/kg, and times 33.97 J/C that gives 8.76E-03 Gy.
    const CalcRun ok = Calc({"--json", "--measured", "1", "--unit", "R"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(Has(ok.out, "\"exposure_source\":1")) << ok.out.substr(0, 400);
    EXPECT_TRUE(Has(ok.out, "\"exposure\":\"2.58E-04\"")) << ok.out.substr(0, 600);
    EXPECT_TRUE(Has(ok.out, "\"air_kerma\":\"8.76E-03\"")) << ok.out.substr(0, 600);

    // A measured value of -1 is not an error: the run falls back to the output table, source 2,
    // and says so.
    const CalcRun fallback = Calc({"--json", "--measured", "-1"});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_TRUE(Has(fallback.out, "\"exposure_source\":2"));
    EXPECT_TRUE(Has(fallback.err, "平均的出力データ")) << fallback.err;
}

TEST(TavolinCalc, RefusedComputationPrintsNothingAndExitsThree)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--angle", "0"}, {"--json", "--cu", "-1000"},
                                                                   {"--mas", "1e305"}}) {
        const CalcRun r = Calc(args);
        EXPECT_EQ(r.status, 3) << args[0] << ": " << r.err;
        // Nothing may be printed on a refusal, with --json too, so that a reader of the output
        // never gets a partial result.
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(TavolinCalc, UsageErrorsAndMissingDataExitTwo)
{
    // In turn: a unit without a measured value, an unknown option, an option lacking its value, a
    // rectifier outside 1 to 3, a unit that is not accepted, and a value given to a plain switch.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--unit", "R"}, {"--bogus"}, {"--kv"}, {"--rectifier", "4"}, {"--unit=mGy", "--measured", "1"},
             {"--json=1"}}) {
        const CalcRun r = Calc(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.out.empty());
        EXPECT_TRUE(Has(r.err, "tavolin-calc:")) << r.err;
    }
    // The shipped directory is left out so that the one under test is the only one named. The
    // message has to give both the file and the place searched.
    const CalcRun missing = Calc({"--data-dir", "/nonexistent-tavolin"}, false);
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Has(missing.err, "Mus2018.dat")) << missing.err;
    EXPECT_TRUE(Has(missing.err, "/nonexistent-tavolin")) << missing.err;

    // Help has to work without a data directory being named.
    const CalcRun help = Calc({"--help"}, false);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Has(help.out, "--measured"));
}

TEST(TavolinCalc, WritesTheSpectrumAsCsv)
{
    // Kept outside Calc's own directory, which is gone by the time Calc returns.
    const fs::path file = fs::temp_directory_path() / ("tavolin-spectrum-" + std::to_string(::getpid()) + ".csv");
    const CalcRun r = Calc({"--kv", "60", "--spectrum", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0], "energy_keV,relative_fluence");
    EXPECT_EQ(lines[1], "0.5,0");
    EXPECT_EQ(lines[300].substr(0, 4), "150,");
    double sum = 0;
    for (std::size_t k = 1; k < lines.size(); ++k)
        sum += std::stod(lines[k].substr(lines[k].find(',') + 1));
    // The fluence is relative to the total, so the column adds up to 1.
    EXPECT_NEAR(sum, 1.0, 1e-12) << sum;
    fs::remove(file);
}

}  // namespace

namespace {

// The caller removes the file. A second call with the same name in this process overwrites the
// first.
fs::path WriteTemp(const std::string& name, const std::string& content)
{
    const fs::path p = fs::temp_directory_path() / ("tavolin-" + std::to_string(::getpid()) + "-" + name);
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the program is started. Binary mode leaves the line ends as the test wrote them.
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// Drops one CR before each LF, so CSV and JSON output can be checked alike. It knows nothing of
// quoting: a line break inside a quoted field would split the record.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> lines;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(TavolinCalcBatch, RowsAreComputedFromAFreshStateAndErrorsDoNotStopTheRun)
{
    const fs::path csv = WriteTemp("batch.csv",
                                   "kv,measured,unit,rectifier\r\n"
                                   "80,1,R,1\r\n"
                                   "80,,,1\r\n"
                                   "\"1,5\",,,2\r\n"
                                   "90,,,9\r\n"
                                   "70,1\r\n"
                                   "100,,,3\r\n");
    const CalcRun r = Calc({"--batch", csv.string(), "--cu", "0.1"});
    // One failed row is enough for status 3, although the rows around it are computed and printed.
    EXPECT_EQ(r.status, 3) << r.err;
    const auto lines = Lines(r.out);
    // The header and six rows: a row that fails still takes a line, so output rows stay matched to
    // input rows.
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0].substr(0, 41), "row,kv,angle,inherent,al,cu,mas,rectifier");
    EXPECT_TRUE(Has(lines[0], "hvl1_mm_al,hvl2_mm_al,homogeneity,mean_energy_kev,effective_energy_kev,error"));
    // Row 1: measured 1 R; the missing cu column comes from the command line.
    EXPECT_TRUE(Has(lines[1], ",0.1,1,1,1,R,80,2.5,,1,0.000258,")) << lines[1];
    EXPECT_TRUE(Has(lines[1], ",2.58E-04,8.76E-03,")) << lines[1];
    // Row 2: the output table, not row 1's measured value.
    EXPECT_TRUE(Has(lines[2], ",80,2.5,,2,")) << lines[2];
    // A measured value kept from row 1 would show up here as its exposure.
    EXPECT_FALSE(Has(lines[2], ",2.58E-04,")) << lines[2];
    // Row 3: "1,5" reads as 1 and is raised to 30 kV with its warning.
    EXPECT_TRUE(Has(lines[3], "\"1,5\"")) << lines[3];
    EXPECT_TRUE(Has(lines[3], ",30,2.5,最小管電圧は 30 kV です,2,")) << lines[3];
    // Rows 4 and 5 are malformed, row 6 is computed again.
    EXPECT_TRUE(Has(lines[4], "rectifier は 1, 2, 3")) << lines[4];
    EXPECT_TRUE(Has(lines[5], "列の数")) << lines[5];
    // The error column is the last, so a trailing comma means it is empty.
    EXPECT_EQ(lines[6].back(), ',') << lines[6];
    EXPECT_TRUE(Has(lines[6], ",100,2.5,,2,")) << lines[6];
    fs::remove(csv);
}

TEST(TavolinCalcBatch, JsonLinesAndExitStatuses)
{
    const fs::path ok = WriteTemp("ok.csv", "kv,angle\n60,12\n120,16\n");
    const CalcRun r = Calc({"--batch", ok.string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    // JSON output has no header line, just one object for each row.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const auto& line : lines) {
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
        for (const char* key : {"\"row\":", "\"inputs\":{\"kv\":", "\"error\":null", "\"hvl1_mm_al\":",
                                "\"effective_energy_kev\":", "\"labels\":{", "\"spectrum\":["})
            EXPECT_TRUE(Has(line, key)) << key;
    }

    // The refused row comes first, to show that the next one is still computed.
    const fs::path refused = WriteTemp("refused.csv", "angle\n0\n12\n");
    const CalcRun bad = Calc({"--batch", refused.string(), "--json"});
    EXPECT_EQ(bad.status, 3);
    const auto badLines = Lines(bad.out);
    ASSERT_EQ(badLines.size(), 2u);
    EXPECT_TRUE(Has(badLines[0], "\"error\":\"ターゲット角度")) << badLines[0];
    EXPECT_TRUE(Has(badLines[1], "\"error\":null"));

    // An unknown column, an empty file, a repeated column and an unclosed quote each condemn the
    // whole input: status 2 and no output, unlike a bad row, which gives 3.
    for (const std::string& content : {std::string("kv,volts\n80,1\n"), std::string(""),
                                       std::string("kv,kv\n1,2\n"), std::string("kv\n\"80\n")}) {
        const fs::path p = WriteTemp("usage.csv", content);
        const CalcRun u = Calc({"--batch", p.string()});
        EXPECT_EQ(u.status, 2) << content;
        EXPECT_TRUE(u.out.empty()) << content;
        fs::remove(p);
    }
    EXPECT_EQ(Calc({"--batch", "/nonexistent/rows.csv"}).status, 2);
    fs::remove(ok);
    fs::remove(refused);
}

TEST(TavolinCalcBatch, ThreadsWriteTheSameBytesInInputOrder)
{
    // More rows than one block of four threads holds (64 per thread), refused and malformed
    // rows among them, single-phase rows (the slowest) beside constant-potential ones.
    const std::vector<std::string> kinds{"80,1,12,1",  "150,0,12,3", "60,1,0,2",        "100,2.5,12,9",
                                         "90,0,16,1",  "120,0,12,3", "\"1 00\",1,12,2", "70,1"};
    std::string csv = "kv,al,angle,rectifier\n";
    // 300 rows exceed the 4 * 64 = 256 of one block, so the order has to hold across a block
    // boundary too.
    for (int k = 0; k < 300; ++k)
        csv += kinds[k % kinds.size()] + "\n";
    const fs::path p = WriteTemp("threads.csv", csv);
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"--batch", p.string()};
        if (json)
            args.emplace_back("--json");
        std::vector<std::string> one = args, many = args, all = args;
        one.insert(one.end(), {"--jobs", "1"});
        many.insert(many.end(), {"--jobs", "4"});
        all.insert(all.end(), {"--jobs=0"});
        const CalcRun a = Calc(one), b = Calc(many), c = Calc(all);
        EXPECT_EQ(a.status, 3) << a.err;
        // The CSV has a header on top of the 300 rows.
        EXPECT_EQ(Lines(a.out).size(), json ? 300u : 301u);
        // Makes sure the failing rows really are in the output being compared; the comparison
        // alone would pass without them.
        EXPECT_TRUE(Has(a.out, "ターゲット角度")) << "no refused row";
        EXPECT_TRUE(Has(a.out, "列の数")) << "no malformed row";
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(c.status, a.status);
        // Compared as a bool, so a difference prints this short message and not both outputs in
        // full.
        EXPECT_TRUE(b.out == a.out) << "--jobs 4 differs from --jobs 1" << (json ? " with --json" : "");
        EXPECT_TRUE(c.out == a.out) << "--jobs 0 differs from --jobs 1" << (json ? " with --json" : "");
    }
    // Negative, fractional and empty counts are refused, and so is --jobs without --batch.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--batch", p.string(), "--jobs", "-1"},
                                                 std::vector<std::string>{"--batch", p.string(), "--jobs", "2.5"},
                                                 std::vector<std::string>{"--batch", p.string(), "--jobs", ""},
                                                 std::vector<std::string>{"--jobs", "4"}}) {
        const CalcRun u = Calc(bad);
        EXPECT_EQ(u.status, 2) << bad.back();
        EXPECT_TRUE(Has(u.err, "--jobs")) << u.err;
    }
    fs::remove(p);
}

}  // namespace
