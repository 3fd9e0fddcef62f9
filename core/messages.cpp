#include "messages.h"

#include <ostream>

#include "jsontext.h"

namespace tavolin {

namespace {

using C = MessageCode;

// In the order of MessageCode; TextOf checks it.
const std::vector<MessageText> kMessages{
    {C::KvAboveMaximum, "kv_above_maximum", "最大管電圧は 150 kV です", "The highest tube voltage is 150 kV"},
    {C::KvBelowMinimum, "kv_below_minimum", "最小管電圧は 30 kV です", "The lowest tube voltage is 30 kV"},
    {C::InherentBelowMinimum, "inherent_below_minimum", "最小固有濾過は Al 1.0 mm です",
     "The least inherent filtration is 1.0 mm Al"},
    {C::TextPartlyRead, "text_partly_read", "{box}の入力 {text} は {number} と読みました（数値の後の文字は読みません）",
     "{box}: {text} was read as {number} (what follows the number is not read)"},
    {C::TextNotANumber, "text_not_a_number", "{box}の入力 {text} は数値ではありません。{number} として計算します",
     "{box}: {text} is not a number; {number} is used"},

    {C::AngleOutOfRange, "angle_out_of_range",
     "ターゲット角度 {angle}° では計算できません。ターゲット角度は 0° より大きく 90° 以下（例: 12）にしてください。",
     "No spectrum for a target angle of {angle}°: enter a target angle above 0° and at most 90° (for example 12)."},
    {C::NegativeFilter, "negative_filter",
     "{box}の厚さ {thickness} mm は負の値のため計算できません。付加フィルタの厚さは 0 以上にしてください。",
     "The {box} of {thickness} mm is negative: an added filter is 0 mm or thicker."},
    {C::AngleUndefined, "angle_undefined",
     "ターゲット角度からスペクトルを計算できません（角度の tan が 0 になるか、数値ではありません）。"
     "ターゲット角度に 0 以外の数値（例: 12）を入力してください。",
     "No spectrum for this target angle (its tangent is 0 or not a number): enter a target angle other "
     "than 0 (for example 12)."},
    {C::TargetAbsorbsAll, "target_absorbs_all",
     "ターゲット角度が小さすぎるため、ターゲットの自己吸収で光子がまったく出てきません。"
     "ターゲット角度を大きく（例: 12）してください。",
     "The target angle is so small that the target absorbs every photon it emits: enter a larger target "
     "angle (for example 12)."},
    {C::SpectrumNotFinite, "spectrum_not_finite",
     "Mus2018.dat の係数からスペクトルが数値の範囲を超えます（負の係数か、極端に大きい係数があります）。"
     "Mus2018.dat を見直してください。",
     "The coefficients of Mus2018.dat take the spectrum beyond the range of numbers (a coefficient is "
     "negative or extremely large): check Mus2018.dat."},
    {C::NothingTransmitted, "nothing_transmitted",
     "フィルタが厚すぎるため、透過する光子がありません。付加フィルタか固有ろ過を薄くしてください。",
     "The filters are so thick that no photon gets through: make the added or inherent filtration thinner."},
    {C::NoAirAbsorption, "no_air_absorption",
     "Mus2018.dat の空気の質量エネルギー吸収係数がこのスペクトルの範囲ですべて 0 のため、"
     "空気カーマを計算できません。Mus2018.dat の 6 列目を見直してください。",
     "The mass energy-absorption coefficients of air in Mus2018.dat are all 0 over this spectrum, so "
     "there is no air kerma: check column 6 of Mus2018.dat."},
    {C::ReferenceUnusable, "reference_unusable",
     "出力データの基準濾過での空気カーマが 0 か数値の範囲外のため、濾過補正ができません。"
     "default-output.op の基準濾過（Al, Cu の mm）を見直してください。",
     "The air kerma behind the output table's reference filtration is 0 or beyond the range of numbers, "
     "so there is no filter correction: check the reference filtrations (mm Al, Cu) of default-output.op."},
    {C::NoAirKerma, "no_air_kerma",
     "このスペクトルでは空気の吸収がなく（照射線量が 0）、線量を換算できません。"
     "Mus2018.dat の空気の質量エネルギー吸収係数を見直してください。",
     "Air absorbs nothing of this spectrum (its exposure is 0), so no dose follows: check the mass "
     "energy-absorption coefficients of air in Mus2018.dat."},
    {C::ResultsOutOfRange, "results_out_of_range",
     "計算結果が数値の範囲を超えるため表示できません。"
     "管電流・時間積（mAs）または実測線量の値を見直してください。",
     "The results are beyond the range of numbers: check the current-time product (mAs) or the measured "
     "value."},
    {C::ResultsNotFiniteAttenuation, "results_not_finite_attenuation",
     "Mus2018.dat の係数から計算結果が数値の範囲を超えるため表示できません。"
     "Mus2018.dat の空気と水の質量エネルギー吸収係数を見直してください。",
     "The coefficients of Mus2018.dat take the results beyond the range of numbers: check the mass "
     "energy-absorption coefficients of air and water in Mus2018.dat."},
    {C::ResultsNotFiniteOutput, "results_not_finite_output",
     "default-output.op の出力値から計算結果が数値の範囲を超えるため表示できません。"
     "default-output.op の出力値を見直してください。",
     "The outputs of default-output.op take the results beyond the range of numbers: check the outputs "
     "in default-output.op."},

    {C::MeasuredNotPositive, "measured_not_positive",
     "実測線量 {text} は正の数値ではないため、平均的出力データを利用しました。",
     "The measured value {text} is not a positive number, so the average output data were used."},

    {C::RowColumnCount, "row_column_count", "{line} 行目: 列の数 ({count}) が見出しの列の数 ({expected}) と違います",
     "line {line}: {count} columns where the header has {expected}"},
    {C::RowBadRectifier, "row_bad_rectifier", "{line} 行目: rectifier は 1, 2, 3 のいずれかです: {text}",
     "line {line}: rectifier is 1, 2 or 3: {text}"},
    {C::RowBadUnit, "row_bad_unit", "{line} 行目: unit は {units} のいずれかです: {text}",
     "line {line}: unit is one of {units}: {text}"},
    {C::ExportFailed, "export_failed", "{reason}", "the spectrum file was not written: {reason}"},
    {C::FileCannotWrite, "file_cannot_write", "{file} に保存できませんでした（{reason}）。前からあったファイルはそのままです。",
     "Could not save {file} ({reason}); a file that was there before is left as it was."},
    {C::NothingToCopy, "nothing_to_copy", "コピーする計算結果がありません。先に OK で計算してください。",
     "There are no results to copy: compute them with OK first."},

    {C::DataFileCannotLoad, "data_file_cannot_load", "データファイル \"{file}\" を読み込めません。",
     "Cannot load the data file \"{file}\"."},
    {C::DataFilePlaceLine, "data_file_place_line", "\n場所: {line} 行目", "\nPlace: line {line}"},
    {C::DataFilePlaceField, "data_file_place_field", "、数値の第 {field} 項目", ", number {field}"},
    {C::DataFileReason, "data_file_reason", "\n理由: {reason}", "\nReason: {reason}"},
    {C::DataFilesMissing, "data_files_missing", "データファイル {names} が見つかりません。\n\n探した場所:\n{places}{directories}",
     "Cannot find {names}.\n\nPlaces searched:\n{places}{directories}"},
    {C::FileIsDirectory, "file_is_directory", "ファイルではなくディレクトリです", "it is a directory, not a file"},
    {C::FileCannotOpen, "file_cannot_open", "ファイルを開けません（見つからないか、読む権限がありません）",
     "the file cannot be opened (it is missing, or not readable)"},
    {C::FileCannotRead, "file_cannot_read", "ファイルを読めません（{reason}）", "cannot read the file ({reason})"},
    {C::FileEndsEarly, "file_ends_early",
     "ファイルが途中で終わっています（数値が {count} 個必要ですが、{read} 個しかありません）",
     "the file ends early ({count} numbers are needed, it holds {read})"},
    {C::FieldNotANumber, "field_not_a_number",
     "数値として読めない項目があります: {text}（項目はコンマか改行で区切ってください）",
     "a field is not a number: {text} (separate the fields with commas or line breaks)"},
    {C::FieldOverflow, "field_overflow", "数値が大きすぎます（倍精度の範囲を超えています）: {text}",
     "a number is too large (beyond double precision): {text}"},
    {C::FieldEmpty, "field_empty",
     "空の項目があります。ここには {expected} が来ます（空の行や余分なコンマは、後の数値をすべてずらします）",
     "an empty field where the layout has {expected} (an empty line or a stray comma shifts every later "
     "number)"},
    {C::LineEndsInsideRecord, "line_ends_inside_record",
     "行が記録の途中で終わっています。この行の数値は {on_line} 個で、最後の {text} は {record}（{count} 個）の "
     "{position} 個目です（行は記録の終わりでだけ改行できます。数値の過不足を確かめてください）",
     "the line ends inside a record: it holds {on_line} numbers, and its last, {text}, is number {position} "
     "of the {count} of {record} (a line may end only where a record ends: check for a missing or extra "
     "number)"},
    {C::LineGoesOnAfterLastRecord, "line_goes_on_after_last_record",
     "最後の記録（{record}）の後に、同じ行に {text} が続いています（数値が多すぎます）",
     "the line goes on after the last record ({record}) with {text} (too many numbers)"},
    {C::VoltagesNotAscending, "voltages_not_ascending",
     "管電圧の列（最初の 12 個の数値）が昇順ではありません: {previous} kV の次が {next} kV です",
     "the tube voltages (the first 12 numbers) are not ascending: {previous} kV is followed by {next} kV"},
    {C::LastVoltageTooLow, "last_voltage_too_low", "管電圧の列の最後が {last} kV です（150 kV 以上まで必要です）",
     "the last tube voltage is {last} kV (the table has to reach 150 kV or more)"},

    {C::FileTooLargeForPage, "file_too_large_for_page",
     "ファイル \"{file}\" は大きすぎるため、このブラウザでは読み込めません（{size} バイト。読み込めるのは {limit} "
     "バイトまでです）。使っているデータとファイルはそのままです。",
     "The file \"{file}\" is too large for this browser ({size} bytes; it reads up to {limit} bytes). The data "
     "and files in use stay as they were."},
    {C::PageOutOfMemory, "page_out_of_memory",
     "メモリが足りないため、この操作を中止しました（{size} バイトを確保できませんでした）。"
     "使っているデータと結果は操作の前のままです。",
     "Out of memory: the action was stopped ({size} bytes could not be had). The data and results in use "
     "are as they were before it."},
    {C::ModuleStopped, "module_stopped",
     "計算モジュールが途中で止まりました（{reason}）。表示中の結果は信用せず、ページを読み込み直してください。",
     "The calculation module stopped part way ({reason}): do not trust the results shown, and reload the page."},
    {C::SaveFailed, "save_failed", "\"{file}\" を保存できませんでした（{reason}）。",
     "\"{file}\" was not saved ({reason})."},
};

std::string Filled(std::string_view text, const std::vector<MessageArg>& args, bool japanese)
{
    std::string s;
    std::size_t k = 0;
    while (k < text.size()) {
        const std::size_t open = text.find('{', k);
        if (open == std::string_view::npos) {
            s.append(text.substr(k));
            break;
        }
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) {
            s.append(text.substr(k));
            break;
        }
        s.append(text.substr(k, open - k));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool found = false;
        for (const MessageArg& a : args) {
            if (a.name == name) {
                s += japanese ? a.ja : a.en;
                found = true;
                break;
            }
        }
        if (!found)
            s.append(text.substr(open, close - open + 1));
        k = close + 1;
    }
    return s;
}

}  // namespace

