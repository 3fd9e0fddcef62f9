#include <gtest/gtest.h>

#include <set>
#include <string>

#include "calibration.h"
#include "csv.h"
#include "datalocation.h"
#include "examtable.h"
#include "messages.h"
#include "patientdose.h"
#include "qacomparisonmodel.h"
#include "spectrumimport.h"
#include "shippeddata.h"

using namespace tavolin;

namespace {

// The names in braces of a text.
std::set<std::string> Parameters(std::string_view text)
{
    std::set<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            break;
        names.emplace(text.substr(open + 1, close - open - 1));
    }
    return names;
}

bool IsKey(std::string_view key)
{
    return !key.empty() && key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

// Whether a message as given is whole: of the expected code, every parameter filled in both
// languages.
void ExpectWhole(const std::optional<Message>& m, MessageCode code, const std::string& name)
{
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(m->Key(), TextOf(code).key) << name << ": " << *m;
    for (const std::string& text : {m->Japanese(), m->English()})
        EXPECT_EQ(text.find('{'), std::string::npos) << name << ": a parameter left unfilled in " << text;
}

}  // namespace

// The table as a script relies on it: each code at its place with a key of its own, and both
// texts, naming the same parameters (a text that names one the other lacks shows "{name}").
TEST(Messages, EveryEntryHasAKeyOfItsOwnAndBothTextsWithTheSameParameters)
{
    std::set<std::string_view> keys;
    for (std::size_t k = 0; k < MessageTable().size(); ++k) {
        const MessageText& m = MessageTable()[k];
        SCOPED_TRACE(std::string(m.key));
        EXPECT_EQ(static_cast<std::size_t>(m.code), k);
        EXPECT_TRUE(keys.insert(m.key).second) << "a second entry with this key";
        EXPECT_TRUE(IsKey(m.key));
        EXPECT_EQ(MessageCodeOf(m.key), m.code);
        EXPECT_FALSE(m.ja.empty());
        EXPECT_FALSE(m.en.empty());
        EXPECT_EQ(Parameters(m.ja), Parameters(m.en)) << m.ja << " / " << m.en;
    }
}

// The refusals of the entrance dose and of a room's calibration, each with its code and its
// parameters filled (a parameter given under another name than its text's stays "{name}").
TEST(Messages, RefusalsOfTheExamAndTheCalibrationAreWhole)
{
    Grid flat{};
    flat[100] = 1;
    const auto dose = [&](PatientGeometry g) {
        return ComputePatientDose(80, 1e-4, flat, 3, g, ShippedDataFiles().attenuation).refusal;
    };
    PatientGeometry field;
    field.fieldWidthCm = field.fieldHeightCm = 20;
    PatientGeometry g = field;
    g.focusSkinCm = -5;
    ExpectWhole(dose(g), MessageCode::PatientFsdNotPositive, "fsd -5");
    g = field;
    g.focusDetectorCm = 50;
    g.thicknessCm = 60;
    ExpectWhole(dose(g), MessageCode::PatientFsdUnderivable, "fdd 50, thickness 60");
    ExpectWhole(dose(field), MessageCode::PatientDistanceMissing, "no distance");
    g = field;
    g.focusSkinCm = 100;
    g.fieldAtCm = 0;
    ExpectWhole(dose(g), MessageCode::PatientFieldAtNotPositive, "field at 0");
    g.fieldAtCm.reset();
    g.measuredHvl1MmAl = -1;
    ExpectWhole(dose(g), MessageCode::PatientHvlNotPositive, "hvl1 -1");

    const RoomTube tube;
    const auto fit = [&](double kV, double hvl, double cu) {
        return FitFiltrationToHvl({{kV, hvl}}, tube, cu, ShippedDataFiles()).refusal;
    };
    ExpectWhole(FitFiltrationToHvl({}, tube, 0, ShippedDataFiles()).refusal, MessageCode::FitNoMeasurement, "no HVL");
    ExpectWhole(fit(80, 3, -1), MessageCode::FitCopperUnusable, "cu -1");
    ExpectWhole(fit(200, 3, 0), MessageCode::KvOutsideModel, "200 kV");
    ExpectWhole(fit(80, 0, 0), MessageCode::HvlNotPositive, "HVL 0");
    ExpectWhole(fit(80, 40, 0), MessageCode::FitHvlOutsideModel, "HVL 40 mm");

    const auto room = [&](std::vector<OutputMeasurement> m, double distance) {
        RoomOutputRequest r;
        r.measurements = std::move(m);
        r.distanceCm = distance;
        return MakeRoomOutputTable(r, ShippedDataFiles()).refusal;
    };
    ExpectWhole(room({}, 100), MessageCode::OutputNoMeasurement, "no output");
    ExpectWhole(room({{80, 1e-4}}, 0), MessageCode::DistanceNotPositive, "distance 0");
    ExpectWhole(room({{80, -1}}, 100), MessageCode::OutputKermaNotPositive, "kerma -1");
    ExpectWhole(room({{80, 1e-4}, {80, 2e-4}}, 100), MessageCode::OutputKvTwice, "80 kV twice");

    RoomOutputRequest output;
    output.measurements = {{80, -1}};
    ExpectWhole(CompareRoomWithModel({{80, -1}}, 2.5, 0, output, ShippedDataFiles()).refusal, MessageCode::QaHvlNotComparable,
                "QA HVL -1");
    ExpectWhole(CompareRoomWithModel({}, 2.5, 0, output, ShippedDataFiles()).refusal, MessageCode::QaOutputNotComparable,
                "QA output -1");
}

