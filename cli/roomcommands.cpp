/*
 * Runs the calibration and exam commands from the argument list to an exit status. RunRoomCommand
 * parses the options into one RoomOptions, answers the help, reads the tube numbers, loads the
 * data files and only then branches to the command asked for. Messages go to err in Japanese and
 * results to out or a named file, so the CSV on out can be piped. Status 2 stands for input that
 * cannot be read or understood and 3 for input the computation refuses; a failed write takes its
 * status from WriteFailureStatus.
 */
#include "roomcommands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "calibration.h"
#include "examtable.h"
#include "outputfile.h"
#include "patientdose.h"
#include "resultformat.h"
#include "textnumber.h"

namespace tavolin {

namespace {

// The options as typed. An empty optional means the option was not given; the numbers start with
// the defaults that RoomUsage states, so the two must change together. They stay text so that
// defaults and typed values pass through the same StrictNumber check.
struct RoomOptions {
    std::optional<std::string> fitHvl, roomOutput, exams, drl, report, write, dataDir;
    std::optional<std::string> hvlList, outputList;  // of --qa
    bool qa = false;
    bool help = false;
    int rectifier = 1;
    std::string angle = "12", totalAl = "2.5", cu = "0", distance = "100", room, date;
};

std::optional<double> StrictNumber(const std::string& text) { return ReadPlainNumber(text); }

std::optional<std::vector<std::pair<double, double>>> Pairs(const std::string& text) { return ReadKvPairs(text); }

std::optional<Message> Parse(const std::vector<std::string>& args, RoomOptions& o)
{
    // Both maps point into o, so one loop can store a value by the option's name; an option added
    // here is also known to the check below.
    const std::map<std::string, std::optional<std::string>*> optionalValues{
        {"--fit-hvl", &o.fitHvl}, {"--room-output", &o.roomOutput}, {"--exams", &o.exams}, {"--drl", &o.drl},
        {"--report", &o.report},  {"--write", &o.write},            {"--data-dir", &o.dataDir},
        {"--hvl", &o.hvlList},    {"--output", &o.outputList}};
    const std::map<std::string, std::string*> values{{"--angle", &o.angle},       {"--inherent", &o.totalAl},
                                                     {"--cu", &o.cu},             {"--distance", &o.distance},
                                                     {"--room", &o.room},         {"--date", &o.date}};
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--qa") {
            o.qa = true;
            continue;
        }
        if (a == "--help-room") {
            o.help = true;
            continue;
        }
        // Checked before the value is looked for, so a misspelt option at the end is called
        // unknown and not short of a value.
        const bool known = optionalValues.count(a) || values.count(a) || a == "--rectifier";
        if (!known)
            return Message(MessageCode::UnknownRoomOption, {QuotedArg("text", a)});
        if (k + 1 >= args.size())
            return Message(MessageCode::OptionNeedsValue, {Arg("option", a)});
        // The next argument is the value whatever it looks like: in "--write --qa" the file is
        // named --qa and no QA is asked for. A repeated option keeps its last value.
        const std::string& v = args[++k];
        if (a == "--rectifier") {
            if (v != "1" && v != "2" && v != "3")
                return Message(MessageCode::OptionOneOf,
                               {Arg("option", "--rectifier"), Arg("values", "1, 2, 3"), QuotedArg("text", v)});
            o.rectifier = v[0] - '0';
        } else if (optionalValues.count(a)) {
            *optionalValues.at(a) = v;
        } else {
            *values.at(a) = v;
        }
    }
    // Each command adds 0 or 1, so --fit-hvl with --qa gives 2 and is refused, as is no command at
    // all. The help is exempt.
    const int commands = o.fitHvl.has_value() + o.roomOutput.has_value() + o.exams.has_value() + o.qa;
    if (!o.help && commands != 1)
        return Message(MessageCode::RoomCommandCount);
    return std::nullopt;
}

