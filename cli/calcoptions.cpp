/*
 * Turns the arguments of tavolin-calc into a CalcOptions and builds its usage text. The parser and
 * the usage both walk kInputFields, so a field added to that table gets its option and its help
 * line without a change here. ParseCalcOptions makes one pass over the arguments, filling the
 * options as it goes, and then checks the options that need another one. ParseRectifier, ParseJobs
 * and ParseUnit convert single values and return false with the target unchanged on bad text;
 * batch rows go through the rectifier and unit parsers too.
 */
#include "calcoptions.h"

#include <algorithm>
#include <charconv>

#include "parallelrows.h"
#include "spectrumexport.h"

namespace tavolin {

namespace {

// An option and its description, aligned as in the usage text.
std::string UsageLine(const std::string& option, const std::string& description)
{
    std::string line = "  " + option;
    // Descriptions start after 21 characters: "  --al TEXT" is 11 long and gets 10 spaces. An
    // option of 21 or more still gets one space, and the size + 1 keeps resize from cutting it.
    line.resize(std::max<std::size_t>(line.size() + 1, 21), ' ');
    return line + description + "\n";
}

}  // namespace

std::string CalcUsage()
{
    std::string usage = R"(使い方: tavolin-calc [オプション]

X 線管の条件から、焦点から 1 m の照射線量・空気カーマ・水吸収線量・フルエンス・
エネルギーフルエンスを計算します。値は画面の入力欄に打つのと同じ書き方で与えます。

)";
    for (const InputField& f : kInputFields) {
        // Comparing addresses finds the field at index kTextBoxCount, before which the
        // entrance-dose heading goes. This needs `f` to be a reference into the table; a copy
        // would never match.
        if (&f == &kInputFields[kTextBoxCount])
            usage += "\n入射表面線量（一つでも与えると、焦点－皮膚間距離 --fsd か --fdd と --thickness、照射野\n"
                     "--field_w と --field_h から、入射空気カーマ・後方散乱係数・入射表面空気カーマ・入射表面線量も出力）:\n";
        usage += UsageLine("--" + std::string(f.key) + " TEXT",
                           std::string(f.summary) + " " + std::string(f.unit) +
                               (f.optional ? std::string() : "（既定 " + std::string(f.defaultText) + "）"));
    }
    usage += "\n";
    usage += R"(  --rectifier 1|2|3  整流方式 1 定電圧, 2 三相12, 3 単相全波（既定 1）
  --measured TEXT    焦点から 1 m の実測線量（省略時は平均的出力データを利用）
)";
    // The default shown is the first entry of kMeasuredUnits, so reordering that table changes
    // this text.
    usage += UsageLine("--unit " + MeasuredUnitNames("|"),
                       "実測線量の単位（既定 " + std::string(kMeasuredUnits[0].name) + "; --measured と共に）");
    usage += R"(  --data-dir DIR     Mus2018.dat と default-output.op のあるディレクトリ
  --json             結果を JSON で出力
  --spectrum FILE    スペクトルを CSV (energy_keV,relative_fluence) で書き出す
  --spectrum-comments
                     --spectrum の CSV の先頭に、入力と結果を "# " で始まる行で書く
  --export FORMAT FILE
                     スペクトルをモンテカルロ計算の線源として書き出す（--batch では FILE は
                     行ごとのファイル名の型: "{}" が行番号になる）。FORMAT: )" + SpectrumFormatKeys() + R"(
  --beam-quality-of FILE
                     スペクトルのファイル（エネルギーとフルエンスの2列、"#" は注釈）の半価層と
                     実効エネルギー。--energy-unit keV|MeV|eV（既定 keV）、
                     --fluence per-bin|per-keV（既定 per-bin、SpekPy の書き出しは per-keV）
  --batch FILE       CSV の各行を計算する
  --jobs N           --batch の行を N スレッドで計算する（0 は使えるすべてのコア、既定 1。
                     使えるコアの数を超える N はその数にする）
  --help             この説明
  --help-room        部屋の QA 測定からの校正（--fit-hvl, --room-output, --qa）と
                     検査一覧の入射表面線量（--exams）の説明

終了コード: 0 成功, 2 使い方の誤りかデータファイルの読み込み失敗, 3 計算できない入力,
4 出力を書けなかった（理由を表示。--spectrum と --export のファイルは前の内容のまま）, 5 メモリ不足
)";
    return usage;
}

// Takes exactly one digit with no blanks around it; batch rows trim their text before calling.
bool ParseRectifier(const std::string& text, int& type)
{
    if (text == "1" || text == "2" || text == "3") {
        type = text[0] - '0';
        return true;
    }
    return false;
}

bool ParseJobs(const std::string& text, int& jobs)
{
    int n = 0;
    // from_chars skips no blanks and takes no "+", and stops at the first character that doesn't
    // fit, so `end` must reach the end of the text: "4x" is refused. A number too large for int
    // sets `ec`. It does accept a minus sign, hence the test of `n`.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 0)
        return false;
    // More threads than cores only take turns on them: at most the cores this process may use.
    jobs = n == 0 ? UsableCores() : std::min(n, UsableCores());
    return true;
}

bool ParseUnit(const std::string& text, MeasuredUnit& unit)
{
    const auto parsed = ParseMeasuredUnit(text);
    if (parsed)
        unit = *parsed;
    return parsed.has_value();
}