// The refusals of a CSV file, of a spectrum file and of the QA entries read as the program has
// always written them; a quoted text is cut at 40 characters and shows no control byte (a
// spectrum line's carriage return is not part of what it quotes).
TEST(Messages, RefusalsOfTheFileReadersAndTheQaEntriesReadAsBefore)
{
    const auto csv = [](std::string_view text) {
        std::vector<CsvRecord> records;
        const auto e = ParseCsv(text, records);
        return e ? e->Japanese() : std::string();
    };
    const auto qa = [](std::string_view key, std::string text) {
        QaEntries e = DefaultQaEntries();
        e[0] = "80:3";
        for (std::size_t k = 0; k < kQaEntryFields.size(); ++k)
            if (kQaEntryFields[k].key == key)
                e[k] = std::move(text);
        return CompareQaEntries(e, 1, ShippedDataFiles()).refusal;
    };
    const std::string longLine(50, 'x');
    const struct {
        std::string given;
        std::string expected;
    } cases[] = {
        {csv("a\nb,\"c\n"), "2 行目: 引用符 \" が閉じていません"},
        {csv("\"a\"b\n"), "1 行目: 閉じた引用符の後に文字があります"},
        {ReadSpectrumTable("10 1\nabc 2\r\n").error, "2 行目: 数値ではありません: \"abc 2\""},
        {ReadSpectrumTable("10 1\n" + longLine).error, "2 行目: 数値ではありません: \"" + std::string(40, 'x') + "…\""},
        {ReadSpectrumTable("10 1\n20\n").error, "2 行目: エネルギーとフルエンスの二つの数値が必要です"},
        {ReadSpectrumTable("# only a comment\n").error, "スペクトルのデータ行がありません"},
        {SpectrumOnGrid({100, 160}, {1, 1}, FluenceColumn::PerBin).error,
         "150 keV を超えるエネルギーがあります: 160.000000 keV"},
        {SpectrumOnGrid({10, 20}, {0, 0}, FluenceColumn::PerBin).error, "スペクトルに光子がありません"},
        {qa("angle", "x"), "ターゲット角度: \"x\" は数値として読めません。ターゲット角度、濾過、距離は数値で入力してください。"},
        {qa("hvl", "80-3"),
         "第1半価層の実測: \"80-3\" は kV:mmAl, … の形（管電圧:値をコンマで区切る）で読めません。"
         "第1半価層は \"管電圧:第1半価層,...\"（例 80:3.1,100:3.9）で入力してください。"},
        {qa("output", "80"),
         "空気カーマ / mAs の実測: \"80\" は kV:µGy/mAs, … の形（管電圧:値をコンマで区切る）で読めません。"
         "出力は \"管電圧:µGy/mAs,...\"（例 80:98.7,100:151）で入力してください。"},
        {qa("hvl", ""), "第1半価層の実測 を入力するか、測定値の CSV を開いてください。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.given, c.expected);
}

// The exam table's rows and its files are refused and warned with coded messages, so that the
// window, the page, the command line and the module can each show them in their language.
TEST(Messages, ExamTableRowsAndFilesGiveCodedMessages)
{
    std::vector<ExamRow> rows;
    ASSERT_FALSE(ReadExamCsv("name,kv,rectifier,fsd,field_w,field_h\nchest,120,9,100,20,20\nabdomen,200,1,100,20,20\n", rows));
    const std::vector<ExamResult> r = ComputeExamTable(rows, {}, ShippedDataFiles());
    ASSERT_EQ(r.size(), 2u);
    ExpectWhole(r[0].error, MessageCode::ExamBadRectifier, "rectifier 9");
    EXPECT_EQ(r[0].error->Japanese(), "整流方式 \"9\" は 1（定電圧）、2（三相12）、3（単相全波）のどれでもありません。");
    EXPECT_FALSE(r[1].error) << r[1].error;
    ASSERT_FALSE(r[1].warnings.empty());
    EXPECT_EQ(r[1].warnings.front().Code(), MessageCode::KvAboveMaximum);
    EXPECT_NE(ExamTableCsv(r).find("最大管電圧は 150 kV です"), std::string::npos);

    std::vector<ExamRow> none;
    ExpectWhole(ReadExamCsv("", none), MessageCode::TableNoHeader, "empty exam file");
    ExpectWhole(ReadExamCsv("name\n\"chest\n", none), MessageCode::CsvUnclosedQuote, "open quote");
    std::map<std::string, double> drl;
    const auto twice = ReadDrlCsv("name,mgy\nchest,0.3\nchest,0.4\n", drl);
    ExpectWhole(twice, MessageCode::DrlTwice, "chest twice");
    EXPECT_EQ(twice->Japanese(), "3 行目: 検査名 \"chest\" の DRL が 2 つあります。");
    drl.clear();
    ExpectWhole(ReadDrlCsv("name,mgy\nchest,-1\n", drl), MessageCode::DrlNotPositive, "DRL -1");
}