const std::vector<MessageText>& MessageTable() { return kMessages; }

const MessageText& TextOf(MessageCode code)
{
    const auto k = static_cast<std::size_t>(code);
    if (k < kMessages.size() && kMessages[k].code == code)
        return kMessages[k];
    for (const MessageText& m : kMessages)
        if (m.code == code)
            return m;
    return kMessages.front();
}

std::optional<MessageCode> MessageCodeOf(std::string_view key)
{
    for (const MessageText& m : kMessages)
        if (m.key == key)
            return m.code;
    return std::nullopt;
}

MessageArg Arg(std::string name, std::string value)
{
    MessageArg a{std::move(name), std::move(value), {}, {}};
    a.ja = a.value;
    a.en = a.value;
    return a;
}

MessageArg QuotedArg(std::string name, std::string_view text)
{
    std::string quoted = QuotedForMessage(text);
    return MessageArg{std::move(name), std::string(text), quoted, quoted};
}

Message::Message(MessageCode code, std::vector<MessageArg> args) : code_(code), args_(std::move(args)) {}

std::string Message::Value(std::string_view name) const
{
    for (const MessageArg& a : args_)
        if (a.name == name)
            return a.value;
    return {};
}

std::string Message::Japanese() const { return Filled(TextOf(code_).ja, args_, true); }

