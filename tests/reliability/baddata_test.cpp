/*
 * Feeds damaged, odd and cut-off data files to LoadDataFiles and checks that they either load with
 * the right values or are refused with a message that tells the place. A case builds its text,
 * DataDirectory puts it beside the shipped other file, and a new Module1 loads the pair. Where a
 * refusal is expected, the model first takes the shipped tables and a snapshot, so that a
 * half-done load shows up as a difference. The last test carries a valid table of zeros on to the
 * computation.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "datafiles.h"
#include "datalocation.h"
#include "errorcheck.h"
#include "module1.h"
#include "module1files.h"
#include "module1snapshot.h"
#include "shippedtables.h"
#include "textwindow.h"

namespace {

using namespace tavolin;
namespace fs = std::filesystem;

enum class File { Attenuation, Output };

const char* NameOf(File f)
{
    return f == File::Attenuation ? kAttenuationFileName : kOutputFileName;
}
// Attenuation has 300 records of 7 fields, 2100 in all. Output has a row of 12 voltages and three
// rows of 14 fields, so 12 + 3 * 14 = 54.
int NeededFields(File f)
{
    return f == File::Attenuation ? 2100 : 54;
}
// The line that holds field 1: the output file has a header line before its numbers, the
// attenuation file has none.
int FirstLine(File f)
{
    return f == File::Attenuation ? 1 : 2;
}

std::string Shipped(File f)
{
    std::string text;
    const auto err = ReadWholeFile(fs::path(TAVOLIN_DATA_DIR) / NameOf(f), text);
    EXPECT_FALSE(err) << err->Message();
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& eol)
{
    std::string s;
    for (const auto& l : lines)
        s += l + eol;
    return s;
}

// The shipped file with field `field` (1-based) of line `line` (1-based) replaced.
std::string ShippedWith(File f, int line, int field, const std::string& text, const std::string& eol = "\n")
{
    // The line must have at least `field` fields: past the last comma find returns npos, and npos
    // + 1 wraps to 0, so the replacement would land back near the start of the line.
    auto lines = Lines(Shipped(f));
    std::string& l = lines[static_cast<std::size_t>(line - 1)];
    std::size_t start = 0;
    for (int k = 1; k < field; ++k)
        start = l.find(',', start) + 1;
    // The last field has no comma after it; find then gives npos and the line's length takes its
    // place.
    const std::size_t end = std::min(l.find(',', start), l.size());
    l.replace(start, end - start, text);
    return JoinLines(lines, eol);
}

// Adds whole pieces until at least `bytes` are reached, so the result can overshoot by less than
// one piece. The 14-byte line of zeros repeated to 14 * 300 gives exactly 300 lines, while the
// 11-byte trailer ends one byte past 10485760. The piece must not be empty, or the loop would not
// end.
std::string Repeat(const std::string& piece, std::size_t bytes)
{
    std::string s;
    s.reserve(bytes + piece.size());
    while (s.size() < bytes)
        s += piece;
    return s;
}

// The standard fixes the output of std::mt19937, so a seed gives the same bytes on each run and
// platform.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// The shipped output file with the voltage row replaced.
std::string OutputWithVoltages(const std::string& row)
{
    auto lines = Lines(Shipped(File::Output));
    lines[1] = row;
    return JoinLines(lines, "\n");
}

constexpr std::size_t k10MB = 10 * 1024 * 1024;

// A temporary directory holding the file under test beside the shipped other one.
class DataDirectory {
public:
    // The process id and the case name keep tests that run side by side apart. Leftovers under the
    // same name are removed first, and both shipped files are written so that a test has to
    // replace only the one it is about.
    explicit DataDirectory(const std::string& name)
        : path_(fs::temp_directory_path() / ("tavolin-baddata-" + std::to_string(::getpid()) + "-" + name))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
        for (File f : {File::Attenuation, File::Output})
            Write(f, Shipped(f));
    }
    ~DataDirectory() { fs::remove_all(path_); }
    void Write(File f, const std::string& text) const
    {
        // Binary mode keeps carriage returns and other control bytes as the case built them. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // load reads it.
        std::ofstream(path_ / NameOf(f), std::ios::binary | std::ios::trunc) << text;
    }
    std::string PathOf(File f) const { return (path_ / NameOf(f)).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct BadFile {
    // Serves as test name and as part of the directory name, so it must be unique and made of
    // ASCII letters, digits and underscores.
    std::string name;
    File file;
    // A function instead of a text, so that a 10 MB file is built while its test runs and not
    // together with all the others when the cases are listed.
    std::function<std::string()> make;
    // A file that is valid by the loading rules loads; otherwise its error must name this
    // line and field (0: not pinned) and hold these fragments.
    bool loads = false;
    int line = 0;
    int field = 0;
    std::vector<std::string> inMessage;
    std::function<void(const Module1&)> check; // what a valid file must load as
};

// A file whose error must name `line` and `field` (0: not pinned) and hold `inMessage`.
BadFile Fails(std::string name, File file, std::function<std::string()> make, int line, int field,
              std::vector<std::string> inMessage)
{
    return {std::move(name), file, std::move(make), false, line, field, std::move(inMessage), nullptr};
}

// A file that is valid by the loading rules, and what it must load as.
BadFile Loads(std::string name, File file, std::function<std::string()> make,
              std::function<void(const Module1&)> check)
{
    return {std::move(name), file, std::move(make), true, 0, 0, {}, std::move(check)};
}

// GoogleTest finds this by argument-dependent lookup and prints the name for the parameter;
// otherwise it would dump the bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

class BadDataFiles : public ::testing::TestWithParam<BadFile> {};

// Loads `text` as `file` into a Module1 that holds the shipped tables, and checks that a
// failure names the file and the place in a displayable message and changes nothing.
void ExpectClearFailure(File file, const std::string& text, const std::string& dirName, int line, int field,
                        const std::vector<std::string>& inMessage)
{
    const DataDirectory dir(dirName);
    dir.Write(file, text);
    TextWindow window;
    Module1 m(window);
    // The model has to hold good tables before the bad load; only then does the comparison with
    // `before` show that tables in use survive a refused file.
    ASSERT_FALSE(LoadShippedTables(m));
    const Module1Snapshot before(m);
    const auto err = LoadDataFiles(m, dir.Path());
    ASSERT_TRUE(err) << "the file loaded";
    const std::string message = err->Message();
    const std::string problems =
        DataFileErrorProblems(*err, text, dir.PathOf(file), NeededFields(file), FirstLine(file));
    EXPECT_EQ(problems, "") << message;
    EXPECT_TRUE(IsDisplayableText(message)) << "message is not displayable text:\n" << message;
    // Where random contents first fail is not known beforehand, so those cases pass 0 for line and
    // field; DataFileErrorProblems still judges the error against the text.
    if (line > 0) {
        EXPECT_EQ(err->line, line) << message;
    }
    if (field > 0) {
        EXPECT_EQ(err->field, field) << message;
    }
    for (const std::string& part : inMessage)
        EXPECT_NE(message.find(part), std::string::npos) << "message lacks \"" << part << "\":\n" << message;
    // A runaway field is quoted in part only.
    EXPECT_LT(message.size(), 1000u);
    EXPECT_EQ(before.Differences(Module1Snapshot(m)), "");
}

TEST_P(BadDataFiles, ClearMessageOrCorrectLoad)
{
    const BadFile& c = GetParam();
    const std::string text = c.make();
    if (!c.loads) {
        ExpectClearFailure(c.file, text, c.name, c.line, c.field, c.inMessage);
        return;
    }
    const DataDirectory dir(c.name);
    dir.Write(c.file, text);
    TextWindow window;
    // This model does not get the shipped tables first, so a check for shipped values cannot pass
    // on leftovers.
    Module1 m(window);
    const auto err = LoadDataFiles(m, dir.Path());
    ASSERT_FALSE(err) << err->Message();
    if (c.check)
        c.check(m);
}

void ExpectAllZero(const Module1& m)
{
    const Grid zero{};
    for (const Grid* g : {&m.MuW, &m.MuAl, &m.MuCu, &m.MuSpare, &m.MuEnAir, &m.MuEnWater})
        EXPECT_EQ(*g, zero);
}

// Loads the shipped pair into a second model and compares without tolerance: the same digits read
// by the same loader must give the same doubles.
void ExpectShippedAttenuation(const Module1& m)
{
    TextWindow window;
    Module1 shipped(window);
    ASSERT_FALSE(LoadShippedTables(shipped));
    EXPECT_EQ(m.MuW, shipped.MuW);
    EXPECT_EQ(m.MuAl, shipped.MuAl);
    EXPECT_EQ(m.MuCu, shipped.MuCu);
    EXPECT_EQ(m.MuEnAir, shipped.MuEnAir);
    EXPECT_EQ(m.MuEnWater, shipped.MuEnWater);
}

void ExpectShippedOutput(const Module1& m)
{
    TextWindow window;
    Module1 shipped(window);
    ASSERT_FALSE(LoadShippedTables(shipped));
    EXPECT_EQ(m.OutputTable, shipped.OutputTable);
    EXPECT_EQ(m.RefAl, shipped.RefAl);
    EXPECT_EQ(m.RefCu, shipped.RefCu);
}

// Parts of the loader's messages that tell one reason for refusal from another. They are searched
// for as they stand, so rewording a message means changing its fragment here too.
const std::string kEnds = "途中で終わって";
const std::string kNotANumber = "数値として読めない";
const std::string kTooLarge = "大きすぎ";
const std::string kNotAscending = "昇順ではありません";
const std::string kEmpty = "空の項目があります";

std::vector<BadFile> Cases()
{
    const File A = File::Attenuation;
    const File O = File::Output;
    return {
        // Fields that are not one number. A Fortran exponent, a decimal comma with
        // semicolons (a spreadsheet saved under a German locale), tabs between the fields.
        Fails("FortranExponent", A, [=] { return ShippedWith(A, 3, 2, "3.1719D+04"); }, 3, 16,
              {kNotANumber, "\"3.1719D+04\""}),
        Fails("TwoPoints", A, [=] { return ShippedWith(A, 7, 4, "1.2.3"); }, 7, 46, {kNotANumber}),
        Fails("MarkerWithoutExponent", O, [=] { return ShippedWith(O, 3, 5, "1.7e"); }, 3, 17, {kNotANumber}),
        Fails("DoubleSign", O, [=] { return ShippedWith(O, 4, 13, "--2.5"); }, 4, 39, {kNotANumber}),
        Fails("LonePoint", A, [=] { return ShippedWith(A, 300, 7, "."); }, 300, 2100, {kNotANumber}),
        Fails("HexNumber", A, [=] { return ShippedWith(A, 1, 1, "0x1p-1"); }, 1, 1, {kNotANumber}),
        Fails("FullWidthDigitsInAFile", A, [=] { return ShippedWith(A, 2, 3, "３１９８．８９５"); }, 2, 10,
              {kNotANumber, "３１９８．８９５"}),
        Fails("SemicolonsAndDecimalCommas", A,
              [] { return std::string("0,5;178156,6;18205,85;48852,67;0;14475,9;1279,965\n"); }, 1, 2,
              {kNotANumber, "\"5;178156\""}),
        Fails("TabSeparated", O,
              [] { return std::string("kV\n40\t50\t60\t70\t80\t90\t100\t110\t120\t130\t140\t150\n"); }, 2, 1,
              {kNotANumber}),

        // Empty files and files of separators only. An empty field would read as 0 and shift
        // every later one, so the first is refused where it is.
        Fails("EmptyOutputFile", O, [] { return std::string(); }, 2, 1, {kEnds, "0 個しか"}),
        Fails("OnlyByteOrderMark", A, [] { return std::string("\xEF\xBB\xBF"); }, 1, 1, {kEnds}),
        Fails("OnlyLineEnds", O, [] { return std::string("\n\n\n"); }, 2, 1, {kEmpty, "管電圧の 1 個目"}),
        Fails("TooFewCommas", A, [] { return std::string(2099, ','); }, 1, 1, {kEmpty}),
        Fails("OnlyCommas", A, [] { return std::string(2100, ','); }, 1, 1, {kEmpty, "第 1 記録（0.5 keV）の1 列目"}),
        Fails("OnlyCRLFs", A, [] { return Repeat("\r\n", 2 * 2100); }, 1, 1, {kEmpty}),
        Fails("OnlyBlanksAndCommas", A, [] { return Repeat(" \t,", 3 * 2100); }, 1, 1, {kEmpty}),
        Fails("OutputOfOnlySeparators", O, [] { return "header\n" + std::string(54, ','); }, 2, 1, {kEmpty}),
        Loads(
            "AllZeros", A, [] { return Repeat("0,0,0,0,0,0,0\n", 14 * 300); }, ExpectAllZero),

        // 10 MB files.
        Fails("TenMegabyteNumber", A, [] { return std::string(k10MB, '7'); }, 1, 1,
              {kTooLarge, "\"7777777777"}),
        Fails("TenMegabyteZeroFraction", A, [] { return "0." + std::string(k10MB, '0') + "1"; }, 1, 2,
              {kEnds, "1 個しか"}),
        Fails("TenMegabyteOutputBody", O, [] { return "kV\n" + std::string(k10MB, '4'); }, 2, 1, {kTooLarge}),
        Loads(
            "TenMegabyteTrailer", A, [=] { return Shipped(A) + Repeat("1234567890,", k10MB); },
            ExpectShippedAttenuation),
        Loads(
            "TenMegabyteHeader", O,
            [=] {
                std::string text = Shipped(O);
                return std::string(k10MB, '9') + text.substr(text.find('\n'));
            },
            ExpectShippedOutput),

        // Binary contents, and text in encodings other than UTF-8: the quoted field must not
        // garble or cut the message.
        Fails("RandomBytes", A, [] { return RandomBytes(65536, 1); }, 0, 0, {}),
        Fails("RandomOutputBytes", O, [] { return "kV\n" + RandomBytes(65536, 2); }, 0, 0, {}),
        Fails("NulBytes", A, [] { return std::string(4096, '\0'); }, 1, 1, {kNotANumber}),
        Fails("Utf16File", A,
              [=] {
                  const std::string utf8 = Shipped(A);
                  std::string utf16 = "\xFF\xFE";
                  for (char c : utf8) {
                      utf16.push_back(c);
                      utf16.push_back('\0');
                  }
                  return utf16;
              },
              1, 1, {kNotANumber}),
        Fails("ShiftJisField", A, [=] { return ShippedWith(A, 5, 2, "\x83\x7B\x83\x8B\x83\x67"); }, 5, 30,
              {kNotANumber}),
        Fails("LongJapaneseField", A, [=] { return ShippedWith(A, 1, 2, Repeat("あ", 14 * 3)); }, 1, 2,
              {kNotANumber}),
        Loads(
            "ShiftJisHeader", O,
            [=] {
                std::string text = Shipped(O);
                // These bytes are not valid UTF-8, but they stand in the header, whose text has no
                // bearing on the tables.
                return "\x8A\xC7\x93\x64\x88\xB3" + text.substr(text.find('\n'));
            },
            ExpectShippedOutput),

        // Header-only output files, whatever the line end.
        Fails("HeaderWithoutLineEnd", O, [] { return std::string("kV, CP, 3ph, 1ph"); }, 2, 1,
              {kEnds, "0 個しか"}),
        Fails("HeaderCRLF", O, [] { return std::string("kV, CP, 3ph, 1ph\r\n"); }, 2, 1, {kEnds}),
        Fails("HeaderCR", O, [] { return std::string("kV, CP, 3ph, 1ph\r"); }, 2, 1, {kEnds}),

        // Voltages: descending anywhere, reaching 150 kV or not.
        Fails("AllDescending", O,
              [] { return OutputWithVoltages("150,140,130,120,110,100,90,80,70,60,50,40"); }, 2, 2,
              {kNotAscending, "150 kV の次が 140 kV"}),
        Fails("LastPairDescending", O,
              [] { return OutputWithVoltages("40,50,60,70,80,90,100,110,120,130,150,140"); }, 2, 12,
              {kNotAscending, "150 kV の次が 140 kV"}),
        Fails("LastVoltageJustBelow150", O,
              [] { return OutputWithVoltages("40,50,60,70,80,90,100,110,120,130,140,149.999"); }, 2, 12,
              {"149.999 kV", "150 kV"}),
        Fails("NegativeVoltages", O,
              [] { return OutputWithVoltages("-110,-100,-90,-80,-70,-60,-50,-40,-30,-20,-10,0"); }, 2, 12,
              {"0 kV", "150 kV"}),
        Loads(
            "LastVoltageExactly150", O,
            [] { return OutputWithVoltages("40,50,60,70,80,90,100,110,120,130,140,150"); },
            [](const Module1& m) { EXPECT_EQ(m.OutputTable[1][12], 150); }),
        Loads(
            "LastVoltageHuge", O,
            [] { return OutputWithVoltages("40,50,60,70,80,90,100,110,120,130,140,1e300"); },
            [](const Module1& m) { EXPECT_EQ(m.OutputTable[1][12], 1e300); }),

        // NaN and infinity in their text forms, and exponents beyond double range.
        Fails("Inf", A, [=] { return ShippedWith(A, 10, 6, "inf"); }, 10, 69, {kNotANumber, "\"inf\""}),
        Fails("MinusInfinity", O, [=] { return ShippedWith(O, 5, 1, "-Infinity"); }, 5, 41, {kNotANumber}),
        Fails("NaNVoltage", O, [=] { return ShippedWith(O, 2, 3, "NaN"); }, 2, 3, {kNotANumber}),
        Fails("OverflowingOutput", O, [=] { return ShippedWith(O, 3, 12, "5.5750e309"); }, 3, 24,
              {kTooLarge}),
        Fails("NegativeOverflow", A, [=] { return ShippedWith(A, 200, 4, "-1e400"); }, 200, 1397,
              {kTooLarge}),
        Loads(
            "UnderflowReadsAsZero", A, [=] { return ShippedWith(A, 1, 5, "1e-400"); },
            [](const Module1& m) { EXPECT_EQ(m.MuSpare[1], 0); }),

        // Line ends: the place of an error is counted the same with LF, CRLF, CR only and a mix.
        Fails("ErrorLineWithLF", A, [=] { return ShippedWith(A, 150, 3, "x", "\n"); }, 150, 1046,
              {"150 行目"}),
        Fails("ErrorLineWithCRLF", A, [=] { return ShippedWith(A, 150, 3, "x", "\r\n"); }, 150, 1046,
              {"150 行目"}),
        Fails("ErrorLineWithCR", A, [=] { return ShippedWith(A, 150, 3, "x", "\r"); }, 150, 1046,
              {"150 行目"}),
        Fails("ErrorLineWithMixedEnds", A,
              [=] {
                  auto lines = Lines(ShippedWith(A, 150, 3, "x"));
                  std::string s;
                  const char* eols[] = {"\n", "\r\n", "\r"};
                  for (std::size_t k = 0; k < lines.size(); ++k)
                      s += lines[k] + eols[k % 3];
                  return s;
              },
              150, 1046, {"150 行目"}),
        Fails("ErrorLineAfterCRHeader", O,
              [=] {
                  // With CR as the only line end, a reader that looked for LF alone would take the
                  // whole file for the header. The expected field is 12 + 14 + 2 = 28.
                  std::string text = ShippedWith(O, 4, 2, "y", "\r");
                  return "\xEF\xBB\xBF" + text;
              },
              4, 28, {"4 行目"}),
    };
}

// The generator names a test after its case, as in
// Files/BadDataFiles.ClearMessageOrCorrectLoad/TwoPoints, so a filter can run one case.
INSTANTIATE_TEST_SUITE_P(Files, BadDataFiles, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(TruncatedDataFiles, EveryRecordBoundaryEndsEarlyWithTheCount)
{
    struct Boundary {
        File file;
        std::vector<std::string> lines;
        int header;              // lines before the numbers
        std::vector<int> counts; // fields read after each line
    };
    const auto attenuation = Lines(Shipped(File::Attenuation));
    std::vector<int> attenuationCounts;
    // Stops at 299, since 300 records are the complete file; the counts run 7, 14 and so on to
    // 2093. The output counts below likewise stop at 40 of 54.
    for (int k = 1; k <= 299; ++k)
        attenuationCounts.push_back(7 * k);
    const Boundary boundaries[] = {
        {File::Attenuation, attenuation, 0, attenuationCounts},
        {File::Output, Lines(Shipped(File::Output)), 1, {12, 26, 40}},
    };
    for (const Boundary& b : boundaries) {
        for (std::size_t r = 0; r < b.counts.size() + 1; ++r) {
            // r = 0: nothing but the header (or nothing at all); r: the first r lines of numbers.
            const int read = r == 0 ? 0 : b.counts[r - 1];
            const std::vector<std::string> kept(b.lines.begin(),
                                                b.lines.begin() + static_cast<std::ptrdiff_t>(b.header + r));
            for (const std::string eol : {"\n", ""}) {
                std::string text = JoinLines(kept, "\n");
                // JoinLines ended the last line, so that one byte is taken off again. With r = 0
                // the attenuation text is empty, and pop_back on it would be undefined.
                if (eol.empty() && !text.empty())
                    text.pop_back();
                SCOPED_TRACE(std::string(NameOf(b.file)) + " cut after " + std::to_string(b.header + r) +
                             " lines" + (eol.empty() ? " without the last line end" : ""));
                // The place is the line of the last number read or the line after it, where
                // the next one was due.
                const int lastLine = b.header + static_cast<int>(r);
                const DataDirectory dir("truncated");
                dir.Write(b.file, text);
                TextWindow window;
                Module1 m(window);
                ASSERT_FALSE(LoadShippedTables(m));
                const Module1Snapshot before(m);
                const auto err = LoadDataFiles(m, dir.Path());
                ASSERT_TRUE(err);
                // The error points at the first absent field, for example 27 after 26 were read.
                EXPECT_EQ(err->field, read + 1) << err->Message();
                EXPECT_TRUE(err->line == std::max(lastLine, FirstLine(b.file)) || err->line == lastLine + 1)
                    << "line " << err->line << " for a file of " << lastLine << " lines";
                const std::string message = err->Message();
                EXPECT_NE(message.find(kEnds), std::string::npos) << message;
                // The leading 、 pins the whole number: without it a message saying 217 would also
                // satisfy a search for 7.
                EXPECT_NE(message.find("、" + std::to_string(read) + " 個しか"), std::string::npos)
                    << message;
                EXPECT_EQ(DataFileErrorProblems(*err, text, dir.PathOf(b.file), NeededFields(b.file),
                                                FirstLine(b.file)),
                          "");
                EXPECT_EQ(before.Differences(Module1Snapshot(m)), "");
                // The many remaining cuts would probably repeat the same failure, so the first
                // failing one ends the test.
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(AllZeroAttenuationTable, LoadsButEveryComputationIsRefused)
{
    // A file of zeros in the record layout is a valid table; with no air absorption no dose
    // can be derived, and the OK must say so instead of showing numbers.
    const DataDirectory dir("zeros");
    // The output file stays the shipped one, so the load succeeds and the refusal has to come from
    // the computation.
    dir.Write(File::Attenuation, Repeat("0,0,0,0,0,0,0\n", 14 * 300));
    TextWindow window;
    Module1 m(window);
    ASSERT_FALSE(LoadDataFiles(m, dir.Path()));
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE("rectifier " + std::to_string(type));
        m.RectifierType = type;
        m.ExposureSource = 2;
        // Cleared in each round, so the count of 1 below covers this computation alone.
        window.warnings.clear();
        EXPECT_FALSE(m.ComputeQuantities());
        ASSERT_EQ(window.warnings.size(), 1u);
        // The fault is in the attenuation file, so the warning must send the user there.
        EXPECT_NE(window.warnings[0].find("Mus2018.dat"), std::string::npos) << window.warnings[0];
        // No result may have reached the window before the refusal.
        for (auto label : {ResultLabel::Label17, ResultLabel::Label18, ResultLabel::Label19,
                           ResultLabel::Label20, ResultLabel::Label21})
            EXPECT_EQ(window.Result(label), "");
    }
}

} // namespace
