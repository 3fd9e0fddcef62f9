// The command line's batch mode (RunBatch, cli/batch.h) on an arbitrary file, with the shipped
// tables and the default options, once writing CSV and once JSON lines. The file is read
// apart by the tests' own strict CSV reader (tests/cli), and the output read back by it and
// by their JSON parser. Must hold:
//  - a file without a header, with an unterminated quote, text after a closing quote, or an
//    unknown or repeated column name (blanks around it trimmed) gives exit status 2, one
//    message on the error stream and no output;
//  - else nothing on the error stream, and one output record (CSV, after the header) or one
//    line (JSON) per data record of the file, in order, numbered from 1, a JSON line with the
//    line its record starts on: computed, with finite values whose labels are their own
//    "0.00E+00" forms, or refused, with a message and no values, or malformed (a field count
//    other than the header's, a rectifier other than 1, 2, 3, a unit other than C/kg, R, Gy),
//    with a message that starts with the record's line;
//  - every row echoes the file's texts, the defaults in the columns it lacks; the CSV shows a
//    control character or a byte that is not UTF-8 as \xNN, and a text a spreadsheet would take
//    for a formula after an apostrophe;
//  - the CSV and the JSON of a row agree, and the exit status is 3 when some row has a
//    message, else 0.
// Cost: a computed row takes 1 to 2 ms in the instrumented build, so an input with more than kMaxRows
// records of the header's width is left out of the corpus (rejected, not run).
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "calcoptions.h"
#include "datafiles.h"
#include "datalocation.h"
#include "fuzzcheck.h"
#include "inputtable.h"
#include "jsonvalue.h"
#include "resultformat.h"
#include "strictcsv.h"

namespace {

using namespace tavolin;

constexpr std::size_t kMaxRows = 8;

const std::vector<std::string> kInputColumns{"kv", "angle", "inherent", "al", "cu", "mas",
                                             "rectifier", "measured", "unit"};
const std::vector<std::string> kOutputColumns{
    "row", "kv", "angle", "inherent", "al", "cu", "mas", "rectifier", "measured", "unit", "corrected_kv",
    "corrected_inherent", "warnings", "exposure_source", "exposure", "air_kerma", "water_dose", "fluence",
    "energy_fluence", "exposure_label", "air_kerma_label", "water_dose_label", "fluence_label",
    "energy_fluence_label", "hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev", "effective_energy_kev",
    "error", "warnings_en", "warning_codes", "error_en", "error_code"};
const std::vector<std::string> kQuantities{"exposure", "air_kerma", "water_dose", "fluence", "energy_fluence"};
const std::vector<std::string> kQuality{"hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev",
                                        "effective_energy_kev"};
const std::map<std::string, std::string> kDefaultTexts{{"kv", "100"}, {"angle", "12"}, {"inherent", "2.5"},
                                                       {"al", "0"},   {"cu", "0"},     {"mas", "1"}};

const FoundDataFiles& Tables()
{
    static const FoundDataFiles tables = [] {
        FoundDataFiles t = FindDataFiles({TAVOLIN_DATA_DIR});
        Require(t.AllFound() && !t.error, "the shipped data files do not load");
        return t;
    }();
    return tables;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool Contains(const std::vector<std::string>& list, const std::string& s)
{
    for (const std::string& item : list)
        if (item == s)
            return true;
    return false;
}

// One output row, from the CSV or the JSON, in the CSV's terms.
struct Row {
    std::map<std::string, std::string> fields;  // by CSV column; absent ones empty
    bool inputsNull = false;                    // JSON "inputs": null
};

// What the file's record must give. `header` maps a column to its field.
struct Expected {
    bool malformed = false;
    std::map<std::string, std::string> echo;  // the input columns as the row must show them
};

Expected Expect(const std::map<std::string, std::size_t>& header, const StrictCsvRecord& record)
{
    Expected e;
    e.echo = kDefaultTexts;
    e.echo["rectifier"] = "1";
    e.echo["measured"] = "";
    e.echo["unit"] = "C/kg";
    if (record.fields.size() != header.size()) {
        e.malformed = true;
        for (const auto& [name, index] : header)
            e.echo[name] = index < record.fields.size() ? record.fields[index] : "";
        return e;
    }
    for (const auto& [name, index] : header) {
        const std::string& v = record.fields[index];
        if (kDefaultTexts.count(name))
            e.echo[name] = v;
        else if (name == "measured")
            e.echo[name] = Trim(v).empty() ? "" : v;
        else if (!Trim(v).empty())
            e.echo[name] = Trim(v);
    }
    const std::string r = e.echo["rectifier"], u = e.echo["unit"];
    e.malformed = !(r == "1" || r == "2" || r == "3") || !(u == "C/kg" || u == "R" || u == "Gy");
    if (e.malformed) {
        // A malformed row shows its fields as the file has them.
        for (const auto& [name, index] : header)
            e.echo[name] = record.fields[index];
    }
    return e;
}

bool IsPlainNumber(const std::string& s)
{
    char* end = nullptr;
    const std::string t = Trim(s);
    if (t.empty() || t.find_first_not_of("0123456789+-.eE ") != std::string::npos)
        return false;
    std::strtod(t.c_str(), &end);
    return *end == '\0';
}

// A text as the CSV output must show it: control characters (C0, DEL, C1) and bytes that are
// not part of valid UTF-8 as \xNN, then an apostrophe before what a spreadsheet would run.
std::string CsvShown(const std::string& text)
{
    std::string s;
    for (std::size_t k = 0; k < text.size();) {
        const auto c = static_cast<unsigned char>(text[k]);
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n > 1 && !(k + n <= text.size() && IsValidUtf8(text.substr(k, n))))
            n = 0;
        const bool control = c < 0x20 || c == 0x7F || (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[k + 1]) < 0xA0);
        if (n == 0 || control) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
            ++k;
        } else {
            s += text.substr(k, n);
            k += n;
        }
    }
    if (!s.empty() && std::string("=+-@").find(s[0]) != std::string::npos && !IsPlainNumber(s))
        s.insert(0, "'");
    return s;
}

