/*
 * Runs the tavolin-calc program through the shell and checks its exit status, what it writes to
 * stdout and stderr, and its spectrum files. Calc and InstalledTree::Run build a command line,
 * wait for it and hand back a CalcRun, which the earlier tests search for pieces of text with Has.
 * The later tests parse the entire output with ReadStrictCsv or ReadJson and check the quantities
 * against each other. The tests expect status 0 for a finished computation, 2 for bad usage or
 * missing data, and 3 for a refused computation or a batch with a failed row. Temporary names hold
 * the process ID, so test processes running side by side keep apart, while calls inside one
 * process reuse the same paths and must run one after another.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commandrun.h"
#include "jsonvalue.h"
#include "strictcsv.h"

namespace {

namespace fs = std::filesystem;
using tavolin::CalcRun;
using tavolin::Quote;
using tavolin::Slurp;

// Runs tavolin-calc with the shipped data unless the arguments name a data directory.
CalcRun Calc(const std::vector<std::string>& args, bool withData = true)
{
    // The directory depends on the process ID alone, so successive calls share the name. That
    // works because each call reads its two files and removes the directory before returning; two
    // calls at once in one process would overwrite each other's output.
    const fs::path dir = fs::temp_directory_path() / ("tavolin-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each piece that may hold spaces, quotes or control characters goes through Quote, since the
    // shell parses the line. Later tests pass an empty argument and texts with quotes and tabs,
    // which must arrive as one argument each.
    std::string cmd = Quote(TAVOLIN_CALC);
    // Callers pass false when the test supplies a --data-dir of its own, or wants none at all.
    if (withData)
        cmd += " --data-dir " + Quote(TAVOLIN_DATA_DIR);
    for (const auto& a : args)
        cmd += " " + Quote(a);
    // Stdin comes from /dev/null so that the program cannot wait for input from the terminal that
    // runs the tests.
    cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) + " </dev/null";
    CalcRun r;
    const int raw = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code, so the code must be taken out with
    // WEXITSTATUS. An abnormal end gives -1, which no test expects, so it shows up as a failure.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

// A plain byte search, so Japanese texts match only if the output has the same UTF-8 bytes as this
// source.
bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// With no options at all the program must still compute from its defaults and keep stderr empty,
// so a warning raised by a default value fails here.
TEST(TavolinCalc, DefaultOutputNamesTheFiveQuantities)
{
    const CalcRun r = Calc({});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* part : {"照射線量", "空気カーマ", "水吸収線量", "フルエンス", "エネルギーフルエンス",
                             "C/kg", "Gy", "cm^-2", "J/cm^2", "E-0"})
        EXPECT_TRUE(Has(r.out, part)) << part << " missing in:\n" << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(TavolinCalc, JsonHasEveryKeyAndTheWarnings)
{
    // 200 kV lies above the 150 kV limit and 0.5 mm below the 1.0 mm minimum, so one run brings
    // out two corrections. The options also mix the "--kv=200" and "--inherent 0.5" spellings, so
    // both forms are exercised.
    const CalcRun r = Calc({"--json", "--kv=200", "--inherent", "0.5", "--al", "1", "--rectifier", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The warnings array is matched as one string from bracket to bracket. That fixes its order,
    // the kV warning before the filtration one, and rules out a third entry. Adding a warning or
    // changing its wording means changing this text.
    for (const char* key :
         {"\"exposure\":", "\"air_kerma\":", "\"water_dose\":", "\"fluence\":", "\"energy_fluence\":",
          "\"exposure_at_1m\":", "\"exposure_source\":2", "\"filter_correction\":", "\"spectrum_peak\":",
          "\"labels\":{",
          "\"warnings\":[{\"code\":\"kv_above_maximum\",\"ja\":\"最大管電圧は 150 kV です\",\"en\":\"The highest tube "
          "voltage is 150 kV\",\"args\":{}},{\"code\":\"inherent_below_minimum\",\"ja\":\"最小固有濾過は Al 1.0 mm "
          "です\",\"en\":\"The least inherent filtration is 1.0 mm Al\",\"args\":{}}]",
          "\"corrected_texts\":{\"kv\":\"150\",\"inherent\":\"1\"}", "\"spectrum\":[0,"})
        EXPECT_TRUE(Has(r.out, key)) << key << " missing in:\n" << r.out.substr(0, 800);
    // The warning belongs on stderr too, even when the JSON on stdout already carries it.
    EXPECT_TRUE(Has(r.err, "最大管電圧は 150 kV です")) << r.err;
    // 301 numbers in the spectrum
    const auto open = r.out.find("\"spectrum\":[");
    // The array holds plain numbers, so the first closing bracket after the key ends it. 301
    // numbers have 300 commas between them, and the key itself adds none.
    const auto close = r.out.find(']', open);
    const std::string arr = r.out.substr(open, close - open);
    EXPECT_EQ(std::count(arr.begin(), arr.end(), ','), 300);
}

TEST(TavolinCalc, MeasuredValueAndItsFallback)
{
    // 1 R is 2.58e-4 C/kg, and 2.58e-4 x 33.97 = 8.764e-3 Gy, hence the label 8.76E-03. The quoted
    // value after the key marks the label string, as the numeric field of the same name has no
    // quotes. Source 1 stands for a measured value, 2 for the output table.
    const CalcRun ok = Calc({"--json", "--measured", "1", "--unit", "R"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(Has(ok.out, "\"exposure_source\":1")) << ok.out.substr(0, 400);
    EXPECT_TRUE(Has(ok.out, "\"exposure\":\"2.58E-04\"")) << ok.out.substr(0, 600);
    EXPECT_TRUE(Has(ok.out, "\"air_kerma\":\"8.76E-03\"")) << ok.out.substr(0, 600);

    // A negative measured value is not an error: the run ends with status 0, takes the exposure
    // from the output table (source 2) and says so on stderr.
    const CalcRun fallback = Calc({"--json", "--measured", "-1"});
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_TRUE(Has(fallback.out, "\"exposure_source\":2"));
    EXPECT_TRUE(Has(fallback.err, "平均的出力データ")) << fallback.err;
}

TEST(TavolinCalc, RefusedComputationPrintsNothingAndExitsThree)
{
    // One refusal each for an angle of zero, a hugely negative copper thickness and a tube load of
    // 1e305. The second case asks for JSON, to show that stdout stays empty in that format as
    // well.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--angle", "0"}, {"--json", "--cu", "-1000"},
                                                                   {"--mas", "1e305"}}) {
        const CalcRun r = Calc(args);
        // The first argument names the failing case, as the loop otherwise gives no hint of which
        // one it was.
        EXPECT_EQ(r.status, 3) << args[0] << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(TavolinCalc, UsageErrorsAndMissingDataExitTwo)
{
    // The cases are a unit without a measured value, an unknown option, an option lacking its
    // value, a rectifier outside 1 to 3, a unit the program does not take, and a value given to a
    // plain flag. Each must stop before anything reaches stdout.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--unit", "R"}, {"--bogus"}, {"--kv"}, {"--rectifier", "4"}, {"--unit=mGy", "--measured", "1"},
             {"--json=1"}}) {
        const CalcRun r = Calc(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(r.out.empty());
        EXPECT_TRUE(Has(r.err, "tavolin-calc:")) << r.err;
    }
    // The flag is false so that this --data-dir is the only one on the command line. The message
    // must name both the missing file and the directory searched, so that a user can tell which of
    // the two is wrong.
    const CalcRun missing = Calc({"--data-dir", "/nonexistent-tavolin"}, false);
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Has(missing.err, "Mus2018.dat")) << missing.err;
    EXPECT_TRUE(Has(missing.err, "/nonexistent-tavolin")) << missing.err;

    // Help is a success, so it goes to stdout with status 0 and not to stderr like a usage error.
    const CalcRun help = Calc({"--help"}, false);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Has(help.out, "--measured"));
}

TEST(TavolinCalc, WritesTheSpectrumAsCsv)
{
    // The program writes this file itself, outside the directory Calc removes, so the test has to
    // delete it at its end.
    const fs::path file = fs::temp_directory_path() / ("tavolin-spectrum-" + std::to_string(::getpid()) + ".csv");
    const CalcRun r = Calc({"--kv", "60", "--spectrum", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    // A header and 300 rows, where row k stands for k x 0.5 keV: the first is 0.5 and the last 300
    // x 0.5 = 150. The JSON array has 301 numbers, one more than the rows here.
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0], "energy_keV,relative_fluence");
    EXPECT_EQ(lines[1], "0.5,0");
    EXPECT_EQ(lines[300].substr(0, 4), "150,");
    double sum = 0;
    // Starts at 1 to pass over the header, and reads what follows the comma in each row.
    for (std::size_t k = 1; k < lines.size(); ++k)
        sum += std::stod(lines[k].substr(lines[k].find(',') + 1));
    // The relative fluences add up to 1. The tight tolerance also tests the printed precision,
    // since 300 values cut to a few digits would miss 1 by far more than 1e-12.
    EXPECT_NEAR(sum, 1.0, 1e-12) << sum;
    fs::remove(file);
}

// An installed tree made in a temporary directory: the program in bin/, the data files in
// share/tavolin and beside the program, and a working directory of its own.
class InstalledTree : public ::testing::Test {
protected:
    // GoogleTest calls this before each test of the fixture. The path is the same for every test
    // in the process, so the TearDown of one must have removed the tree before the next begins:
    // copy_file throws if the target already exists.
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tavolin-tree-" + std::to_string(::getpid()));
        for (const char* d : {"bin", "share/tavolin", "work", "elsewhere"})
            fs::create_directories(root / d);
        fs::copy_file(TAVOLIN_CALC, root / "bin" / "tavolin-calc");
        // Replaces the permission bits, leaving the owner read, write and execute, which is enough
        // to run the copy and later delete it.
        fs::permissions(root / "bin" / "tavolin-calc", fs::perms::owner_all);
    }
    // Also runs after a failed assertion, so an aborted test leaves no tree behind for the next.
    void TearDown() override { fs::remove_all(root); }

    // Copies one shipped data file into a directory of the tree. An extra line makes the copy
    // differ in its bytes from the shipped one. Putting the same name twice into one directory
    // throws.
    void Put(const char* dir, const char* name, const std::string& extraLine = "")
    {
        fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / name, root / dir / name);
        // The stream is a temporary, closed at the end of the statement, so the added bytes are on
        // disk before the program is started.
        if (!extraLine.empty())
            std::ofstream(root / dir / name, std::ios::app) << extraLine;
    }

    // Runs the installed program in the working directory.
    CalcRun Run(const std::string& args)
    {
        // The arguments are pasted in as shell text, so a caller must quote paths itself. No
        // --data-dir is added, which leaves the program to its own search. After the cd, the
        // relative names out and err land in the work directory, where they are read back below.
        const std::string cmd = "cd " + Quote((root / "work").string()) + " && " +
                                Quote((root / "bin" / "tavolin-calc").string()) + " " + args + " >out 2>err";
        CalcRun r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(root / "work" / "out");
        r.err = Slurp(root / "work" / "err");
        return r;
    }

    // The expected path as the JSON reports it. The temporary directory may be reached through a
    // symbolic link, so the directory is resolved first; it must exist, or canonical throws.
    std::string Path(const char* dir, const char* name) const
    {
        return (fs::canonical(root / dir) / name).string();
    }

    // Set in SetUp and unique to the process, not to the test.
    fs::path root;
};

TEST_F(InstalledTree, TheInstalledDataComeBeforeTheFilesBesideTheProgram)
{
    // Both places hold a full set, so either would do for a computation; only the reported paths
    // tell which was taken.
    for (const char* name : {"Mus2018.dat", "default-output.op"}) {
        Put("share/tavolin", name);
        Put("bin", name, "\n");
    }
    const CalcRun r = Run("--json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\"path\":\"" + Path("share/tavolin", "Mus2018.dat") + "\"")) << r.out.substr(r.out.find("data_files"));
    EXPECT_TRUE(Has(r.out, "\"path\":\"" + Path("share/tavolin", "default-output.op") + "\""));
    // Both files come from one directory, so there is no mix to report and stderr stays empty.
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(InstalledTree, ALoneFileInTheWorkingDirectoryWinsAndTheMixIsSaid)
{
    // The program's directory has both files and the working directory just one. The search
    // therefore has to go file by file: the output table comes from work, the other from bin. The
    // mix is reported on stderr but the run still succeeds.
    Put("bin", "Mus2018.dat");
    Put("bin", "default-output.op");
    Put("work", "default-output.op", "\n");
    const CalcRun r = Run("--json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\"path\":\"" + Path("work", "default-output.op") + "\""));
    EXPECT_TRUE(Has(r.out, "\"path\":\"" + Path("bin", "Mus2018.dat") + "\""));
    EXPECT_TRUE(Has(r.err, "別の場所")) << r.err;
    // Every report names the program's version and each file's digest.
    EXPECT_TRUE(Has(r.out, "\"version\":\""));
    // A coarse check that the strings are closed: in output without escaped quotes, the quotes
    // come in pairs.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '"') % 2, 0);
    EXPECT_TRUE(Has(r.out, "\"sha256\":\""));
}

TEST_F(InstalledTree, DataDirIsTheOnlyPlaceWhenGiven)
{
    // The working directory holds a full set that would be found without the option. The named
    // directory lacks one file, so falling back to work would give status 0 and fail the test.
    Put("work", "Mus2018.dat");
    Put("work", "default-output.op");
    Put("elsewhere", "Mus2018.dat");
    const CalcRun r = Run("--data-dir " + Quote((root / "elsewhere").string()));
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "データファイル default-output.op が見つかりません")) << r.err;
}

TEST(TavolinCalc, SpectrumCommentsSayWhatProducedTheTable)
{
    const fs::path plain = fs::temp_directory_path() / ("tavolin-plain-" + std::to_string(::getpid()) + ".csv");
    const fs::path commented = fs::temp_directory_path() / ("tavolin-commented-" + std::to_string(::getpid()) + ".csv");
    // Both runs get the same inputs, so the comments are the one permitted difference between the
    // files. 2 R gives 2 x 2.58e-4 = 5.16e-4 C/kg, and times 33.97 that is 1.753e-2 Gy, the labels
    // looked for below. The 200 kV is there to be corrected to 150.
    ASSERT_EQ(Calc({"--kv", "200", "--measured", "2", "--unit", "R", "--spectrum", plain.string()}).status, 0);
    const CalcRun r = Calc({"--kv", "200", "--measured", "2", "--unit", "R", "--spectrum", commented.string(),
                            "--spectrum-comments"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = Slurp(commented);
    // Where the header line begins is where the comments end; the two halves of the text are
    // checked apart from here on.
    const std::size_t table = text.find("energy_keV,relative_fluence\n");
    ASSERT_NE(table, std::string::npos);
    // Every line before the table is a comment; the table itself is the plain file's.
    std::istringstream head(text.substr(0, table));
    std::string line;
    while (std::getline(head, line))
        EXPECT_EQ(line.substr(0, 2), "# ") << line;
    EXPECT_EQ(text.substr(table), Slurp(plain));
    // Without the option the file opens directly with the header, no comment before it.
    EXPECT_EQ(Slurp(plain).substr(0, 12), "energy_keV,r");
    // The corrected voltage, the measured entry and the results as the window shows them.
    for (const char* part : {"# kv (Ｘ線管電圧) = 150 kV\n", "= 1 実測値を直接入力 (2 R)\n",
                             "# exposure_at_1m = 0.000516 C/kg\n", "(5.16E-04)\n", "(1.75E-02)\n"})
        EXPECT_TRUE(Has(text, part)) << part << " in\n" << text.substr(0, table);
    // Asking for the comments without a spectrum file to hold them is a usage error.
    EXPECT_EQ(Calc({"--spectrum-comments"}).status, 2);
    fs::remove(plain);
    fs::remove(commented);
}

}  // namespace

namespace {

// Binary mode keeps CR and LF as given, which the line and quoting tests depend on. An existing
// file of that name is overwritten, so names can be reused one after another. The caller removes
// the file.
fs::path WriteTemp(const std::string& name, const std::string& content)
{
    const fs::path p = fs::temp_directory_path() / ("tavolin-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// Splits at LF and drops one CR before it, so it serves the CRLF of the CSV and the LF of the JSON
// alike. It knows nothing of quotes: a field with a line break inside would be cut in two, which
// is why the quoting tests use ReadStrictCsv.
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
    // Six rows: a measured one, one without a measurement, a kv with a decimal comma, a rectifier
    // out of range, one with two fields for four columns, and a good one at the end to show that
    // the run went on.
    const fs::path csv = WriteTemp("batch.csv",
                                   "kv,measured,unit,rectifier\r\n"
                                   "80,1,R,1\r\n"
                                   "80,,,1\r\n"
                                   "\"1,5\",,,2\r\n"
                                   "90,,,9\r\n"
                                   "70,1\r\n"
                                   "100,,,3\r\n");
    const CalcRun r = Calc({"--batch", csv.string(), "--cu", "0.1"});
    // Status 3 reports that some row failed, although the good rows were computed and printed.
    EXPECT_EQ(r.status, 3) << r.err;
    const auto lines = Lines(r.out);
    // The header and one line for each of the six rows; the malformed ones keep their place, so
    // row numbers still match the input.
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[0].substr(0, 41), "row,kv,angle,inherent,al,cu,mas,rectifier");
    EXPECT_TRUE(Has(lines[0], "hvl1_mm_al,hvl2_mm_al,homogeneity,mean_energy_kev,effective_energy_kev,error"));
    // Row 1: measured 1 R; the missing cu column comes from the command line.
    EXPECT_TRUE(Has(lines[1], ",0.1,1,1,1,R,80,2.5,,1,0.000258,")) << lines[1];
    EXPECT_TRUE(Has(lines[1], ",2.58E-04,8.76E-03,")) << lines[1];
    // Row 2: the output table, not row 1's measured value.
    EXPECT_TRUE(Has(lines[2], ",80,2.5,,2,")) << lines[2];
    EXPECT_FALSE(Has(lines[2], ",2.58E-04,")) << lines[2];
    // Row 3: "1,5" reads as 1, which is said, and is raised to 30 kV with its warning.
    EXPECT_TRUE(Has(lines[3], "\"1,5\"")) << lines[3];
    // Because the warning holds commas and quotes, the field is quoted and its inner quotes
    // doubled. The two warnings share it, joined by "; ", and the 2 after it is the exposure
    // source.
    EXPECT_TRUE(Has(lines[3], ",30,2.5,\"Ｘ線管電圧の入力 \"\"1,5\"\" は 1 と読みました（数値の後の文字は読みません）; 最小管電圧は 30 kV です\",2,")) << lines[3];
    EXPECT_TRUE(Has(lines[3], ",text_partly_read;kv_below_minimum,")) << lines[3];
    // Rows 4 and 5 are malformed, row 6 is computed again.
    EXPECT_TRUE(Has(lines[4], "rectifier は 1, 2, 3")) << lines[4];
    EXPECT_TRUE(Has(lines[5], "列の数")) << lines[5];
    // Five commas mean that the last five fields, from error to error_code, are empty: the
    // failures of rows 4 and 5 have not leaked into row 6.
    EXPECT_TRUE(lines[6].ends_with(",,,,,")) << lines[6];
    EXPECT_TRUE(Has(lines[6], ",100,2.5,,2,")) << lines[6];
    fs::remove(csv);
}

TEST(TavolinCalcBatch, JsonLinesAndExitStatuses)
{
    const fs::path ok = WriteTemp("ok.csv", "kv,angle\n60,12\n120,16\n");
    const CalcRun r = Calc({"--batch", ok.string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    // JSON output has no header line, so two rows give two lines.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const auto& line : lines) {
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
        for (const char* key : {"\"row\":", "\"inputs\":{\"kv\":", "\"error\":null", "\"hvl1_mm_al\":",
                                "\"effective_energy_kev\":", "\"labels\":{", "\"spectrum\":["})
            EXPECT_TRUE(Has(line, key)) << key;
    }

    // A refused row still gets its line, with an error object in place of null, and the row after
    // it is computed as usual. A single computation refused for the same angle prints nothing.
    const fs::path refused = WriteTemp("refused.csv", "angle\n0\n12\n");
    const CalcRun bad = Calc({"--batch", refused.string(), "--json"});
    EXPECT_EQ(bad.status, 3);
    const auto badLines = Lines(bad.out);
    ASSERT_EQ(badLines.size(), 2u);
    EXPECT_TRUE(Has(badLines[0], "\"error\":{\"code\":\"angle_out_of_range\",\"ja\":\"ターゲット角度 0° では")) << badLines[0];
    EXPECT_TRUE(Has(badLines[1], "\"error\":null"));

    // These spoil the file as a whole: an unknown column, no header at all, a column named twice
    // and a quote never closed. They give status 2 and an empty stdout, unlike a bad row, which
    // gives 3 and is reported in its place.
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
    // 300 rows exceed 4 x 64 = 256, so four threads need a second, partly filled block of 44. The
    // eight kinds repeat in turn, which spreads the fast, slow and failing rows over the blocks.
    for (int k = 0; k < 300; ++k)
        csv += kinds[k % kinds.size()] + "\n";
    const fs::path p = WriteTemp("threads.csv", csv);
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"--batch", p.string()};
        if (json)
            args.emplace_back("--json");
        // The run with one job is the reference; 4 and 0 must give the same bytes and the same
        // status.
        std::vector<std::string> one = args, many = args, all = args;
        one.insert(one.end(), {"--jobs", "1"});
        many.insert(many.end(), {"--jobs", "4"});
        all.insert(all.end(), {"--jobs=0"});
        const CalcRun a = Calc(one), b = Calc(many), c = Calc(all);
        EXPECT_EQ(a.status, 3) << a.err;
        // One line for each row, and one more in CSV for the header.
        EXPECT_EQ(Lines(a.out).size(), json ? 300u : 301u);
        EXPECT_TRUE(Has(a.out, "ターゲット角度")) << "no refused row";
        EXPECT_TRUE(Has(a.out, "列の数")) << "no malformed row";
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(c.status, a.status);
        // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both outputs of 300
        // rows on a mismatch.
        EXPECT_TRUE(b.out == a.out) << "--jobs 4 differs from --jobs 1" << (json ? " with --json" : "");
        EXPECT_TRUE(c.out == a.out) << "--jobs 0 differs from --jobs 1" << (json ? " with --json" : "");
    }
    // A negative, a fractional and an empty count, then a count without a batch. The message must
    // name the option at fault.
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

// The output read back by readers written apart from the program's (tests/cli), so that a
// fault in its quoting shows even where its own CSV reader would agree with it.
namespace {

using tavolin::CsvLineEnds;
using tavolin::JsonValue;
using tavolin::ReadJson;
using tavolin::ReadStrictCsv;
using tavolin::StrictCsvRecord;

// The full CSV header in its order. ReadBatchCsv checks the header against it and names fields by
// their position in it, so a column added to or moved in the program's output must change here
// too.
const std::vector<std::string> kBatchColumns{
    "row", "kv", "angle", "inherent", "al", "cu", "mas", "rectifier", "measured", "unit", "corrected_kv",
    "corrected_inherent", "warnings", "exposure_source", "exposure", "air_kerma", "water_dose", "fluence",
    "energy_fluence", "exposure_label", "air_kerma_label", "water_dose_label", "fluence_label",
    "energy_fluence_label", "hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev", "effective_energy_kev",
    "error", "warnings_en", "warning_codes", "error_en", "error_code"};

// These names serve three ways: as the numeric CSV columns, with "_label" appended as the label
// columns, and as the keys of the JSON object and of its labels.
const std::vector<std::string> kQuantities{"exposure", "air_kerma", "water_dose", "fluence", "energy_fluence"};

// The records of the program's CSV output, header checked, as name -> field maps.
std::vector<std::map<std::string, std::string>> ReadBatchCsv(const std::string& out)
{
    std::vector<StrictCsvRecord> records;
    const auto error = ReadStrictCsv(out, CsvLineEnds::CrLf, records);
    EXPECT_FALSE(error) << *error << "\n" << out.substr(0, 2000);
    std::vector<std::map<std::string, std::string>> rows;
    // On a read error the result is empty, so a caller's check of the row count stops the test
    // before it indexes a row.
    if (error || records.empty())
        return rows;
    EXPECT_EQ(records[0].fields, kBatchColumns);
    for (std::size_t k = 1; k < records.size(); ++k) {
        EXPECT_EQ(records[k].fields.size(), kBatchColumns.size()) << "record " << k;
        std::map<std::string, std::string> row;
        // Stops at the shorter of the two lists, so a short record is reported above without
        // reading past its end. The names it lacks are then absent from the map, and at() throws
        // on them.
        for (std::size_t c = 0; c < kBatchColumns.size() && c < records[k].fields.size(); ++c)
            row[kBatchColumns[c]] = records[k].fields[c];
        rows.push_back(row);
    }
    return rows;
}

// Every line of the output as a JSON object.
std::vector<JsonValue> ReadJsonLines(const std::string& out)
{
    std::vector<JsonValue> objects;
    // The last line must end with a newline as well, so that a reader working line by line never
    // takes a cut-off object for a full one.
    EXPECT_TRUE(out.empty() || out.back() == '\n') << out.substr(0, 400);
    std::size_t start = 0;
    while (start < out.size()) {
        // find gives npos when no newline is left; min turns that into the end of the text, so an
        // unfinished last line is still read.
        const std::size_t end = std::min(out.find('\n', start), out.size());
        JsonValue v;
        const auto error = ReadJson(std::string_view(out).substr(start, end - start), v);
        EXPECT_FALSE(error) << *error << "\n" << out.substr(start, std::min<std::size_t>(end - start, 600));
        EXPECT_EQ(v.kind, JsonValue::Kind::Object);
        // Added even when the text did not parse, so the number of objects equals the number of
        // lines and the indices keep matching the rows.
        objects.push_back(v);
        start = end + 1;
    }
    return objects;
}

// Returns a marker such as "<kv missing>" when the key is absent or no string, so the caller's
// comparison fails with a readable message and no null pointer is followed. EXPECT is used because
// ASSERT works only in functions returning void.
std::string Str(const JsonValue& object, const std::string& key)
{
    const JsonValue* v = object.Find(key);
    EXPECT_TRUE(v && v->kind == JsonValue::Kind::String) << key;
    return v && v->kind == JsonValue::Kind::String ? v->text : "<" + key + " missing>";
}

// NaN compares unequal to everything and is never within a tolerance, so a missing number also
// fails the check it is used in.
double Num(const JsonValue& object, const std::string& key)
{
    const JsonValue* v = object.Find(key);
    EXPECT_TRUE(v && v->kind == JsonValue::Kind::Number) << key;
    return v && v->kind == JsonValue::Kind::Number ? v->number : std::nan("");
}

// A number of the CSV output: the whole field must read as a finite double.
double Number(const std::string& field)
{
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5x" leaves end at the x. An empty
    // field would leave end at the terminator and pass as 0, hence the separate test, and isfinite
    // turns away "inf" and "nan", which strtod accepts.
    EXPECT_TRUE(!field.empty() && *end == '\0' && std::isfinite(v)) << "\"" << field << "\"";
    return v;
}

// Three significant digits with a signed exponent of at least two digits: 0.000258 becomes
// "2.58E-04".
std::string ResultFormat(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2E", v);
    return buf;
}

// The tolerance scales with the expected value, as the quantities differ by many powers of ten. An
// expected 0 demands an exact match, and a NaN on either side fails.
void ExpectRelative(double actual, double expected, double tolerance, const std::string& what)
{
    EXPECT_LE(std::abs(actual - expected), tolerance * std::abs(expected))
        << what << ": " << actual << " against " << expected;
}

// Pins each value to its quantity by the relations between them, and each label to its value:
// air kerma is W/e = 33.97 J/C times the exposure; energy fluence over photon fluence is the
// mean energy (1.602e-16 J/keV); water absorbs 1.0 to 1.1 times the energy air does at these
// energies. A label is its value as "0.00E+00", formatted here by the C library.
void ExpectQuantities(const std::map<std::string, double>& values, const std::map<std::string, std::string>& labels,
                      double meanEnergyKeV, const std::string& where)
{
    // Adds the row's name to each failure below, since the same checks run for many rows.
    SCOPED_TRACE(where);
    for (const std::string& q : kQuantities)
        EXPECT_EQ(labels.at(q), ResultFormat(values.at(q))) << q << " = " << values.at(q);
    // Had the two changed places, the ratio would be 1/33.97 where 33.97 is expected, wrong by a
    // factor of about 1154.
    ExpectRelative(values.at("air_kerma"), 33.97 * values.at("exposure"), 1e-12, "air kerma / exposure");
    ExpectRelative(values.at("energy_fluence") / values.at("fluence") / 1.602e-16, meanEnergyKeV, 1e-9,
                   "energy fluence / fluence, keV");
    // Water dose and air kerma are so close that a range is needed to tell them apart: exchanged,
    // the ratio would fall below 1.
    const double waterOverAir = values.at("water_dose") / values.at("air_kerma");
    EXPECT_TRUE(waterOverAir > 1.0 && waterOverAir < 1.1) << "water dose / air kerma " << waterOverAir;
}

void ExpectCsvQuantities(const std::map<std::string, std::string>& row, const std::string& where)
{
    // Values and labels are gathered from separate columns, so a label written under a
    // neighbouring quantity shows when they are compared.
    std::map<std::string, double> values;
    std::map<std::string, std::string> labels;
    for (const std::string& q : kQuantities) {
        values[q] = Number(row.at(q));
        labels[q] = row.at(q + "_label");
    }
    ExpectQuantities(values, labels, Number(row.at("mean_energy_kev")), where);
}

void ExpectJsonQuantities(const JsonValue& o, const std::string& where)
{
    std::map<std::string, double> values;
    std::map<std::string, std::string> labels;
    const JsonValue* l = o.Find("labels");
    // A failed ASSERT leaves only this function; the calling test goes on with its next row.
    ASSERT_TRUE(l && l->kind == JsonValue::Kind::Object) << where;
    // The exact count rules out a label beyond the five, which the loop below would not notice.
    ASSERT_EQ(l->members.size(), kQuantities.size()) << where;
    for (const std::string& q : kQuantities) {
        values[q] = Num(o, q);
        labels[q] = Str(*l, q);
    }
    ExpectQuantities(values, labels, Num(o, "mean_energy_kev"), where);
}

// Rows whose exposure is read off the shipped output table (default-output.op) or given
// in R: the table's own figures at the reference filtration 2.5 mm Al.
struct ExposureCase {
    std::string csv;       // kv,rectifier,mas,measured,unit as the file has them
    std::string exposure;  // label of the exposure
    std::string airKerma;  // label of the air kerma
};

// The fields follow the header "kv,rectifier,mas,measured,unit" that both tests write, so the
// order must change in all three places together. The second label is the unrounded exposure times
// 33.97: 1.7411e-6 x 33.97 = 5.914e-5 gives 5.91E-05.
const std::vector<ExposureCase> kExposureCases{
    {"80,1,1,,", "1.74E-06", "5.91E-05"},      // 1.7411e-06 C/kg per mAs
    {"100,1,2,,", "5.38E-06", "1.83E-04"},     // 2 x 2.6890e-06
    {"60,3,10,,", "4.12E-06", "1.40E-04"},     // 10 x 4.1237e-07, single-phase column
    {"120,2,1,1,R", "2.58E-04", "8.76E-03"},   // 1 R = 2.58e-4 C/kg, whatever the table says
    {"50,1,1,0.001,Gy", "2.94E-05", "1.00E-03"},  // 1 mGy of air kerma / 33.97
};

TEST(TavolinCalcOutput, BatchCsvLabelColumnsHoldTheLabelOfTheirOwnQuantity)
{
    std::string csv = "kv,rectifier,mas,measured,unit\n";
    for (const ExposureCase& c : kExposureCases)
        csv += c.csv + "\n";
    const fs::path file = WriteTemp("quantities.csv", csv);
    const CalcRun r = Calc({"--batch", file.string()});
    // Removed as soon as the program has ended, so that a failing ASSERT below cannot leave it
    // behind.
    fs::remove(file);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = ReadBatchCsv(r.out);
    ASSERT_EQ(rows.size(), kExposureCases.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].at("row"), std::to_string(k + 1));
        EXPECT_EQ(rows[k].at("exposure_label"), kExposureCases[k].exposure) << kExposureCases[k].csv;
        EXPECT_EQ(rows[k].at("air_kerma_label"), kExposureCases[k].airKerma) << kExposureCases[k].csv;
        ExpectCsvQuantities(rows[k], kExposureCases[k].csv);
    }
}

TEST(TavolinCalcOutput, JsonLabelsAreTheLabelsOfTheirOwnQuantity)
{
    std::string csv = "kv,rectifier,mas,measured,unit\n";
    for (const ExposureCase& c : kExposureCases)
        csv += c.csv + "\n";
    const fs::path file = WriteTemp("quantities.csv", csv);
    const CalcRun r = Calc({"--batch", file.string(), "--json"});
    fs::remove(file);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = ReadJsonLines(r.out);
    ASSERT_EQ(lines.size(), kExposureCases.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(Num(lines[k], "row"), static_cast<double>(k + 1));
        EXPECT_EQ(Num(lines[k], "line"), static_cast<double>(k + 2));
        const JsonValue* labels = lines[k].Find("labels");
        ASSERT_NE(labels, nullptr);
        EXPECT_EQ(Str(*labels, "exposure"), kExposureCases[k].exposure) << kExposureCases[k].csv;
        EXPECT_EQ(Str(*labels, "air_kerma"), kExposureCases[k].airKerma) << kExposureCases[k].csv;
        ExpectJsonQuantities(lines[k], kExposureCases[k].csv);
    }

    // One computation: the defaults, 100 kV and 1 mAs behind the reference filtration.
    const CalcRun single = Calc({"--json"});
    ASSERT_EQ(single.status, 0) << single.err;
    const auto objects = ReadJsonLines(single.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(Str(*objects[0].Find("labels"), "exposure"), "2.69E-06");
    // An exact comparison: the printed number must read back as the very double written here, not
    // merely come close. 100 kV at 1 mAs is half of the second exposure case, which has 2 mAs.
    EXPECT_EQ(Num(objects[0], "exposure"), 2.689e-06);
    ExpectJsonQuantities(objects[0], "defaults");
}

// Texts with every character CSV and JSON must escape; the file gives each as `written`.
struct TextCase {
    std::string written;  // the field as the batch file has it
    std::string text;     // what it holds
};

// `written` is quoted with inner quotes doubled, and `text` is the same field once read; the two
// must be kept in step by hand. The order matters as well: the CSV test hard-codes the warnings of
// the second row, made of "8,0" and the entry after it.
const std::vector<TextCase> kTexts{
    {"\"80\"\"x\"", "80\"x"},
    {"\"8,0\"", "8,0"},
    {"\"90\r\nx\"", "90\r\nx"},
    {"\"70\nx\"", "70\nx"},
    {"\"50\rx\"", "50\rx"},
    {"\"\"\"\"", "\""},
    {"\"a,\"\"b\"\",\r\n\"", "a,\"b\",\r\n"},
    {"\"1\\2\"", "1\\2"},
    {"\"\\\"\"\\\"", std::string("\\\"\\")},
    {"\"60\t\x01\x1f\x7f\"", "60\t\x01\x1f\x7f"},
    {"\"管電圧 60\"", "管電圧 60"},
};

// The line breaks in `text`: LF, CRLF and a lone CR each count once.
int LineBreaks(const std::string& text)
{
    // A CR directly before an LF adds nothing, as the LF is counted on its own: "90\r\nx" gives 1.
    // A CR at the end of the text counts, and testing for the end first keeps the look ahead in
    // bounds.
    int n = 0;
    for (std::size_t p = 0; p < text.size(); ++p)
        n += text[p] == '\n' || (text[p] == '\r' && (p + 1 == text.size() || text[p + 1] != '\n'));
    return n;
}

// A batch file of kTexts, each the kv of one row and the measured text of the row before, so
// that both a box and the option reach every writer; then a malformed row whose error quotes
// its rectifier field `badRectifier` (as written). `lines` gets the line each row starts on.
std::string TextsFile(const std::string& badRectifier, std::vector<int>& lines)
{
    std::string csv = "rectifier,kv,measured\r\n";
    int line = 2;
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
        // The index wraps, so the last row takes the first text as its measured value.
        const TextCase& measured = kTexts[(k + 1) % kTexts.size()];
        csv += "1," + kTexts[k].written + "," + measured.written + "\r\n";
        lines.push_back(line);
        line += 1 + LineBreaks(kTexts[k].text + measured.text);
    }
    csv += badRectifier + ",80,\r\n";
    // `lines` thus ends with one entry more than there are texts, the line of the malformed row.
    lines.push_back(line);
    return csv;
}

// A text as the CSV output shows it: each control character as \xNN, so that a reader that
// splits lines or a terminal sees no line break, tab or escape the file did not mean.
std::string ShownInCsv(const std::string& text)
{
    std::string s;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // values below 0x20. As unsigned they are copied unchanged, while CR becomes "\x0D". A
        // backslash in the text is not doubled.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            s += buf;
        } else {
            s.push_back(c);
        }
    }
    return s;
}

TEST(TavolinCalcOutput, BatchCsvQuotesEveryFieldThatNeedsIt)
{
    std::vector<int> lines;
    // The file gives the rectifier as a quoted field that reads as 9,"x", so the error message
    // carries a comma and quotes and has to be quoted again in the output.
    const fs::path file = WriteTemp("texts.csv", TextsFile("\"9,\"\"x\"\"\"", lines));
    const CalcRun r = Calc({"--batch", file.string()});
    fs::remove(file);
    EXPECT_EQ(r.status, 3) << r.err;
    const auto rows = ReadBatchCsv(r.out);
    ASSERT_EQ(rows.size(), kTexts.size() + 1);
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
        SCOPED_TRACE(kTexts[k].written);
        EXPECT_EQ(rows[k].at("row"), std::to_string(k + 1));
        EXPECT_EQ(rows[k].at("kv"), ShownInCsv(kTexts[k].text));
        EXPECT_EQ(rows[k].at("measured"), ShownInCsv(kTexts[(k + 1) % kTexts.size()].text));
        // A text that is no number, such as the lone quote, does not make its row fail: the row is
        // still computed and its quantities must agree.
        EXPECT_EQ(rows[k].at("error"), "");
        ExpectCsvQuantities(rows[k], kTexts[k].written);
    }
    // The kv "8,0" reads as 8, which is said, and is raised to 30 kV, with the warnings in their
    // own field.
    EXPECT_EQ(rows[1].at("corrected_kv"), "30");
    // Its measured text, "90\r\nx", is read in part too; that warning comes first, on one line.
    EXPECT_EQ(rows[1].at("warnings"),
              "実測線量の入力 \"90\\x0D\\x0Ax\" は 90 と読みました（数値の後の文字は読みません）; "
              "Ｘ線管電圧の入力 \"8,0\" は 8 と読みました（数値の後の文字は読みません）; 最小管電圧は 30 kV です");
    // The codes stand in the order of the warnings above, the same code once for each text read in
    // part.
    EXPECT_EQ(rows[1].at("warning_codes"), "text_partly_read;text_partly_read;kv_below_minimum");
    EXPECT_EQ(rows.back().at("exposure"), "");
    // The number in the message is a line of the file, with the breaks inside earlier quoted
    // fields counted, not the row number.
    EXPECT_EQ(rows.back().at("error"),
              std::to_string(lines.back()) + " 行目: rectifier は 1, 2, 3 のいずれかです: \"9,\"x\"\"");
}

TEST(TavolinCalcOutput, BatchJsonStringsCarryEveryCharacter)
{
    std::vector<int> lines;
    // The space between \x01 and 9 is needed: a hex escape takes in every hex digit that follows,
    // so "\x019" would be a single character.
    const fs::path file = WriteTemp("texts.csv", TextsFile("\"\\\"\"\t\x01 9\"", lines));
    const CalcRun r = Calc({"--batch", file.string(), "--json"});
    fs::remove(file);
    EXPECT_EQ(r.status, 3) << r.err;
    const auto objects = ReadJsonLines(r.out);
    ASSERT_EQ(objects.size(), kTexts.size() + 1);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        EXPECT_EQ(Num(objects[k], "row"), static_cast<double>(k + 1));
        // Includes the malformed row, whose line number must also allow for the breaks before it.
        EXPECT_EQ(Num(objects[k], "line"), lines[k]);
    }
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
        SCOPED_TRACE(kTexts[k].written);
        const JsonValue* inputs = objects[k].Find("inputs");
        ASSERT_TRUE(inputs && inputs->kind == JsonValue::Kind::Object);
        // The JSON keeps the text exactly as read, control characters included, where the CSV
        // shows them as \xNN.
        EXPECT_EQ(Str(*inputs, "kv"), kTexts[k].text);
        EXPECT_EQ(Str(*inputs, "measured"), kTexts[(k + 1) % kTexts.size()].text);
        // The key must be present with the value null, not left out.
        EXPECT_EQ(objects[k].Find("error")->kind, JsonValue::Kind::Null);
        ExpectJsonQuantities(objects[k], kTexts[k].written);
    }
    // The malformed row echoes its own inputs, the bad field as it stands.
    const JsonValue& bad = objects.back();
    const JsonValue* badInputs = bad.Find("inputs");
    ASSERT_TRUE(badInputs && badInputs->kind == JsonValue::Kind::Object);
    EXPECT_EQ(Str(*badInputs, "rectifier"), "\\\"\t\x01 9");
    EXPECT_EQ(Str(*badInputs, "kv"), "80");
    const JsonValue* error = bad.Find("error");
    ASSERT_TRUE(error && error->kind == JsonValue::Kind::Object);
    EXPECT_EQ(Str(*error, "code"), "row_bad_rectifier");
    // The message spells the tab and \x01 as \x09 and \x01 even in JSON, as it is meant to be
    // displayed. The raw text is kept in args, checked next.
    EXPECT_EQ(Str(*error, "ja"),
              std::to_string(lines.back()) + " 行目: rectifier は 1, 2, 3 のいずれかです: \"\\\"\\x09\\x01 9\"");
    EXPECT_EQ(Str(*error->Find("args"), "text"), "\\\"\t\x01 9");
}

TEST(TavolinCalcOutput, SingleJsonEscapesTheBoxTextsAndStaysUtf8)
{
    // Each text starts with a usable number, 80 and 3, followed by characters JSON must escape or
    // may carry as they are. Both numbers lie within the limits, so the two partly read texts are
    // the only warnings.
    const CalcRun r = Calc({"--json", "--kv", "80\\\"\t\x01", "--inherent", "3\"\\\x1f\x7f"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto objects = ReadJsonLines(r.out);
    ASSERT_EQ(objects.size(), 1u);
    // Both texts are read in part: the boxes are rewritten, and the warnings carry the texts.
    const JsonValue* texts = objects[0].Find("corrected_texts");
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(Str(*texts, "kv"), "80");
    EXPECT_EQ(Str(*texts, "inherent"), "3");
    const JsonValue* warnings = objects[0].Find("warnings");
    ASSERT_TRUE(warnings && warnings->kind == JsonValue::Kind::Array && warnings->items.size() == 2u);
    EXPECT_EQ(Str(*warnings->items[0].Find("args"), "text"), "80\\\"\t\x01");
    EXPECT_EQ(Str(*warnings->items[1].Find("args"), "text"), "3\"\\\x1f\x7f");
    ExpectJsonQuantities(objects[0], "escaped texts");

    // Bytes that are not UTF-8 (a Latin-1 or Shift-JIS terminal) must not make the JSON
    // unreadable: each becomes U+FFFD.
    const CalcRun latin = Calc({"--json", "--kv", "80\xff", "--inherent", "2.5\x81\xe3\x81"});
    ASSERT_EQ(latin.status, 0) << latin.err;
    const auto replaced = ReadJsonLines(latin.out);
    ASSERT_EQ(replaced.size(), 1u);
    const JsonValue* latinWarnings = replaced[0].Find("warnings");
    ASSERT_TRUE(latinWarnings && latinWarnings->items.size() == 2u);
    EXPECT_EQ(Str(*latinWarnings->items[0].Find("args"), "text"), "80\xEF\xBF\xBD");
    // The last two bytes begin a three-byte character that is cut short. Each byte is replaced on
    // its own, so with the stray \x81 before them there are three replacement characters.
    EXPECT_EQ(Str(*latinWarnings->items[1].Find("args"), "text"), "2.5\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // The message shows the byte itself as \xFF, so the original value can still be seen where
    // args has only U+FFFD.
    EXPECT_EQ(Str(latinWarnings->items[0], "ja"), "Ｘ線管電圧の入力 \"80\\xFF\" は 80 と読みました（数値の後の文字は読みません）");

    // An encoded surrogate (ED A0 80) is not UTF-8 either: three replacement characters.
    const CalcRun surrogate = Calc({"--json", "--kv", "80\xED\xA0\x80"});
    ASSERT_EQ(surrogate.status, 0) << surrogate.err;
    const auto withSurrogate = ReadJsonLines(surrogate.out);
    ASSERT_EQ(withSurrogate.size(), 1u);
    const JsonValue* surrogateWarnings = withSurrogate[0].Find("warnings");
    ASSERT_TRUE(surrogateWarnings && surrogateWarnings->items.size() == 1u);
    EXPECT_EQ(Str(*surrogateWarnings->items[0].Find("args"), "text"), "80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