// The local date as YYYY-MM-DD, for when --date is missing or empty. localtime_r fills the tm
// given here in place of a shared one.
std::string Today()
{
    const std::time_t t = std::time(nullptr);
    char buf[32];
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Writes a named file whole; 0, or the exit status after saying why it was not written.
int WriteFile(std::string_view option, const std::string& path, const std::string& text, const FoundDataFiles& data,
              std::ostream& err)
{
    if (const auto error = WriteOutputFile(option, path, text, data)) {
        err << "tavolin-calc: " << error->Japanese() << '\n';
        return WriteFailureStatus(*error);
    }
    return 0;
}

std::string Fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The text of an input file, or a message on `err`.
bool ReadInputFile(const std::string& option, const std::string& path, std::string& text, std::ostream& err)
{
    if (auto e = ReadWholeFile(path, text)) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileNotRead,
                       {Arg("option", option), QuotedArg("file", e->file, 200), NestedArg("reason", e->reason)})
                   .Japanese()
            << '\n';
        return false;
    }
    return true;
}

// A row that cannot be computed carries its error in the results and does not end the run. Files
// that cannot be read or parsed return 2 before anything is written to out.
int Exams(const RoomOptions& o, const FoundDataFiles& data, std::ostream& out, std::ostream& err)
{
    std::string text;
    if (!ReadInputFile("--exams", *o.exams, text, err))
        return 2;
    std::vector<ExamRow> rows;
    if (auto e = ReadExamCsv(text, rows)) {
        err << "tavolin-calc: "
            << Message(MessageCode::FileRefused, {Arg("option", "--exams"), QuotedArg("file", *o.exams, 200), NestedArg("reason", *e)})
                   .Japanese()
            << '\n';
        return 2;
    }
    std::map<std::string, double> drl;
    if (o.drl) {
        if (!ReadInputFile("--drl", *o.drl, text, err))
            return 2;
        if (auto e = ReadDrlCsv(text, drl)) {
            err << "tavolin-calc: "
                << Message(MessageCode::FileRefused, {Arg("option", "--drl"), QuotedArg("file", *o.drl, 200), NestedArg("reason", *e)})
                       .Japanese()
                << '\n';
            return 2;
        }
    }
    const std::vector<ExamResult> results = ComputeExamTable(rows, drl, data.files);
    // The CSV goes out before the report is tried, so a report that cannot be written does not
    // cost the results.
    out << ExamTableCsv(results);
    if (o.report) {
        ExamReportContext c;
        c.date = o.date.empty() ? Today() : o.date;
        c.examFile = *o.exams;
        c.drlFile = o.drl.value_or("");
        // The loader must have set both data file paths by the time it returns true, since they
        // are dereferenced here and below.
        c.outputFile = data.output.path->string();
        c.outputSha256 = data.output.sha256;
        c.outputIsShipped = IsShippedOutputTable(data.files.output);  // by its numbers, not its bytes
        std::string outputText;
        // An empty return means the file was read; otherwise the header stays unset and the report
        // is still written.
        if (!ReadWholeFile(*data.output.path, outputText))
            c.outputHeader = FirstLine(outputText);
        c.attenuationFile = data.attenuation.path->string();
        c.attenuationSha256 = data.attenuation.sha256;
        if (const int status = WriteFile("--report", *o.report, ExamReportHtml(results, c), data, err))
            return status;
    }
    // One failed row is enough for status 3, although the CSV is already out by then.
    bool all = true;
    for (const ExamResult& r : results) {
        if (r.error) {
            err << "tavolin-calc: "
                << Message(MessageCode::ExamRowNotComputed,
                           {Arg("line", std::to_string(r.row.line)), Arg("name", r.name), NestedArg("reason", *r.error)})
                       .Japanese()
                << '\n';
            all = false;
        }
    }
    return all ? 0 : 3;
}

}  // namespace

// Options such as --drl or --hvl alone do not make a room command. The scan compares every
// argument, without telling options from their values.
bool IsRoomCommand(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--fit-hvl" || a == "--room-output" || a == "--qa" || a == "--exams" || a == "--help-room")
            return true;
    return false;
}