// A text as the JSON writer must give it: the same when it is UTF-8 (else with U+FFFD).
bool SameText(const std::string& text, const std::string& json)
{
    return text == json || !IsValidUtf8(text);
}

// A CSV field and the JSON text of the same value.
bool CsvShowsJson(const std::string& csv, const std::string& json)
{
    return csv == CsvShown(json) || json.find("\xEF\xBF\xBD") != std::string::npos;
}

double Finite(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    Require(!text.empty() && *end == '\0' && std::isfinite(v), what + " is not a finite number: \"" + text + "\"");
    return v;
}

void CheckRow(const Row& row, const Expected& e, const StrictCsvRecord& record, std::size_t n, bool json)
{
    const std::string where = (json ? "JSON row " : "CSV row ") + std::to_string(n) + ": ";
    const auto& f = row.fields;
    const std::string& error = f.at("error");
    Require(f.at("row") == std::to_string(n), where + "numbered " + f.at("row"));
    if (e.malformed) {
        const std::string prefix = std::to_string(record.line) + " 行目: ";
        Require(error.rfind(prefix, 0) == 0 && error.size() > prefix.size(),
                where + "a malformed record's message does not start with its line: " + error);
    }
    for (const auto& [name, text] : e.echo)
        Require(json ? SameText(text, f.at(name)) : f.at(name) == CsvShown(text),
                where + name + " is \"" + f.at(name) + "\", the file has \"" + text + "\"");
    const bool computed = error.empty();
    for (const std::string& q : kQuantities) {
        if (!computed) {
            Require(f.at(q).empty() && f.at(q + "_label").empty(), where + "a refused row has a " + q);
            continue;
        }
        const double v = Finite(f.at(q), where + q);
        Require(f.at(q + "_label") == FormatResult(v),
                where + q + "_label \"" + f.at(q + "_label") + "\" is not the label of " + f.at(q));
    }
    if (computed) {
        Require(f.at("exposure_source") == "1" || f.at("exposure_source") == "2", where + "exposure_source");
        for (const std::string& q : kQuality)
            if (!f.at(q).empty())
                Finite(f.at(q), where + q);
    } else {
        Require(f.at("exposure_source").empty(), where + "a refused row has an exposure source");
    }
}