namespace {

// Where an option is repeated the last value stands. On failure `options` keeps whatever was set
// before the bad argument.
bool ParseInto(const std::vector<std::string>& args, CalcOptions& options, std::optional<Message>& error)
{
    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string name = args[k];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // Splits at the first "=" only: "--measured=a=b" gives the value "a=b". "--measured="
            // gives an empty value, which still counts as given.
            const auto eq = name.find('=');
            if (eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        const auto flag = [&]() {
            if (inlineValue) {
                error = Message(MessageCode::OptionTakesNoValue, {Arg("option", name)});
                return false;
            }
            return true;
        };
        // The argument after an option is always its value, even when it starts with "-",
        // so that negative filters can be given as "--al -1".
        const auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (k + 1 >= args.size()) {
                error = Message(MessageCode::OptionNeedsValue, {Arg("option", name)});
                return false;
            }
            // Moving `k` onto the value makes the loop's own increment step past it, so it is not
            // read as an option.
            out = args[++k];
            return true;
        };

        std::string v;
        const InputField* box = nullptr;
        for (const InputField& f : kInputFields)
            if (name == "--" + std::string(f.key))
                box = &f;
        if (box) {
            // The text is stored as typed; a value that is not a number is not refused here.
            if (!value(options.inputs.texts[Index(box->box)]))
                return false;
        } else if (name == "--rectifier") {
            if (!value(v))
                return false;
            if (!ParseRectifier(v, options.inputs.rectifierType)) {
                error = Message(MessageCode::OptionOneOf,
                                {Arg("option", "--rectifier"), Arg("values", "1, 2, 3"), QuotedArg("text", v)});
                return false;
            }
        } else if (name == "--measured") {
            if (!value(v))
                return false;
            options.inputs.measured = v;
        } else if (name == "--unit") {
            if (!value(v))
                return false;
            if (!ParseUnit(v, options.inputs.unit)) {
                error = Message(MessageCode::OptionOneOf,
                                {Arg("option", "--unit"), Arg("values", MeasuredUnitNames(", ")), QuotedArg("text", v)});
                return false;
            }
            // Recorded separately because naming the default unit leaves `unit` looking as if the
            // option were absent.
            options.unitGiven = true;
        } else if (name == "--data-dir") {
            if (!value(v))
                return false;
            options.dataDir = v;
        } else if (name == "--spectrum") {
            if (!value(v))
                return false;
            options.spectrumFile = v;
        } else if (name == "--export") {
            // Two values: the format, then the file.
            if (inlineValue || k + 2 >= args.size()) {
                // Both values must be separate arguments, so "--export=FORMAT FILE" is refused as
                // well. With `k` at 0, the values are arguments 1 and 2, and at least three
                // arguments are needed.
                error = Message(MessageCode::ExportNeedsTwoValues);
                return false;
            }
            if (!FindSpectrumFormat(args[k + 1])) {
                error = Message(MessageCode::ExportBadFormat,
                                {Arg("formats", SpectrumFormatKeys()), QuotedArg("text", args[k + 1])});
                return false;
            }
            options.exportFormat = args[++k];
            options.exportFile = args[++k];
        } else if (name == "--batch") {
            if (!value(v))
                return false;
            options.batchFile = v;
        } else if (name == "--jobs") {
            if (!value(v))
                return false;
            if (!ParseJobs(v, options.jobs)) {
                error = Message(MessageCode::JobsNotCount, {QuotedArg("text", v)});
                return false;
            }
            options.jobsGiven = true;
        } else if (name == "--spectrum-comments") {
            if (!flag())
                return false;
            options.spectrumComments = true;
        } else if (name == "--json") {
            if (!flag())
                return false;
            options.json = true;
        } else if (name == "--help" || name == "-h") {
            if (!flag())
                return false;
            // Parsing goes on after this, so a bad argument further along still gives an error.
            options.help = true;
        } else {
            // Arguments without a leading "--" end up here too, apart from "-h" and values already
            // taken. The message quotes the whole argument, including any "=value".
            error = Message(MessageCode::UnknownOption, {QuotedArg("text", args[k])});
            return false;
        }
    }
    // These checks wait until the loop is done so that the order of the options does not matter:
    // "--jobs 4" may come before "--batch".
    if (options.jobsGiven && !options.batchFile) {
        error = Message(MessageCode::OptionNeedsOther, {Arg("option", "--jobs"), Arg("other", "--batch")});
        return false;
    }
    if (options.spectrumComments && !options.spectrumFile) {
        error = Message(MessageCode::OptionNeedsOther, {Arg("option", "--spectrum-comments"), Arg("other", "--spectrum")});
        return false;
    }
    // A batch is exempt because its rows can bring their own measured column, to which the unit
    // given here applies as the default.
    if (options.unitGiven && !options.inputs.measured && !options.batchFile) {
        error = Message(MessageCode::OptionNeedsOther, {Arg("option", "--unit"), Arg("other", "--measured")});
        return false;
    }
    return true;
}

}  // namespace

// Fields no argument names keep the values the caller passed in.
std::optional<Message> ParseCalcOptions(const std::vector<std::string>& args, CalcOptions& options)
{
    std::optional<Message> error;
    if (ParseInto(args, options, error))
        return std::nullopt;
    return error;
}

}  // namespace tavolin
