/*
 * Feeds damaged and intact copies of the two data files to their parsers and checks the error that
 * comes back, or the numbers. The helpers build the input text, either a fixture as it stands or
 * the shipped file with a change made in memory. A parser returns an empty optional on success, so
 * the tests assert its state before they read the error. Positions are checked as a line together
 * with a field number that runs on through the whole file.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafiles.h"
#include "datalocation.h"

namespace {

using namespace tavolin;

std::string ReadText(const std::string& path)
{
    // A helper that returns a value can't use ASSERT, which needs a void function. A failed read
    // is therefore recorded and the text is returned anyway; err is dereferenced only when the
    // check fails.
    std::string text;
    const auto err = ReadWholeFile(path, text);
    EXPECT_FALSE(err) << err->Message();
    return text;
}

std::string ReadFixture(const std::string& name) { return ReadText(std::string(TAVOLIN_BADFILES_DIR) + "/" + name); }

std::string ShippedAttenuation() { return ReadText(std::string(TAVOLIN_DATA_DIR) + "/Mus2018.dat"); }

// The shipped attenuation file with `extra` appended to line `line` (1-based).
std::string AttenuationWithLine(int line, const std::string& extra)
{
    std::istringstream in(ShippedAttenuation());
    std::string out, l;
    // getline strips the line end, so one is put back; the result ends with a newline even if the
    // file did not. A line number beyond the file changes nothing.
    for (int n = 1; std::getline(in, l); ++n)
        out += l + (n == line ? extra : "") + "\n";
    return out;
}

// One damaged text with the error expected of it.
struct BadFile {
    const char* name;
    std::string text;
    // Chooses the parser: true for the attenuation file, false for the output table.
    bool attenuation;
    const char* code;
    int line;
    int field;
    std::vector<std::string> ja;  // fragments of the Japanese message
    std::vector<std::string> en;  // fragments of the English one
};

// Each slip the issue reports as loading silently, and a few of its relatives: every one is
// refused where it is, naming the line, the field and what the layout has there.
TEST(BadDataFiles, EachSlipIsRefusedWhereItIs)
{
    // In the output file 12 voltages come first, then records of 14 numbers. Constant potential
    // thus starts at field 13, three-phase 12-pulse at 12 + 14 + 1 = 27, and the last field is 12
    // + 3 * 14 = 54.
    const std::vector<BadFile> cases{
        {"a 13th tube voltage", ReadFixture("thirteen-voltages.op"), false, "line_ends_inside_record", 2, 13,
         {"2 行目", "第 13 項目", "この行の数値は 13 個", "\"160\"", "定電圧の出力と基準濾過の記録（14 個）の 1 個目"},
         {"line 2", "number 13", "holds 13 numbers", "number 1 of the 14 of the outputs and reference filtration of constant potential"}},
        {"a 13th output on the single-phase line", ReadFixture("thirteenth-output.op"), false,
         "line_goes_on_after_last_record", 5, 54, {"5 行目", "第 54 項目", "単相全波の出力と基準濾過の記録", "\"0\""},
         {"line 5", "goes on after the last record", "single-phase full-wave"}},
        {"a stray empty line", ReadFixture("stray-empty-line.op"), false, "field_empty", 4, 27,
         {"4 行目", "第 27 項目", "空の項目", "三相12の出力の 1 個目"}, {"line 4", "number 27", "output 1 of three-phase 12-pulse"}},
        {"a trailing comma", ReadFixture("trailing-comma.op"), false, "field_empty", 2, 13,
         {"2 行目", "第 13 項目", "定電圧の出力の 1 個目"}, {"line 2", "an empty field"}},
        {"an empty field", ReadFixture("empty-field.op"), false, "field_empty", 3, 14,
         {"3 行目", "第 14 項目", "定電圧の出力の 2 個目"}, {"output 2 of constant potential"}},
        {"an 8th coefficient", AttenuationWithLine(17, ",0"), true, "line_ends_inside_record", 17, 120,
         {"17 行目", "第 120 項目", "第 18 記録（9 keV）（7 個）の 1 個目"}, {"line 17", "record 18 (9 keV)"}},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DataFileError> err;
        if (c.attenuation) {
            AttenuationTables t;
            err = ParseAttenuationFile(c.text, "Mus2018.dat", t);
        } else {
            OutputTables t;
            err = ParseOutputFile(c.text, "default-output.op", t);
        }
        // Must stop here without an error, as the checks below dereference it; the remaining cases
        // are then not run.
        ASSERT_TRUE(err);
        EXPECT_EQ(err->Code(), c.code) << err->Message();
        EXPECT_EQ(err->line, c.line);
        EXPECT_EQ(err->field, c.field);
        const std::string ja = err->Message();
        const std::string en = err->English();
        for (const std::string& f : c.ja)
            EXPECT_NE(ja.find(f), std::string::npos) << "lacks \"" << f << "\":\n" << ja;
        for (const std::string& f : c.en)
            EXPECT_NE(en.find(f), std::string::npos) << "lacks \"" << f << "\":\n" << en;
    }
}

TEST(BadDataFiles, ARecordSplitOverTwoLinesIsRefused)
{
    std::string text = ShippedAttenuation();
    // Break record 5 after its third number.
    std::size_t at = 0;
    for (int n = 0; n < 4; ++n)
        at = text.find('\n', at) + 1;
    for (int n = 0; n < 3; ++n)
        at = text.find(',', at) + 1;
    // Overwriting the third comma keeps the count of numbers the same; only the line structure is
    // broken.
    text[at - 1] = '\n';
    AttenuationTables t;
    const auto err = ParseAttenuationFile(text, "Mus2018.dat", t);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Code(), "line_ends_inside_record");
    EXPECT_EQ(err->line, 5);
    // Four whole records are 28 numbers, and the third of the fifth is 31, the last one before the
    // break.
    EXPECT_EQ(err->field, 31);
}

TEST(BadDataFiles, TheShippedTableWithWindowsLineEndsLoadsWithTheSameNumbers)
{
    OutputTables shipped, crlf;
    ASSERT_FALSE(ParseOutputFile(ReadText(std::string(TAVOLIN_DATA_DIR) + "/default-output.op"), "default-output.op", shipped));
    const auto err = ParseOutputFile(ReadFixture("windows-line-ends.op"), "default-output.op", crlf);
    ASSERT_FALSE(err) << err->Message();
    EXPECT_EQ(crlf.OutputTable, shipped.OutputTable);
    EXPECT_EQ(crlf.RefAl, shipped.RefAl);
    EXPECT_EQ(crlf.RefCu, shipped.RefCu);
    EXPECT_TRUE(IsShippedOutputTable(crlf));
    // Fixed numbers from the table: comparing the two parses alone would also pass if both were
    // wrong in the same way. Column 12 is the highest voltage.
    EXPECT_EQ(shipped.OutputTable[1][12], 150);
    EXPECT_EQ(shipped.OutputTable[4][12], 2.8754e-06);
}

}  // namespace
