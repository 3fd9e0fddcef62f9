#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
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

using namespace tavolin;

namespace {

namespace fs = std::filesystem;

// A scratch directory of this process, removed at the end of each test.
class RoomCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tavolin-room-cli-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CalcRun Calc(const std::vector<std::string>& args, const std::string& dataDir = TAVOLIN_DATA_DIR)
    {
        std::string cmd = Quote(TAVOLIN_CALC) + " --data-dir " + Quote(dataDir);
        for (const auto& a : args)
            cmd += " " + Quote(a);
        cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string()) + " </dev/null";
        CalcRun r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(dir / "out");
        r.err = Slurp(dir / "err");
        return r;
    }

    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }

    // The rows of a CSV the program wrote, by column name.
    std::vector<std::map<std::string, std::string>> Rows(const std::string& csv)
    {
        std::vector<StrictCsvRecord> records;
        const auto err = ReadStrictCsv(csv, CsvLineEnds::CrLf, records);
        EXPECT_FALSE(err) << *err;
        std::vector<std::map<std::string, std::string>> rows;
        for (std::size_t k = 1; k < records.size(); ++k) {
            std::map<std::string, std::string> row;
            EXPECT_EQ(records[k].fields.size(), records[0].fields.size());
            for (std::size_t c = 0; c < records[0].fields.size() && c < records[k].fields.size(); ++c)
                row[records[0].fields[c]] = records[k].fields[c];
            rows.push_back(row);
        }
        return rows;
    }

    double AirKermaAt1m(const std::vector<std::string>& args, const std::string& dataDir = TAVOLIN_DATA_DIR)
    {
        std::vector<std::string> a = args;
        a.push_back("--json");
        const CalcRun r = Calc(a, dataDir);
        EXPECT_EQ(r.status, 0) << r.err;
        JsonValue v;
        EXPECT_FALSE(ReadJson(r.out, v));
        const JsonValue* k = v.Find("air_kerma");
        EXPECT_TRUE(k);
        return k ? k->number : 0;
    }

    fs::path dir;
};