std::string Message::English() const { return Filled(TextOf(code_).en, args_, false); }

std::ostream& operator<<(std::ostream& out, const Message& message) { return out << message.Japanese(); }

std::string MessageJson(const Message& message)
{
    std::string j = "{\"code\":" + JsonString(std::string(message.Key())) + ",\"ja\":" +
                    JsonString(message.Japanese()) + ",\"en\":" + JsonString(message.English()) + ",\"args\":{";
    for (std::size_t k = 0; k < message.Args().size(); ++k) {
        const MessageArg& a = message.Args()[k];
        j += (k ? "," : "") + JsonString(a.name) + ":" + JsonString(a.value);
    }
    return j + "}}";
}

std::vector<std::string> JapaneseTexts(const std::vector<Message>& messages)
{
    std::vector<std::string> texts;
    texts.reserve(messages.size());
    for (const Message& m : messages)
        texts.push_back(m.Japanese());
    return texts;
}

std::string QuotedForMessage(std::string_view field, std::size_t maxCharacters)
{
    std::string s = "\"";
    std::size_t characters = 0;
    std::size_t k = 0;
    const auto escape = [&](unsigned char c) {
        static const char* hex = "0123456789ABCDEF";
        s += "\\x";
        s.push_back(hex[c >> 4]);
        s.push_back(hex[c & 0xF]);
    };
    while (k < field.size() && characters < maxCharacters) {
        const auto c = static_cast<unsigned char>(field[k]);
        ++characters;
        const std::size_t n = Utf8SequenceLength(field, k);
        // C1 controls (U+0080..U+009F, C2 80..C2 9F) are not displayable either.
        const bool control = c < 0x20 || c == 0x7F || (c == 0xC2 && n == 2 && static_cast<unsigned char>(field[k + 1]) < 0xA0);
        if (n == 0 || control) {
            escape(c);
            ++k;
        } else {
            s.append(field.substr(k, n));
            k += n;
        }
    }
    if (k < field.size())
        s += "…";
    return s + "\"";
}

}  // namespace tavolin