// The column lists come from kInputFields and kFigures, so the help follows a change in those
// tables.
std::string RoomUsage()
{
    std::string u = R"(使い方: tavolin-calc --fit-hvl|--room-output|--qa|--exams ... [オプション]

部屋の QA 測定からの校正と、検査ごとの入射表面線量。

  --fit-hvl KV:HVL1,...  実測の第1半価層（mmAl）にモデルを合わせる総濾過（mmAl）を求める
                         （複数の管電圧では最小二乗、管電圧ごとの残差を出力）
  --room-output KV:UGY,...
                         mAs あたりの空気カーマ実測値（µGy/mAs、--distance で測定）から、
                         この部屋の default-output.op を作る（--write FILE、省略時は標準出力）
  --qa                   --hvl KV:HVL1,... のモデルとの差（%）と、--output KV:UGY,... の
                         平均的出力データとの比を CSV で出力
  --exams FILE           検査一覧の CSV から検査ごとの入射表面線量を CSV で出力
  --drl FILE             検査名,DRL（mGy）の CSV（--exams と共に。入射表面空気カーマと比較）
  --report FILE          --exams の結果を印刷用の日本語の報告（HTML）にも書く

  --rectifier 1|2|3      整流方式（既定 1）
  --angle DEG            ターゲット角度（既定 12）
  --inherent MM          測定時の総濾過 Al（固有ろ過の欄の意味、既定 2.5）
  --cu MM                付加銅フィルタ（既定 0）
  --distance CM          出力を測った焦点からの距離（既定 100）
  --room NAME, --date DATE
                         default-output.op の見出し行と報告に書く部屋名と日付
  --data-dir DIR         データファイルのディレクトリ

検査一覧の列（見出し行の名前で）: name, rectifier,)";
    for (const InputField& f : kInputFields)
        if (f.place == InputPlace::MainWindow)
            u += " " + std::string(f.key) + ",";
    u += "\n";
    // Keys are padded to 11 columns: a three-letter key gets 8 spaces, and one of 11 letters or
    // more a single space. The size is cast to int first, because an unsigned difference would
    // wrap to a huge count.
    for (const InputField& f : kInputFields)
        if (f.place == InputPlace::EntranceDose)
            u += "  " + std::string(f.key) + std::string(std::max<int>(1, 11 - static_cast<int>(f.key.size())), ' ') +
                 std::string(f.caption) + " " + std::string(f.unit) + "\n";
    u += "fsd か、fdd と thickness（焦点－皮膚間距離 = fdd − thickness）のどちらかが必要です。\n";
    u += "出力の列: 入力の列, hvl1_source,";
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::EntranceDose)
            u += " " + std::string(f.key) + ",";
    u += " drl_mgy, drl_ratio, above_drl, warnings, error\n";
    u += "\n終了コード: 0 成功, 2 使い方の誤りかファイルを読めない, 3 計算できない入力（--exams では計算できない行がある）,\n"
         "4 出力を書けなかった（理由を表示。--write と --report のファイルは前の内容のまま）, 5 メモリ不足\n";
    return u;
}

int RunRoomCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const DataLoader& load)
{
    RoomOptions o;
    if (auto e = Parse(args, o)) {
        err << "tavolin-calc: " << e->Japanese() << '\n'
            << Message(MessageCode::UsageHint, {Arg("help", "--help-room")}).Japanese() << '\n';
        return 2;
    }
    // Answered before the numbers are read and the files loaded, so the help works without data
    // files.
    if (o.help) {
        out << RoomUsage();
        return 0;
    }
    // Read for every command, so a malformed --angle stops --exams too, which does not use it.
    const auto angle = StrictNumber(o.angle), al = StrictNumber(o.totalAl), cu = StrictNumber(o.cu),
               distance = StrictNumber(o.distance);
    if (!angle || !al || !cu || !distance) {
        err << "tavolin-calc: " << Message(MessageCode::RoomNumbersNeeded).Japanese() << '\n';
        return 2;
    }
    FoundDataFiles data;
    if (!load(o.dataDir, data))
        return 2;
    const RoomTube tube{o.rectifier, *angle};

    if (o.fitHvl) {
        const auto pairs = Pairs(*o.fitHvl);
        if (!pairs) {
            err << "tavolin-calc: " << Message(MessageCode::KvHvlPairsNeeded, {Arg("option", "--fit-hvl")}).Japanese()
                << '\n';
            return 2;
        }
        std::vector<HvlMeasurement> m;
        for (const auto& [kV, hvl] : *pairs)
            m.push_back({kV, hvl});
        // The value of --inherent plays no part here, because the total filtration is what the fit
        // looks for; the copper is passed in from --cu.
        const FiltrationFitOutcome fit = FitFiltrationToHvl(m, tube, *cu, data.files);
        if (!fit.fit) {
            err << "tavolin-calc: " << fit.refusal->Japanese() << '\n';
            return 3;
        }
        // Rounds to four decimals and then prints the shortest form: 2.53127 becomes 25313 / 1e4
        // and is written 2.5313. The model and residual columns below keep fixed decimals instead.
        out << "total_al_mm," << FormatShortest(std::round(fit.fit->totalAlMm * 1e4) / 1e4) << "\r\n";
        out << "cu_mm," << FormatShortest(fit.fit->cuMm) << "\r\n";
        out << "rms_residual_mm_al," << FormatShortest(std::round(fit.fit->rmsResidualMmAl * 1e4) / 1e4) << "\r\n";
        out << "kv,measured_hvl1_mm_al,model_hvl1_mm_al,residual_mm_al\r\n";
        for (const HvlResidual& r : fit.fit->residuals)
            out << FormatShortest(r.kVp) << "," << FormatShortest(r.measuredMmAl) << "," << Fixed(r.modelMmAl, 4) << ","
                << Fixed(r.residualMmAl, 4) << "\r\n";
        return 0;
    }

    // Shared by --room-output and --qa. The measurements are added by outputPairs, which has to
    // run before req is handed on.
    RoomOutputRequest req;
    req.room = o.room;
    req.date = o.date.empty() ? Today() : o.date;
    req.tube = tube;
    req.totalAlMm = *al;
    req.cuMm = *cu;
    req.distanceCm = *distance;
    // Takes the option's name so that the message fits either caller. The typed values are in µGy
    // per mAs and are stored in Gy, so 100:50 becomes 100 kV with 5e-05. False means the message
    // has been given.
    const auto outputPairs = [&](const std::string& option, const std::string& text) {
        const auto pairs = Pairs(text);
        if (!pairs)
            err << "tavolin-calc: " << Message(MessageCode::KvOutputPairsNeeded, {Arg("option", option)}).Japanese()
                << '\n';
        else
            for (const auto& [kV, uGy] : *pairs)
                req.measurements.push_back({kV, uGy * 1e-6});
        return pairs.has_value();
    };

    if (o.roomOutput) {
        if (!outputPairs("--room-output", *o.roomOutput))
            return 2;
        const RoomOutputOutcome made = MakeRoomOutputTable(req, data.files);
        // A refusal returns before the write, so a file named by --write keeps its contents.
        if (!made.table) {
            err << "tavolin-calc: " << made.refusal->Japanese() << '\n';
            return 3;
        }
        if (o.write)
            return WriteFile("--write", *o.write, made.table->text, data, err);
        out << made.table->text;
        return 0;
    }

    if (o.qa) {
        std::vector<HvlMeasurement> hvl;
        // Both lists are optional: one not given reaches CompareRoomWithModel empty, and a refusal
        // from there ends with 3.
        if (o.hvlList) {
            const auto pairs = Pairs(*o.hvlList);
            if (!pairs) {
                err << "tavolin-calc: " << Message(MessageCode::KvHvlPairsNeeded, {Arg("option", "--hvl")}).Japanese()
                    << '\n';
                return 2;
            }
            for (const auto& [kV, h] : *pairs)
                hvl.push_back({kV, h});
        }
        if (o.outputList && !outputPairs("--output", *o.outputList))
            return 2;
        const QaComparison qa = CompareRoomWithModel(hvl, *al, *cu, req, data.files);
        if (qa.refusal) {
            err << "tavolin-calc: " << qa.refusal->Japanese() << '\n';
            return 3;
        }
        out << QaComparisonCsv(qa);
        return 0;
    }
    // Parse let exactly one command through, so o.exams is set here.
    return Exams(o, data, out, err);
}

}  // namespace tavolin