// The room's table, written by --room-output and read by the ordinary lookup of --data-dir,
// gives back every measured air kerma per mAs at its kV and distance.
TEST_F(RoomCommand, RoomOutputTableIsUsedByAnOrdinaryRun)
{
    const fs::path data = dir / "room";
    fs::create_directories(data);
    fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / "Mus2018.dat", data / "Mus2018.dat");
    const CalcRun made = Calc({"--room-output", "60:41.5,80:77.2,100:120.3", "--distance", "80", "--inherent", "3.1",
                               "--cu", "0.1", "--rectifier", "3", "--room", "X-2", "--date", "2026-11-30", "--write",
                               (data / "default-output.op").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string header = Slurp(data / "default-output.op").substr(0, 200);
    EXPECT_NE(header.find("X-2, measured 2026-11-30"), std::string::npos) << header;
    const std::map<std::string, double> measured{{"60", 41.5e-6}, {"80", 77.2e-6}, {"100", 120.3e-6}};
    for (const auto& [kV, uGy] : measured) {
        const double k1m =
            AirKermaAt1m({"--kv", kV, "--inherent", "2.6", "--al", "0.5", "--cu", "0.1", "--rectifier", "3"}, data.string());
        const double atDistance = k1m * (100.0 / 80) * (100.0 / 80);
        EXPECT_NEAR(atDistance / uGy, 1, 1e-9) << kV << " kV: " << atDistance << " vs " << uGy;
    }
}

// Exams computed by hand from the 1 m air kerma of the same settings: inverse square, the
// backscatter factor of the check values, the DRL ratio and flag.
TEST_F(RoomCommand, ExamTableWithDrl)
{
    Write("exams.csv",
          "name,kv,mas,inherent,al,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n"
          "abdomen,80,20,2.5,1,1,,100,20,16,25,3.01\n"
          "chest,\"1 00\",2,2.5,1,1,150,,,20,20,3.97\n"
          "nothing,80,20,2.5,1,1,,,,20,20,\n");
    Write("drl.csv", "name,mGy\nabdomen,2.0\nchest,0.1\n");
    const CalcRun r = Calc({"--exams", (dir / "exams.csv").string(), "--drl", (dir / "drl.csv").string(), "--report",
                            (dir / "report.html").string(), "--date", "2026-12-25"});
    EXPECT_EQ(r.status, 3) << r.err;  // the third row has no distance
    EXPECT_NE(r.err.find("4 行目 (nothing)"), std::string::npos) << r.err;
    const auto rows = Rows(r.out);
    ASSERT_EQ(rows.size(), 3u);

    struct Expect {
        std::vector<std::string> args;
        double fsd, b, drl;
    };
    // B(80 kV, 3.01 mm Al, 20 cm) = 1.381683; B(100 kV, 3.97 mm Al, 20 cm) = 1.432093.
    const Expect expect[] = {{{"--kv", "80", "--mas", "20", "--al", "1"}, 80, 1.381683, 2.0},
                             {{"--kv", "100", "--mas", "2", "--al", "1"}, 150, 1.432093, 0.1}};
    for (int k = 0; k < 2; ++k) {
        const auto& row = rows[k];
        const Expect& e = expect[k];
        const double k1m = AirKermaAt1m(e.args) * 1000;  // mGy
        const double incident = k1m * (100 / e.fsd) * (100 / e.fsd);
        const double esak = incident * e.b;
        EXPECT_EQ(row.at("hvl1_source"), "measured");
        EXPECT_NEAR(std::stod(row.at("fsd_used")), e.fsd, 1e-12);
        EXPECT_NEAR(std::stod(row.at("field_side_cm")), 20, 1e-12);
        EXPECT_NEAR(std::stod(row.at("incident_air_kerma_mgy")), incident, 1e-12 * incident);
        EXPECT_NEAR(std::stod(row.at("esak_mgy")), esak, 1e-6 * esak) << row.at("name");
        const double ratio = std::stod(row.at("muen_ratio"));
        EXPECT_NEAR(std::stod(row.at("esd_mgy")), esak * ratio, 1e-6 * esak);
        EXPECT_NEAR(std::stod(row.at("drl_ratio")), esak / e.drl, 1e-6 * esak / e.drl);
        EXPECT_EQ(row.at("above_drl"), esak > e.drl ? "1" : "0") << esak << " vs " << e.drl;
    }
    EXPECT_EQ(rows[1].at("kv"), "1 00");  // as written; read as the box reads it
    EXPECT_FALSE(rows[2].at("error").empty());
    EXPECT_TRUE(rows[2].at("esak_mgy").empty());

    const std::string html = Slurp(dir / "report.html");
    for (const char* s : {"<html lang=\"ja\">", "2026-12-25", "abdomen", "Mus2018.dat", "default-output.op",
                          "drl.csv", "同梱の平均的出力データ"})
        EXPECT_NE(html.find(s), std::string::npos) << s;
}

// The report calls the output table the shipped one by its numbers: the shipped file saved with
// Windows line ends still is, a copy with one output changed is one's own.
TEST_F(RoomCommand, ExamReportKnowsTheShippedTableByItsNumbers)
{
    Write("exams.csv", "name,kv,mas,inherent,al,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n"
                       "abdomen,80,20,2.5,1,1,,100,20,16,25,3.01\n");
    const std::string shipped = Slurp(fs::path(TAVOLIN_DATA_DIR) / "default-output.op");
    std::string crlf;
    for (char ch : shipped)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string edited = shipped;
    const std::size_t at = edited.find("5.5750e-06");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 10, "5.5751e-06");
    for (const auto& [text, isShipped] : {std::pair{crlf, true}, std::pair{edited, false}}) {
        const fs::path data = dir / (isShipped ? "crlf" : "edited");
        fs::create_directories(data);
        fs::copy_file(fs::path(TAVOLIN_DATA_DIR) / "Mus2018.dat", data / "Mus2018.dat");
        std::ofstream(data / "default-output.op", std::ios::binary) << text;
        const CalcRun r = Calc({"--exams", (dir / "exams.csv").string(), "--report", (data / "report.html").string()},
                               data.string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Slurp(data / "report.html").find("同梱の平均的出力データ") != std::string::npos, isShipped)
            << (isShipped ? "Windows line ends" : "edited");
    }
}

TEST_F(RoomCommand, FitHvlAndItsRefusal)
{
    const CalcRun fit = Calc({"--fit-hvl", "80:3.2", "--rectifier", "2"});
    ASSERT_EQ(fit.status, 0) << fit.err;
    EXPECT_EQ(fit.out.rfind("total_al_mm,", 0), 0u) << fit.out;
    const std::string al = fit.out.substr(12, fit.out.find('\r') - 12);
    // The solved filtration in the inherent box gives the measured HVL1 back.
    const CalcRun check = Calc({"--kv", "80", "--inherent", al, "--rectifier", "2", "--json"});
    JsonValue v;
    ASSERT_FALSE(ReadJson(check.out, v));
    EXPECT_NEAR(v.Find("hvl1_mm_al")->number, 3.2, 2e-4);

    const CalcRun refused = Calc({"--fit-hvl", "80:0.4"});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("どの濾過でもモデルが与えない値"), std::string::npos) << refused.err;
    EXPECT_EQ(Calc({"--fit-hvl", "80-3"}).status, 2);
}