// The JSON line of one row in the CSV's terms.
Row FromJson(const JsonValue& o, const std::string& where)
{
    Row row;
    for (const std::string& c : kOutputColumns)
        row.fields[c] = "";
    const auto text = [&](const JsonValue* v, const std::string& what) -> std::string {
        Require(v != nullptr, where + what + " is missing");
        if (v->kind == JsonValue::Kind::Null)
            return "";
        Require(v->kind == JsonValue::Kind::String || v->kind == JsonValue::Kind::Number,
                where + what + " is neither a string nor a number");
        return v->text;
    };
    Require(o.kind == JsonValue::Kind::Object, where + "not an object");
    row.fields["row"] = text(o.Find("row"), "row");
    const JsonValue* error = o.Find("error");
    Require(error != nullptr && (error->kind == JsonValue::Kind::Null || error->kind == JsonValue::Kind::Object),
            where + "error is neither null nor a message");
    if (error->kind == JsonValue::Kind::Object) {
        row.fields["error"] = text(error->Find("ja"), "error.ja");
        row.fields["error_en"] = text(error->Find("en"), "error.en");
        row.fields["error_code"] = text(error->Find("code"), "error.code");
    }
    const JsonValue* inputs = o.Find("inputs");
    Require(inputs != nullptr, where + "inputs missing");
    row.inputsNull = inputs->kind == JsonValue::Kind::Null;
    if (!row.inputsNull) {
        Require(inputs->kind == JsonValue::Kind::Object, where + "inputs is not an object");
        for (const std::string& c : kInputColumns)
            row.fields[c] = text(inputs->Find(c), "inputs." + c);
    }
    if (const JsonValue* w = o.Find("warnings")) {
        Require(w->kind == JsonValue::Kind::Array, where + "warnings is not an array");
        for (std::size_t k = 0; k < w->items.size(); ++k) {
            const JsonValue& m = w->items[k];
            Require(m.kind == JsonValue::Kind::Object, where + "a warning is not a message");
            row.fields["warnings"] += (k ? "; " : "") + text(m.Find("ja"), "a warning's ja");
            row.fields["warnings_en"] += (k ? "; " : "") + text(m.Find("en"), "a warning's en");
            row.fields["warning_codes"] += (k ? ";" : "") + text(m.Find("code"), "a warning's code");
        }
    }
    if (!row.fields["error"].empty())
        return row;
    for (const std::string& q : kQuantities)
        row.fields[q] = text(o.Find(q), q);
    const JsonValue* labels = o.Find("labels");
    Require(labels && labels->kind == JsonValue::Kind::Object && labels->members.size() == kQuantities.size(),
            where + "labels is not an object of five");
    for (const std::string& q : kQuantities)
        row.fields[q + "_label"] = text(labels->Find(q), "labels." + q);
    for (const std::string& q : kQuality)
        row.fields[q] = text(o.Find(q), q);
    row.fields["exposure_source"] = text(o.Find("exposure_source"), "exposure_source");
    const JsonValue* corrected = o.Find("corrected_texts");
    Require(corrected != nullptr, where + "corrected_texts missing");
    row.fields["corrected_kv"] = text(corrected->Find("kv"), "corrected_texts.kv");
    row.fields["corrected_inherent"] = text(corrected->Find("inherent"), "corrected_texts.inherent");
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<StrictCsvRecord> records;
    const auto readError = ReadStrictCsv(text, CsvLineEnds::Any, records);
    std::map<std::string, std::size_t> header;
    bool usable = !readError && !records.empty();
    for (std::size_t k = 0; usable && k < records[0].fields.size(); ++k) {
        const std::string name = Trim(records[0].fields[k]);
        usable = Contains(kInputColumns, name) && header.emplace(name, k).second;
    }
    std::size_t fullRows = 0;
    for (std::size_t n = 1; usable && n < records.size(); ++n)
        fullRows += records[n].fields.size() == header.size();
    if (fullRows > kMaxRows)
        return -1;

    std::vector<Row> csvRows;
    for (const bool json : {false, true}) {
        CalcOptions defaults;
        defaults.json = json;
        std::ostringstream out, err;
        const int status = RunBatch(text, defaults, Tables(), out, err);
        const std::string mode = json ? "JSON: " : "CSV: ";
        if (!usable) {
            Require(status == 2, mode + "exit status " + std::to_string(status) + " for an unusable file (" +
                                     (readError ? *readError : "no header or a bad column name") + ")");
            Require(out.str().empty(), mode + "output for an unusable file");
            Require(err.str().rfind("tavolin-calc: --batch: ", 0) == 0 && err.str().back() == '\n',
                    mode + "no message for an unusable file: " + err.str());
            continue;
        }
        Require(status != 2, mode + "exit status 2 for a usable file: " + err.str());
        Require(err.str().empty(), mode + "a message for a usable file: " + err.str());

        std::vector<Row> rows;
        if (!json) {
            std::vector<StrictCsvRecord> output;
            const auto error = ReadStrictCsv(out.str(), CsvLineEnds::CrLf, output);
            Require(!error, "CSV: the output is not strict CSV: " + (error ? *error : ""));
            Require(!output.empty() && output[0].fields == kOutputColumns, "CSV: not the header");
            for (std::size_t k = 1; k < output.size(); ++k) {
                Require(output[k].fields.size() == kOutputColumns.size(), "CSV: a row of another width");
                Row row;
                for (std::size_t c = 0; c < kOutputColumns.size(); ++c)
                    row.fields[kOutputColumns[c]] = output[k].fields[c];
                rows.push_back(row);
            }
        } else {
            const std::string s = out.str();
            Require(s.empty() || s.back() == '\n', "JSON: the last line has no line end");
            for (std::size_t start = 0, n = 1; start < s.size(); ++n) {
                const std::size_t end = s.find('\n', start);
                JsonValue v;
                const auto error = ReadJson(std::string_view(s).substr(start, end - start), v);
                Require(!error, "JSON: line " + std::to_string(n) + " is not JSON: " + (error ? *error : ""));
                const std::string where = "JSON row " + std::to_string(n) + ": ";
                Require(n < records.size() && v.Find("line") && v.Find("line")->kind == JsonValue::Kind::Number &&
                            v.Find("line")->text == std::to_string(records[n].line),
                        where + "not the line its record starts on");
                rows.push_back(FromJson(v, where));
                start = end + 1;
            }
        }
        Require(rows.size() == records.size() - 1, mode + std::to_string(rows.size()) + " rows for " +
                                                       std::to_string(records.size() - 1) + " records");
        bool anyError = false;
        for (std::size_t n = 1; n < records.size(); ++n) {
            CheckRow(rows[n - 1], Expect(header, records[n]), records[n], n, json);
            anyError = anyError || !rows[n - 1].fields.at("error").empty();
        }
        Require(status == (anyError ? 3 : 0), mode + "exit status " + std::to_string(status));
        if (!json) {
            csvRows = rows;
            continue;
        }
        for (std::size_t k = 0; k < rows.size(); ++k) {
            for (const auto& [name, value] : rows[k].fields) {
                if (rows[k].inputsNull && Contains(kInputColumns, name))
                    continue;
                const bool corrected = name == "corrected_kv" || name == "corrected_inherent";
                if (corrected && !rows[k].fields.at("error").empty())
                    continue;  // a refused JSON row leaves out the rewritten boxes
                Require(CsvShowsJson(csvRows[k].fields.at(name), value),
                        "row " + std::to_string(k + 1) + ": CSV " + name + " \"" + csvRows[k].fields.at(name) +
                            "\", JSON \"" + value + "\"");
            }
        }
    }
    return 0;
}
