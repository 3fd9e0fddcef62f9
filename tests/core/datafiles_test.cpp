/*
 * Builds table text with known numbers and checks how it is parsed and loaded. The first tests
 * hand ParseAttenuationFile and ParseOutputFile the same fields in many layouts and expect
 * identical tables, or an error that points at the bad field. The parameterized test then writes
 * both files to a temporary directory, loads them once through LoadDataFiles, spoils one file and
 * loads again. That second load must return a message naming the file and place, with the module's
 * tables as the first load left them. Field positions follow from the builders' order, so the
 * expected line and item numbers depend on it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "datafiles.h"
#include "module1.h"
#include "module1files.h"
#include "textwindow.h"

namespace {

using namespace tavolin;
namespace fs = std::filesystem;

// Field j (1..7) of attenuation record i: distinct for every field, so a shifted or
// misplaced field shows.
double AttenuationField(int i, int j) { return i * 10 + j + 0.25; }

// Returns 300 records of 7 fields, 2100 in all, so record i, field j sits at index (i - 1) * 7 +
// (j - 1). For example, index 30 is record 5, field 3.
std::vector<std::string> AttenuationFields()
{
    std::vector<std::string> f;
    for (int i = 1; i <= 300; ++i)
        for (int j = 1; j <= 7; ++j) {
            // The default stream precision of six significant digits is just enough: the largest
            // value, 3007.25, prints in full. As .25 is exact in binary, the parsed numbers can be
            // compared with ==.
            std::ostringstream s;
            s << AttenuationField(i, j);
            f.push_back(s.str());
        }
    return f;
}

// Joins fields, `perLine` to a line (0: all on one line), with the given line end.
std::string Join(const std::vector<std::string>& fields, int perLine, const std::string& eol,
                 const std::string& around = "")
{
    std::string s;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        s += around + fields[k] + around;
        // k counts from 0, so with perLine 7 the fields at k = 6, 13, ... end a line. The last
        // field gets no separator here, because the return adds the one final line end; otherwise
        // the text would close with a blank line.
        const bool lineEnd = perLine > 0 && (k + 1) % static_cast<std::size_t>(perLine) == 0;
        if (k + 1 < fields.size())
            s += lineEnd ? eol : ",";
    }
    return s + eol;
}

// Returns 54 fields: 12 voltages from 40 to 150, then three blocks of 14, each with 12 outputs and
// two reference filtrations. Block c starts at index 12 + 14 * c, so index 20 is the ninth output
// of the first block.
std::vector<std::string> OutputFields()
{
    std::vector<std::string> f;
    for (int k = 0; k < 12; ++k)
        f.push_back(std::to_string(40 + 10 * k));
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 12; ++k) {
            std::ostringstream s;
            s << (c + 1) * 1e-7 * (k + 1);
            f.push_back(s.str());
        }
        // The filtrations differ between blocks, so that a value taken from the wrong block shows:
        // 2.5 and 0, then 2.5 and 0.1, then 3 and 0.
        f.push_back(c == 2 ? "3" : "2.5");
        f.push_back(c == 1 ? "0.1" : "0");
    }
    return f;
}

// The output fields in the shipped layout: the voltages on one line, then each rectifier
// type's outputs and reference filtrations on a line of their own.
std::string OutputLines(const std::vector<std::string>& fields, const std::string& eol = "\n")
{
    std::string s;
    std::size_t k = 0;
    // The lengths add up to the 54 fields of OutputFields. The k < fields.size() test lets a
    // shorter list end early, and the loop below puts surplus fields on lines of their own.
    for (std::size_t length : {12, 14, 14, 14}) {
        for (std::size_t j = 0; j < length && k < fields.size(); ++j, ++k)
            s += (j ? "," : "") + fields[k];
        s += eol;
    }
    for (; k < fields.size(); ++k)
        s += fields[k] + eol;
    return s;
}

// Field j = 1 goes into none of the tables checked here; fields 2 to 7 do. Bin 0 has no record and
// must stay 0. A failing ASSERT leaves just this helper, so the caller's loop still goes on to the
// next layout.
void ExpectAttenuationTables(const AttenuationTables& t)
{
    for (int i = 1; i <= 300; ++i) {
        ASSERT_EQ(t.MuW[i], AttenuationField(i, 2)) << "bin " << i;
        ASSERT_EQ(t.MuAl[i], AttenuationField(i, 3)) << "bin " << i;
        ASSERT_EQ(t.MuCu[i], AttenuationField(i, 4)) << "bin " << i;
        ASSERT_EQ(t.MuSpare[i], AttenuationField(i, 5)) << "bin " << i;
        ASSERT_EQ(t.MuEnAir[i], AttenuationField(i, 6)) << "bin " << i;
        ASSERT_EQ(t.MuEnWater[i], AttenuationField(i, 7)) << "bin " << i;
    }
    EXPECT_EQ(t.MuW[0], 0);
    EXPECT_EQ(t.MuEnWater[0], 0);
}

// Line breaks and commas must separate fields alike, so the number of records on a line cannot
// matter, and text after field 2100 must not be read as data.
TEST(AttenuationFile, LayoutsGiveTheSameTables)
{
    const auto f = AttenuationFields();
    const std::vector<std::pair<std::string, std::string>> layouts{
        {"one record a line", Join(f, 7, "\n")},
        {"two records a line", Join(f, 14, "\n")},
        {"all on one line", Join(f, 0, "\n")},
        {"no final line end", [&] {
             std::string t = Join(f, 7, "\n");
             // Removes the single "\n" that Join adds, so the last field ends at the end of the
             // text.
             t.pop_back();
             return t;
         }()},
        {"blanks around fields", Join(f, 7, "\n", " \t")},
        {"CRLF", Join(f, 7, "\r\n")},
        {"CR only", Join(f, 7, "\r")},
        {"byte-order mark", "\xEF\xBB\xBF" + Join(f, 7, "\r\n")},
        {"trailing lines", Join(f, 7, "\n") + "junk after the table\n1,2,3\n\n"},
        {"E notation", [&] {
             std::vector<std::string> g = f;
             g[1] = "1.225E+01";  // bin 1, field 2 = 12.25
             return Join(g, 7, "\n");
         }()},
    };
    for (const auto& [name, text] : layouts) {
        SCOPED_TRACE(name);
        AttenuationTables t;
        const auto err = ParseAttenuationFile(text, "Mus2018.dat", t);
        ASSERT_FALSE(err) << err->Message();
        ExpectAttenuationTables(t);
    }
}

TEST(AttenuationFile, EmptyFieldIsRefusedWhereItIsInsteadOfShiftingTheRest)
{
    auto f = AttenuationFields();
    // An empty field after bin 1's tungsten value: read as 0 it would shift every later field.
    std::string text = f[0] + "," + f[1] + ",," + f[2] + "," + f[3] + "," + f[4] + "," + f[5] + "," + f[6] + "\n";
    // Record 1 has just been written by hand, so its seven fields go before Join adds the other
    // 299 records.
    f.erase(f.begin(), f.begin() + 7);
    text += Join(f, 7, "\n");
    AttenuationTables t;
    const auto err = ParseAttenuationFile(text, "Mus2018.dat", t);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Code(), "field_empty");
    EXPECT_EQ(err->line, 1);
    EXPECT_EQ(err->field, 3);
    EXPECT_NE(err->Message().find("アルミニウムの線減弱係数"), std::string::npos) << err->Message();
    EXPECT_NE(err->English().find("aluminium"), std::string::npos) << err->English();
}

// The first line must be skipped whatever it holds: numbers in it must not be taken as the first
// voltages, and an empty line still counts as the header.
TEST(OutputFile, LayoutsAndHeadersGiveTheSameTables)
{
    const auto f = OutputFields();
    const std::string body = OutputLines(f);
    const std::vector<std::pair<std::string, std::string>> files{
        {"short header", "kV, CP, 3ph, 1ph\n" + body},
        {"empty header", "\n" + body},
        {"long header", std::string(5000, 'x') + "\r\n" + body},
        {"header with numbers", "1,2,3,4,5\n" + body},
        {"all on one line, CRLF", "header\r\n" + Join(f, 0, "\r\n")},
        {"byte-order mark, CR", "\xEF\xBB\xBFheader\r" + OutputLines(f, "\r")},
        {"trailing lines", "h\n" + body + "more\n\n"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        OutputTables t;
        const auto err = ParseOutputFile(text, "default-output.op", t);
        ASSERT_FALSE(err) << err->Message();
        for (int k = 1; k <= 12; ++k) {
            // Row 1 holds the voltages, so k = 1 gives 40 and k = 12 gives 150. Rows 2 to 4 hold
            // the outputs of blocks 0 to 2.
            EXPECT_EQ(t.OutputTable[1][k], 30 + 10 * k);
            // The file has the rounded decimal text while the expected value is a product in
            // binary, so the two may differ in the last bits; hence a relative tolerance of 1e-15.
            EXPECT_NEAR(t.OutputTable[2][k], 1e-7 * k, 1e-7 * k * 1e-15);
            EXPECT_NEAR(t.OutputTable[4][k], 3e-7 * k, 3e-7 * k * 1e-15);
        }
        // mm in the file, cm in the table
        EXPECT_EQ(t.RefAl[1], 2.5 * 0.1);
        // Written as a product because 0.1 * 0.1 and 0.01 are different doubles, and the
        // comparison is exact.
        EXPECT_EQ(t.RefCu[2], 0.1 * 0.1);
        EXPECT_EQ(t.RefAl[3], 3 * 0.1);
        EXPECT_EQ(t.RefCu[3], 0);
    }
}

// One spoiled pair of files. A function returning "<absent>" means that its file is not written at
// all, which differs from returning an empty string, where an empty file is written.
struct Failure {
    std::string name;
    std::function<std::string()> attenuation;  // empty: a valid file
    std::function<std::string()> output;
    std::vector<std::string> inMessage;  // fragments the message must hold
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class DataFileFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(DataFileFailures, ReportFileAndPlaceAndLeaveModuleUntouched)
{
    const Failure& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("tavolin-datafiles-" + std::to_string(::getpid()));
    // The process id keeps concurrent runs apart, but cases within one process share the
    // directory, so leftovers of a case that stopped early are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto write = [&](const char* name, const std::function<std::string()>& make,
                           const std::string& valid) {
        // An empty std::function must be tested before it is called, since calling it throws.
        if (make && make() == "<absent>")
            return;
        std::ofstream(dir / name, std::ios::binary) << (make ? make() : valid);
    };

    TextWindow window;
    Module1 m(window);
    // A first, valid load, which the failed one must not disturb.
    write("Mus2018.dat", nullptr, Join(AttenuationFields(), 7, "\n"));
    write("default-output.op", nullptr, "h\n" + OutputLines(OutputFields()));
    ASSERT_FALSE(LoadDataFiles(m, dir));
    const auto muAl = m.MuAl;
    const auto table = m.OutputTable;
    const auto refAl = m.RefAl;

    // write() returns without touching the disk for "<absent>", so the valid files of the first
    // load have to be deleted here, or that case would find them.
    fs::remove(dir / "Mus2018.dat");
    fs::remove(dir / "default-output.op");
    write("Mus2018.dat", c.attenuation, Join(AttenuationFields(), 7, "\n"));
    write("default-output.op", c.output, "h\n" + OutputLines(OutputFields()));
    const auto err = LoadDataFiles(m, dir);
    ASSERT_TRUE(err);
    const std::string msg = err->Message();
    for (const std::string& part : c.inMessage)
        EXPECT_NE(msg.find(part), std::string::npos) << "message lacks \"" << part << "\":\n" << msg;
    EXPECT_EQ(m.MuAl, muAl);
    EXPECT_EQ(m.OutputTable, table);
    EXPECT_EQ(m.RefAl, refAl);
    fs::remove_all(dir);
}

std::string AttenuationWith(std::size_t index, const std::string& field)
{
    auto f = AttenuationFields();
    f[index] = field;
    return Join(f, 7, "\n");
}

std::string OutputWith(std::size_t index, const std::string& field)
{
    auto f = OutputFields();
    f[index] = field;
    return "header\n" + OutputLines(f);
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileFailures,
    ::testing::Values(
        Failure{"MissingAttenuation", [] { return std::string("<absent>"); }, nullptr,
                {"Mus2018.dat", "開けません"}},
        Failure{"MissingOutput", nullptr, [] { return std::string("<absent>"); },
                {"default-output.op", "開けません"}},
        Failure{"AttenuationEndsEarly",
                [] {
                    auto f = AttenuationFields();
                    // Leaves 2099 fields, so item 2100 is the first one missing.
                    f.pop_back();
                    return Join(f, 7, "\n");
                },
                nullptr, {"Mus2018.dat", "途中で終わって", "2099 個", "第 2100 項目"}},
        Failure{"EmptyAttenuation", [] { return std::string(); }, nullptr,
                {"Mus2018.dat", "途中で終わって", "第 1 項目"}},
        Failure{"TextField", [] { return AttenuationWith(7 * 4 + 2, "abc"); }, nullptr,
                {"Mus2018.dat", "5 行目", "第 31 項目", "\"abc\""}},
        Failure{"BlankSeparatedNumbers", [] { return AttenuationWith(0, "0.5 1.2"); }, nullptr,
                {"Mus2018.dat", "1 行目", "第 1 項目", "\"0.5 1.2\""}},
        Failure{"OverflowingNumber", [] { return AttenuationWith(7 * 299 + 6, "1e999"); }, nullptr,
                {"Mus2018.dat", "300 行目", "第 2100 項目", "大きすぎ"}},
        Failure{"NaNText", [] { return AttenuationWith(3, "nan"); }, nullptr,
                {"Mus2018.dat", "第 4 項目", "\"nan\""}},
        Failure{"HeaderOnlyOutput", nullptr, [] { return std::string("kV,CP,3ph,1ph\n"); },
                {"default-output.op", "途中で終わって", "0 個しか"}},
        Failure{"OutputEndsEarly", nullptr,
                [] {
                    auto f = OutputFields();
                    // Drops the last filtration, the 54th field.
                    f.resize(53);
                    return "h\n" + Join(f, 0, "\n");
                },
                {"default-output.op", "第 54 項目"}},
        Failure{"DescendingVoltages", nullptr, [] { return OutputWith(5, "75"); },
                {"default-output.op", "2 行目", "第 6 項目", "昇順ではありません", "80 kV の次が 75 kV"}},
        Failure{"RepeatedVoltage", nullptr, [] { return OutputWith(1, "40"); },
                {"default-output.op", "第 2 項目", "昇順ではありません"}},
        Failure{"LastVoltage140", nullptr,
                [] {
                    auto f = OutputFields();
                    // The voltages 30 to 140 still ascend, so it is the required last value of 150
                    // that refuses them, not the order check.
                    for (int k = 0; k < 12; ++k)
                        f[static_cast<std::size_t>(k)] = std::to_string(30 + 10 * k);
                    return "h\n" + OutputLines(f);
                },
                {"default-output.op", "第 12 項目", "140 kV", "150 kV"}},
        Failure{"TextInOutputTable", nullptr, [] { return OutputWith(20, "n/a"); },
                {"default-output.op", "3 行目", "第 21 項目", "\"n/a\""}}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

}  // namespace