// The QA comparison: an HVL1 equal to the model's is 0 % off, and the typical table's own
// output (80 kV constant potential: 1.7411e-06 C/kg per mAs, 59.145 uGy/mAs at 1 m) has ratio 1.
TEST_F(RoomCommand, QaComparisonAgainstModelAndTable)
{
    const CalcRun model = Calc({"--kv", "80", "--json"});
    JsonValue v;
    ASSERT_FALSE(ReadJson(model.out, v));
    const std::string hvl = std::to_string(v.Find("hvl1_mm_al")->number);
    const CalcRun qa = Calc({"--qa", "--hvl", "80:" + hvl, "--output", "80:" + std::to_string(1.7411e-06 * 33.97 * 1e6 * 4),
                             "--distance", "50", "--inherent", "2.5"});
    ASSERT_EQ(qa.status, 0) << qa.err;
    const auto rows = Rows(qa.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("quantity"), "hvl1_mm_al");
    EXPECT_NEAR(std::stod(rows[0].at("delta_percent")), 0, 0.005);
    EXPECT_EQ(rows[1].at("quantity"), "exposure_c_per_kg_per_mas_at_1m");
    EXPECT_NEAR(std::stod(rows[1].at("ratio")), 1, 1e-4);
    EXPECT_NEAR(std::stod(rows[1].at("reference")), 1.7411e-06, 1e-15);
}

}  // namespace

// The entrance dose of one OK from the entrance-dose options, and of a batch from their columns:
// B(80 kV, 3.01 mm Al, 20 cm) = 1.381683 from the fit's check values; the incident air kerma is
// the air kerma at 1 m carried by the inverse square law.
TEST_F(RoomCommand, EntranceDoseOptionsAndBatchColumns)
{
    const std::vector<std::string> tube{"--kv", "80", "--mas", "20", "--al", "1"};
    const double k1m = AirKermaAt1m(tube) * 1000;  // mGy
    const double b = 1.381683;

    std::vector<std::string> args = tube;
    for (const char* a : {"--fdd", "100", "--thickness", "20", "--field_w", "16", "--field_h", "25", "--hvl1", "3.01",
                          "--json"})
        args.push_back(a);
    const CalcRun one = Calc(args);
    ASSERT_EQ(one.status, 0) << one.err;
    JsonValue v;
    ASSERT_FALSE(ReadJson(one.out, v)) << one.out;
    const auto number = [&](const char* key) {
        const JsonValue* n = v.Find(key);
        EXPECT_TRUE(n) << key;
        return n ? n->number : std::nan("");
    };
    const double incident = k1m * (100.0 / 80) * (100.0 / 80);
    EXPECT_NEAR(number("fsd_used"), 80, 1e-12);
    EXPECT_NEAR(number("field_side_cm"), 20, 1e-12);  // 16 x 25 cm is the 20 cm square's area
    EXPECT_NEAR(number("incident_air_kerma_mgy"), incident, 1e-12 * incident);
    EXPECT_NEAR(number("backscatter"), b, 1e-6);
    EXPECT_NEAR(number("esak_mgy"), incident * b, 1e-6 * incident);
    // The NIST water/air mu_en/rho ratio lies between 1.013 (30 keV) and 1.079 (80 keV).
    EXPECT_GT(number("muen_ratio"), 1.013);
    EXPECT_LT(number("muen_ratio"), 1.079);
    EXPECT_NEAR(number("esd_mgy"), number("esak_mgy") * number("muen_ratio"), 1e-12 * incident);
    const CalcRun text = Calc({"--kv", "80", "--fsd", "100", "--field_w", "20", "--field_h", "20"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("入射表面空気カーマ"), std::string::npos) << text.out;
    const CalcRun none = Calc({"--kv", "80", "--fsd", "0", "--field_w", "20", "--field_h", "20"});
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("焦点－皮膚間距離 0 cm は正の数ではありません"), std::string::npos) << none.err;

    Write("rows.csv",
          "kv,mas,al,fsd,field_w,field_h,hvl1\n"
          "80,20,1,80,20,20,3.01\n"
          "80,20,1,,,,\n"
          "80,20,1,0,20,20,\n");
    const CalcRun batch = Calc({"--batch", (dir / "rows.csv").string()});
    EXPECT_EQ(batch.status, 3) << batch.err;  // the third row's distance
    const auto rows = Rows(batch.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("fsd"), "80");
    EXPECT_EQ(rows[0].at("fdd"), "");
    EXPECT_NEAR(std::stod(rows[0].at("esak_mgy")), incident * b, 1e-6 * incident);
    EXPECT_EQ(rows[0].at("error"), "");
    // A row without the entrance inputs has its figures at 1 m and none at the skin.
    EXPECT_NEAR(std::stod(rows[1].at("air_kerma")) * 1000, k1m, 1e-12 * k1m);
    EXPECT_EQ(rows[1].at("esak_mgy"), "");
    EXPECT_EQ(rows[1].at("error"), "");
    EXPECT_EQ(rows[2].at("error_code"), "patient_fsd_not_positive");
    EXPECT_EQ(rows[2].at("esd_mgy"), "");
}
