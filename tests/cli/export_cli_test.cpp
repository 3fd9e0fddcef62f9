/*
 * Runs tavolin-calc through the shell in a scratch directory and checks its exported spectra, the
 * beam quality it reads back from spectrum files, and its refusals. Each test hands arguments to
 * Calc, which returns the exit status and both streams; files named without a path are written and
 * read in that directory. LibraryExport computes the expected text inside the test process from
 * the same data directory, so exports are compared as whole files with no stored samples.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculation.h"
#include "datalocation.h"
#include "commandrun.h"
#include "jsonvalue.h"
#include "spectrumexport.h"

using namespace tavolin;

namespace {

namespace fs = std::filesystem;

// tavolin-calc in a scratch directory of this process, removed after each test.
class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart; tests within one process
        // reuse the name, so each relies on TearDown having emptied it.
        dir = fs::temp_directory_path() / ("tavolin-export-cli-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CalcRun Calc(const std::vector<std::string>& args)
    {
        // The cd lets tests pass bare file names, and && keeps the program from running elsewhere
        // if it fails.
        std::string cmd = "cd " + Quote(dir.string()) + " && " + Quote(TAVOLIN_CALC) + " --data-dir " +
                          Quote(TAVOLIN_DATA_DIR);
        for (const auto& a : args)
            cmd += " " + Quote(a);
        // Each call overwrites "out" and "err", so a test's own files need other names. Input from
        // /dev/null keeps the program from waiting on a terminal.
        cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) + " </dev/null";
        CalcRun r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code; anything but a normal exit becomes
        // -1, which no test expects.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(dir / "out");
        r.err = Slurp(dir / "err");
        return r;
    }

    // What the calculation library writes for these boxes, with the data files as the command
    // line finds them.
    static std::string LibraryExport(const char* kv, const char* al, const std::string& format)
    {
        const FoundDataFiles found = FindDataFiles({TAVOLIN_DATA_DIR});
        // Only kv and al are set, so the result matches a run that gives just these two and leaves
        // the other inputs at their defaults.
        OkInputs request;
        request.texts[Index(TextBox::Text1)] = kv;
        request.texts[Index(TextBox::Text3)] = al;
        const OkOutcome ok = ComputeOk(request, found.files);
        std::vector<DataFileRecord> files;
        for (const DataFileLocation* f : {&found.attenuation, &found.output})
            files.push_back({f->name, f->path->string(), f->sha256});
        return *ExportSpectrum(MakeSpectrumExport(ok, found.files, files), format);
    }

    static double Number(const JsonValue& v, const char* key)
    {
        // A missing key fails the test and yields NAN instead of dereferencing null; EXPECT_NEAR
        // then fails on it as well.
        const JsonValue* m = v.Find(key);
        EXPECT_TRUE(m && m->kind == JsonValue::Kind::Number) << key;
        return m ? m->number : NAN;
    }

    fs::path dir;
};

// The command line writes exactly the library's text, in every format.
TEST_F(ExportCommand, WritesTheLibrarysFileInEveryFormat)
{
    for (const SpectrumFormat& f : kSpectrumFormats) {
        const std::string name = "spectrum." + std::string(f.extension);
        const CalcRun r = Calc({"--kv", "90", "--al", "1", "--export", std::string(f.key), name});
        ASSERT_EQ(r.status, 0) << f.key << ": " << r.err;
        EXPECT_EQ(Slurp(dir / name), LibraryExport("90", "1", std::string(f.key))) << f.key;
    }
}

// A spectrum exported and read back gives the computation's beam quality.
TEST_F(ExportCommand, BeamQualityOfAnExportedFileIsTheComputations)
{
    const CalcRun computed = Calc({"--kv", "110", "--cu", "0.1", "--json", "--export", "spekpy", "s.spk"});
    ASSERT_EQ(computed.status, 0) << computed.err;
    const CalcRun read = Calc({"--beam-quality-of", "s.spk", "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    JsonValue a, b;
    ASSERT_FALSE(ReadJson(computed.out, a));
    ASSERT_FALSE(ReadJson(read.out, b)) << read.out;
    EXPECT_EQ(b.Find("fluence")->text, "per-keV");
    for (const char* key : {"hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev", "effective_energy_kev"}) {
        const double x = Number(a, key), y = Number(b, key);
        // The tolerance is relative: a value of 50 may differ by 5e-6.
        EXPECT_NEAR(y, x, 1e-7 * x) << key << ": the file's " << y << ", the computation's " << x;
    }
    // The plain text names the figures as the report does.
    const CalcRun text = Calc({"--beam-quality-of", "s.spk"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("第1半価層"), std::string::npos) << text.out;
}

// In a batch each computed row has its file, numbered by row; a refused row has none.
TEST_F(ExportCommand, BatchWritesOneFilePerRow)
{
    // The temporary stream closes at the end of the statement, so the rows are on disk before Calc
    // runs.
    std::ofstream(dir / "rows.csv") << "kv,al\n90,1\n100,0\n80,-1000\n";
    const CalcRun r = Calc({"--batch", "rows.csv", "--export", "egsnrc", "row-{}.spectrum"});
    // One refused row, here the one with al -1000, makes the status 3 though the other two rows
    // are still exported.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(Slurp(dir / "row-1.spectrum"), LibraryExport("90", "1", "egsnrc"));
    EXPECT_EQ(Slurp(dir / "row-2.spectrum"), LibraryExport("100", "0", "egsnrc"));
    EXPECT_FALSE(fs::exists(dir / "row-3.spectrum"));
}

// Bad arguments or unreadable input give status 2, a failed write 4. Each case needs at least two
// arguments, since the failure message prints args[1].
TEST_F(ExportCommand, SaysWhatIsWrong)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--export", "csv", "x"}, 2, "--export の形式は egsnrc"},
        {{"--export", "egsnrc"}, 2, "FORMAT と FILE"},
        {{"--export", "egsnrc", "no/such/dir/x.spectrum"}, 4, "を書けません"},
        {{"--beam-quality-of", "missing.txt"}, 2, "を読めません"},
        {{"--beam-quality-of", "bad.txt"}, 2, "2 行目"},
        {{"--beam-quality-of", "bad.txt", "--energy-unit", "J"}, 2, "keV, MeV, eV"},
        {{"--beam-quality-of", "bad.txt", "--fluence", "total"}, 2, "per-bin か per-keV"},
        {{"--beam-quality-of", "bad.txt", "--kv", "80"}, 2, "共には使えない"},
    };
    std::ofstream(dir / "bad.txt") << "10 1\nten 2\n";
    for (const auto& c : cases) {
        const CalcRun r = Calc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Energies in MeV and per-keV values on a 1 keV grid: a flat density from 30 to 40 keV.
TEST_F(ExportCommand, BeamQualityOfAFileInMeVPerKeV)
{
    std::ofstream f(dir / "flat.txt");
    // Dividing by 1000.0 avoids integer division: 30 becomes 0.03 MeV.
    for (int k = 30; k <= 40; ++k)
        f << k / 1000.0 << " 2\n";
    // The stream outlives the run below, so it must be closed here for the program to see all the
    // lines.
    f.close();
    const CalcRun r = Calc({"--beam-quality-of", "flat.txt", "--energy-unit", "MeV", "--fluence", "per-keV", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    JsonValue v;
    ASSERT_FALSE(ReadJson(r.out, v)) << r.out;
    // Eleven equal weights centred on 35 give a mean of 385 / 11 = 35.
    EXPECT_NEAR(Number(v, "mean_energy_kev"), 35, 1e-9);
}

}  // namespace
