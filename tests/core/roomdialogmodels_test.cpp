/*
 * Checks the logic behind two dialogs without opening any window: a table of patient exams
 * compared with reference levels, and a comparison of quality measurements with the model. Texts
 * go in as a file or entry field would supply them, and cells, summaries, CSV and report text come
 * out. The opening and reading calls return an empty optional on success and a reason on failure,
 * so ASSERT_FALSE around them means that they worked. The calculations use the shipped data files,
 * read once and shared by the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "calibration.h"
#include "datalocation.h"
#include "examtablemodel.h"
#include "qacomparisonmodel.h"
#include "resultformat.h"
#include "shippeddata.h"

using namespace tavolin;

namespace {

// Two exams with figures, one without a distance.
const char* const kExams =
    "name,kv,mas,inherent,al,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n"
    "abdomen,80,20,2.5,1,1,,100,20,16,25,3.01\n"
    "chest,100,2,2.5,1,1,150,,,20,20,3.97\n"
    "nothing,80,20,2.5,1,1,,,,20,20,\n";

// Looks a column up by key, so the tests survive reordering. An unknown key records a failure
// without stopping the test and returns 0, which keeps the caller's indexing within the row.
std::size_t Column(std::string_view key)
{
    const auto columns = ExamTableModel::Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].key == key)
            return c;
    ADD_FAILURE() << "no column " << key;
    return 0;
}

// Starts from the default entries and overwrites the ones named in set. Entries and kQaEntryFields
// run in parallel, so the position of a key is the position of its text. A misspelt key matches
// nothing and leaves the defaults unchanged without a failure.
QaEntries Entries(std::initializer_list<std::pair<std::string_view, std::string>> set)
{
    QaEntries e = DefaultQaEntries();
    for (const auto& [key, text] : set)
        for (std::size_t k = 0; k < kQaEntryFields.size(); ++k)
            if (kQaEntryFields[k].key == key)
                e[k] = text;
    return e;
}

}  // namespace

// The cells, the flag against the DRL and its removal; a refused row keeps its place with the
// reason; a file that is not CSV leaves the table held as it was.
TEST(ExamTableModel, RowsFlagsAndRefusals)
{
    ExamTableModel m;
    EXPECT_FALSE(m.HasTable());
    EXPECT_FALSE(m.Summary().empty());  // what to open first
    ASSERT_FALSE(m.OpenExams(kExams, "/rooms/room3/exams.csv", ShippedDataFiles()));
    // Opened after the exams on purpose: the rows already held must pick up their ratio and flag
    // from the new levels.
    ASSERT_FALSE(m.OpenDrl("name,mGy\nabdomen,1.5\nchest,0.1\n", "drl.csv", ShippedDataFiles()));
    ASSERT_EQ(m.Rows().size(), 3u);
    for (const ExamTableViewRow& r : m.Rows())
        EXPECT_EQ(r.cells.size(), ExamTableModel::Columns().size());

    // ESAK 1.8897 mGy (tavolin-calc --exams for the same file) against 1.5: 1.26, above.
    const ExamTableViewRow& abdomen = m.Rows()[0];
    EXPECT_EQ(abdomen.cells[Column("name")], "abdomen");
    EXPECT_EQ(abdomen.cells[Column("line")], "2");
    // No focus-skin distance is given for this exam, so it follows from the other two: 100 - 20 =
    // 80 cm.
    EXPECT_EQ(abdomen.cells[Column("fsd_used")], "80.0");
    // Side of the square with the same area as the field: the root of 16 * 25 = 400 is 20.
    EXPECT_EQ(abdomen.cells[Column("field_side_cm")], "20.0");
    EXPECT_EQ(abdomen.cells[Column("backscatter")], "1.382");
    EXPECT_EQ(abdomen.cells[Column("hvl1_used_mm_al")], "3.01（実測）");
    EXPECT_EQ(abdomen.cells[Column("drl_ratio")], "1.26 超過");
    EXPECT_TRUE(abdomen.aboveDrl);
    EXPECT_FALSE(m.Rows()[1].aboveDrl);
    // A ratio below 1 is shown without the mark that the first row carries.
    EXPECT_EQ(m.Rows()[1].cells[Column("drl_ratio")], "0.90");

    // This exam has neither a focus-skin distance nor the pair it could be derived from. Its
    // inputs stay visible while the calculated cell is empty.
    const ExamTableViewRow& nothing = m.Rows()[2];
    EXPECT_TRUE(nothing.refused);
    EXPECT_EQ(nothing.cells[Column("esak_mgy")], "");
    EXPECT_EQ(nothing.cells[Column("kv")], "80");
    EXPECT_EQ(nothing.note, "計算できません: 焦点－皮膚間距離か、焦点－受像面間距離と患者の厚さを入力してください。");
    EXPECT_NE(m.Summary().find("4 行目 (nothing)"), std::string::npos) << m.Summary();
    EXPECT_NE(m.Summary().find("DRL を超える検査: 1"), std::string::npos) << m.Summary();

    // The suggested names are built from the file name alone; the directory of the opened path is
    // dropped.
    EXPECT_EQ(m.SuggestedCsvName(), "exams-入射表面線量.csv");
    EXPECT_EQ(m.SuggestedReportName(), "exams-報告.pdf");
    EXPECT_EQ(m.SuggestedReportHtmlName(), "exams-報告.html");
    EXPECT_EQ(m.Csv(), ExamTableCsv(m.Results()));

    // The opening quote is never closed, so the whole file is refused, and the path and rows of
    // the earlier file must survive.
    const auto bad = m.OpenExams("name,kv\n\"abdomen,80\n", "bad.csv", ShippedDataFiles());
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->rfind("bad.csv: ", 0), 0u) << *bad;
    EXPECT_EQ(m.ExamFile(), "/rooms/room3/exams.csv");
    EXPECT_EQ(m.Rows().size(), 3u);
    // A negative level is refused in the same way and leaves the earlier DRL file in force.
    EXPECT_TRUE(m.OpenDrl("name,mGy\nabdomen,-1\n", "drl2.csv", ShippedDataFiles()));
    EXPECT_EQ(m.DrlFile(), "drl.csv");

    m.ClearDrl(ShippedDataFiles());
    EXPECT_FALSE(m.Rows()[0].aboveDrl);
    EXPECT_EQ(m.Rows()[0].cells[Column("drl_ratio")], "");
    EXPECT_EQ(m.Summary().find("DRL を超える"), std::string::npos);
}

// The report names the files in use, the output file's header line and the date.
TEST(ExamTableModel, ReportNamesTheDataFilesAndDate)
{
    ExamTableModel m;
    ASSERT_FALSE(m.OpenExams(kExams, "exams.csv", ShippedDataFiles()));
    DataFilesInUse files{"/data/Mus2018.dat", "/room/default-output.op", "default-output.op", false, "aaa", "bbb"};
    // The output text starts with a byte order mark and ends its lines with CR LF. Finding the
    // header directly followed by <br> shows that the carriage return does not reach the report.
    const std::string html = m.ReportHtml(files, "\xEF\xBB\xBFRoom output table of Room 3\r\n40,50\r\n", "2026-12-25");
    for (const char* s : {"2026-12-25", "/data/Mus2018.dat", "/room/default-output.op", "Room output table of Room 3<br>",
                          "SHA-256 bbb", "abdomen", "指定なし"})
        EXPECT_NE(html.find(s), std::string::npos) << s;
    EXPECT_EQ(html.find("同梱の平均的出力データ"), std::string::npos);
}

// Entries that do not read are refused with the entry's caption; a measured output equal to
// the typical table's plus 10 % gives 1.1: 80 kV constant potential, 1.7411e-06 C/kg per mAs at
// 1 m, 33.97 Gy per C/kg, four times that at 50 cm.
TEST(QaComparisonModel, ComparisonAndRefusals)
{
    // The refusal is matched from its first character, so the caption of the faulty entry must
    // lead the message. In the first case the HVL is valid and only the angle is bad.
    const struct {
        std::initializer_list<std::pair<std::string_view, std::string>> set;
        const char* refusal;  // its start
    } refused[] = {
        {{{"hvl", "80:3"}, {"angle", "x"}}, "ターゲット角度: \"x\""},
        {{{"hvl", "80-3"}}, "第1半価層の実測: \"80-3\""},
        {{{"output", "80:1,100"}}, "空気カーマ / mAs の実測: \"80:1,100\""},
        {{}, "第1半価層の実測 を入力するか"},
    };
    for (const auto& c : refused) {
        const QaComparisonView v = CompareQaEntries(Entries(c.set), 1, ShippedDataFiles());
        EXPECT_FALSE(v.table);
        EXPECT_EQ(v.refusal.rfind(c.refusal, 0), 0u) << v.refusal;
    }

    // The arguments must agree with the default entries used below, or the expected deviation
    // would no longer be -4.76.
    const double model = *ModelHvl1(80, {1, 12}, 2.5, 0, ShippedDataFiles());
    // The output follows from 1.7411e-06 * 33.97 = 59.145 µGy at 1 m, times 4 at 50 cm = 236.58,
    // plus 10 % = 260.2387. FormatShortest keeps the HVL exact through its text form.
    const QaComparisonView v = CompareQaEntries(
        Entries({{"hvl", "80: " + FormatShortest(model * 1.05)}, {"output", "80:260.2387348"}, {"distance", "50"}}), 1,
        ShippedDataFiles());
    ASSERT_TRUE(v.table) << v.refusal;
    ASSERT_EQ(v.table->rows.size(), 2u);
    ASSERT_EQ(v.table->columns.size(), 6u);
    EXPECT_EQ(v.table->rows[0][4], "-4.76");  // (1 / 1.05 - 1) * 100
    EXPECT_EQ(v.table->rows[1][3], "1.7411e-06");
    EXPECT_EQ(v.table->rows[1][5], "1.1000");
    EXPECT_EQ(v.table->csv.rfind("quantity,kv,measured,reference,delta_percent,ratio\r\n", 0), 0u);
}

TEST(QaComparisonModel, MeasurementCsv)
{
    QaEntries e = Entries({{"distance", "75"}});
    // The empty kerma cell at 100 kV is skipped rather than read as zero, so the second entry
    // holds a single pair.
    ASSERT_FALSE(ReadQaMeasurementCsv("kv,hvl1_mm_al,air_kerma_ugy_per_mas\r\n80,3.0,98.7\r\n100,3.6,\r\n", e));
    EXPECT_EQ(e[0], "80:3.0,100:3.6");
    EXPECT_EQ(e[1], "80:98.7");
    EXPECT_EQ(e[2], "75");  // the other entries stay

    const struct {
        const char* text;
        const char* reason;  // a part of it
    } bad[] = {
        {"kv,note\n80,x\n", "hvl1_mm_al"},
        {"hvl1_mm_al\n3\n", "kv と"},
        {"kv,hvl1_mm_al\n80,3\n9O,3\n", "3 行目: 管電圧 (kV): \"9O\""},
        {"kv,hvl1_mm_al\n80,3 mm\n", "2 行目: 第1半価層の実測: \"3 mm\""},
    };
    for (const auto& c : bad) {
        QaEntries kept = DefaultQaEntries();
        const auto reason = ReadQaMeasurementCsv(c.text, kept);
        ASSERT_TRUE(reason) << c.text;
        EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        // The valid first data row must not have been stored either: a file is taken as a whole or
        // not at all.
        EXPECT_EQ(kept, DefaultQaEntries());
    }
}

// The fit gives back the filtration an HVL1 was computed with; the room's table, the
// measurement at its kV.
TEST(QaComparisonModel, FitAndRoomOutput)
{
    // The rectifier type passed to the fit, 2, has to be the one the HVL was computed with;
    // otherwise the fit would not return to 3.3 mm.
    const double hvl = *ModelHvl1(80, {2, 12}, 3.3, 0, ShippedDataFiles());
    const QaFitView fit = FitQaEntries(Entries({{"hvl", "80:" + FormatShortest(hvl)}}), 2, ShippedDataFiles());
    ASSERT_TRUE(fit.table) << fit.refusal;
    EXPECT_NE(fit.summary.find("3.30 mmAl"), std::string::npos) << fit.summary;
    ASSERT_EQ(fit.table->rows.size(), 1u);
    EXPECT_EQ(fit.table->csv.rfind("total_al_mm,3.3\r\n", 0), 0u) << fit.table->csv;
    EXPECT_FALSE(FitQaEntries(Entries({{"hvl", "80:0.4"}}), 1, ShippedDataFiles()).table);

    const QaRoomOutputView made =
        RoomOutputOfQaEntries(Entries({{"output", "80:59.145"}, {"room", "Room 3"}}), 1, "2026-12-25", ShippedDataFiles());
    ASSERT_TRUE(made.text) << made.refusal;
    EXPECT_EQ(made.text->rfind("Room output table of Room 3, measured 2026-12-25:", 0), 0u) << *made.text;
    OutputTables loaded;
    // Parses the generated text with the program's own reader, which proves that the room table
    // can be loaded again.
    ASSERT_FALSE(ParseOutputFile(*made.text, "default-output.op", loaded));
    // 59.145 µGy / 33.97 is about 1.7411e-06 C/kg. Row 2 belongs to rectifier type 1, the type
    // passed above.
    EXPECT_NEAR(loaded.OutputTable[2][5] / (59.145e-6 / 33.97), 1, 1e-9);  // 80 kV, the fifth voltage
    EXPECT_FALSE(RoomOutputOfQaEntries(Entries({}), 1, "2026-12-25", ShippedDataFiles()).text);
}
