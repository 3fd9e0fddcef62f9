/*
 * Turns CSV text into exam rows and a DRL map, computes an entrance dose for each row, and writes
 * the results as CSV or as an HTML page. ReadExamCsv and ReadDrlCsv can fill the two inputs of
 * ComputeExamTable, whose results go to ExamTableCsv or ExamReportHtml. A row that is refused
 * keeps its place and carries an error, and the loop goes on with the next exam. The dose columns
 * of both outputs come from kFigures, so within each output the header and the rows must walk that
 * table with the same conditions.
 */
#include "examtable.h"

#include <cmath>
#include <cstdio>

#include "csv.h"

#include "inputtable.h"
#include "resultformat.h"
#include "textnumber.h"

namespace tavolin {

namespace {

// An absent column and an empty field both give an empty string, so callers cannot tell them
// apart.
std::string Field(const ExamRow& row, const std::string& key)
{
    const auto it = row.fields.find(key);
    return it == row.fields.end() ? std::string() : it->second;
}

// Quotes only when the text holds a comma, a quote or a line break, and doubles inner quotes: a"b
// becomes "a""b".
std::string CsvQuoted(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Works byte by byte, which leaves Japanese text intact because the bytes of a multi-byte UTF-8
// character are never ASCII. Each input byte is replaced once, so the ampersands written here are
// not escaped again.
std::string Html(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The format must take exactly one double. Output beyond 63 characters is cut off by snprintf.
std::string Formatted(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The separator goes in once the result is non-empty, so "a" and "b" with " / " give "a / b",
// while empty parts at the front leave no separator behind.
std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : separator) + p;
    return s;
}

}  // namespace

std::vector<ExamResult> ComputeExamTable(const std::vector<ExamRow>& rows, const std::map<std::string, double>& drl,
                                         const DataFileSet& tables)
{
    std::vector<ExamResult> out;
    for (const ExamRow& row : rows) {
        ExamResult r;
        r.row = row;
        r.name = Field(row, "name");
        for (const InputField& f : kInputFields) {
            const auto it = row.fields.find(std::string(f.key));
            // An empty field is treated like a missing column: the default text already in the
            // request stays.
            if (it != row.fields.end() && !it->second.empty())
                r.request.texts[Index(f.box)] = it->second;
        }
        const std::string rectifier = Field(row, "rectifier");
        // Only the exact one-character texts pass, so " 2" or "2.0" is refused. An empty field
        // means type 1, and "3"[0] - '0' gives 3.
        if (rectifier == "1" || rectifier == "2" || rectifier == "3" || rectifier.empty()) {
            r.request.rectifierType = rectifier.empty() ? 1 : rectifier[0] - '0';
        } else {
            r.error = Message(MessageCode::ExamBadRectifier, {QuotedArg("text", rectifier)});
            out.push_back(r);
            continue;
        }
        r.ok = ComputeOk(r.request, tables);
        r.warnings = r.ok.warnings;
        if (!r.ok.Computed() || !r.ok.quality) {
            r.error = r.ok.refusal ? r.ok.refusal->message : Message(MessageCode::NoHalfValueLayer);
            // This takes the refusal to be the last warning. Left in, its text would appear twice
            // in the CSV row, under warnings and under error.
            if (!r.warnings.empty() && r.ok.refusal)
                r.warnings.pop_back();  // the refusal's message is the error
            out.push_back(r);
            continue;
        }
        // The OK's own entrance outcome is used when it has one; otherwise the dose is computed
        // here from the same spectrum and HVL, so that its refusal can say why there is no figure.
        const PatientDoseOutcome dose =
            r.ok.entrance ? *r.ok.entrance
                          : ComputePatientDose(r.ok.settings.kVp, r.ok.quantities.airKerma, r.ok.spectrum.spectrum,
                                               r.ok.quality->hvl1MmAl, GeometryOf(r.request.texts), tables.attenuation);
        if (!dose.dose) {
            r.error = dose.refusal;
            out.push_back(r);
            continue;
        }
        r.dose = dose.dose;
        r.warnings.insert(r.warnings.end(), dose.dose->warnings.begin(), dose.dose->warnings.end());
        // The exam name must match the DRL name exactly. With an ESAK of 3 mGy and a DRL of 2 mGy
        // the ratio is 1.5 and the row is flagged; a ratio of exactly 1 is not above. Without a
        // match drlMGy stays empty, which is what the writers test before using the ratio.
        if (const auto it = drl.find(r.name); it != drl.end()) {
            r.drlMGy = it->second;
            r.drlRatio = r.dose->esakMGy / it->second;
            r.aboveDrl = r.drlRatio > 1;
        }
        out.push_back(r);
    }
    return out;
}

std::optional<Message> ReadDrlRecords(const std::vector<std::vector<std::string>>& records,
                                          std::map<std::string, double>& drl)
{
    // Record 0 is the header and is skipped unread. The number in the messages counts records with
    // the header as 1, so k = 1 is reported as 2. Entries stored before a failing record remain in
    // drl, so a caller should not use the map after an error.
    for (std::size_t k = 1; k < records.size(); ++k) {
        const auto& f = records[k];
        if (f.size() < 2 || f[0].empty())
            return Message(MessageCode::DrlRowColumns, {Arg("line", std::to_string(k + 1))});
        const double v = TextToNumber(f[1]);
        // Written as !(v > 0) so that NaN is refused along with zero and negatives; the finite
        // test stops infinity. Values accepted here can therefore divide the ESAK.
        if (!(v > 0) || !std::isfinite(v))
            return Message(MessageCode::DrlNotPositive, {Arg("line", std::to_string(k + 1)), QuotedArg("text", f[1])});
        // Names already in the map on entry count as duplicates too, so two lists read into one
        // map may not share a name.
        if (drl.count(f[0]))
            return Message(MessageCode::DrlTwice, {Arg("line", std::to_string(k + 1)), QuotedArg("name", f[0])});
        drl[f[0]] = v;
    }
    return std::nullopt;
}

// Appends to rows and leaves them untouched on an error, since the whole text is parsed first. A
// text with only a header succeeds and adds nothing.
std::optional<Message> ReadExamCsv(std::string_view text, std::vector<ExamRow>& rows)
{
    std::vector<CsvRecord> records;
    if (auto e = ParseCsv(text, records))
        return e;
    if (records.empty())
        return Message(MessageCode::TableNoHeader);
    const std::vector<std::string>& header = records.front().fields;
    for (std::size_t k = 1; k < records.size(); ++k) {
        ExamRow row;
        row.line = records[k].line;
        // Stops at the shorter of header and record: a short record leaves its last columns
        // absent, and fields beyond the header are dropped. If two columns share a name, the later
        // one wins.
        for (std::size_t c = 0; c < header.size() && c < records[k].fields.size(); ++c)
            row.fields[header[c]] = records[k].fields[c];
        rows.push_back(std::move(row));
    }
    return std::nullopt;
}

std::optional<Message> ReadDrlCsv(std::string_view text, std::map<std::string, double>& drl)
{
    std::vector<CsvRecord> records;
    if (auto e = ParseCsv(text, records))
        return e;
    if (records.empty())
        return Message(MessageCode::TableNoHeader);
    std::vector<std::vector<std::string>> fields;
    for (CsvRecord& r : records)
        fields.push_back(std::move(r.fields));
    return ReadDrlRecords(fields, drl);
}

std::string ExamTableCsv(const std::vector<ExamResult>& results)
{
    std::vector<std::string> inputs{"name"};
    // Fixes the column order: name, main window inputs, rectifier, entrance-dose inputs. The list
    // is used for both the header and the rows, which keeps them aligned.
    for (const InputPlace place : {InputPlace::MainWindow, InputPlace::EntranceDose}) {
        for (const InputField& f : kInputFields)
            if (f.place == place)
                inputs.emplace_back(f.key);
        if (place == InputPlace::MainWindow)
            inputs.emplace_back("rectifier");
    }

    std::string csv;
    for (const std::string& k : inputs)
        csv += k + ",";
    csv += "hvl1_source,";
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::EntranceDose)
            csv += std::string(f.key) + ",";
    csv += "drl_mgy,drl_ratio,above_drl,warnings,error\r\n";
    for (const ExamResult& r : results) {
        for (const std::string& k : inputs)
            csv += CsvQuoted(Field(r.row, k)) + ",";
        if (r.dose) {
            csv += std::string(r.dose->hvl1Measured ? "measured" : "model") + ",";
            for (const FigureField& f : kFigures)
                if (f.kind == FigureKind::EntranceDose)
                    csv += FormatShortest(*EntranceFigureValue(*r.dose, f.figure)) + ",";
        } else {
            // One empty cell for hvl1_source and one for each entrance-dose figure, so the DRL,
            // warnings and error columns stay in place on a refused row.
            csv += std::string(CountOf(FigureKind::EntranceDose) + 1, ',');
        }
        if (r.dose && r.drlMGy)
            csv += FormatShortest(*r.drlMGy) + "," + FormatShortest(r.drlRatio) + "," + (r.aboveDrl ? "1" : "0") + ",";
        else
            csv += ",,,";
        csv += CsvQuoted(Joined(JapaneseTexts(r.warnings), " / ")) + "," + CsvQuoted(r.error ? r.error->Japanese() : "") + "\r\n";
    }
    return csv;
}

// Text without a line break is returned whole, since find_first_of then gives npos. The three-byte
// UTF-8 mark is removed only at the very start.
std::string FirstLine(const std::string& text)
{
    std::string s = text.substr(0, text.find_first_of("\r\n"));
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s = s.substr(3);
    return s;
}

std::string ExamReportHtml(const std::vector<ExamResult>& results, const ExamReportContext& c)
{
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>入射表面線量 検査一覧</title>\n<style>\n"
         "@page { size: A4 landscape; margin: 12mm; }\n"
         "body { font-family: 'Noto Sans CJK JP', 'IPAexGothic', 'IPAGothic', sans-serif; font-size: 9pt; color: #000; }\n"
         "h1 { font-size: 14pt; margin: 0 0 4pt 0; }\n"
         "dl { display: grid; grid-template-columns: max-content auto; gap: 1pt 8pt; margin: 0 0 6pt 0; }\n"
         "dt { font-weight: bold; } dd { margin: 0; word-break: break-all; }\n"
         "table { border-collapse: collapse; width: 100%; }\n"
         "th, td { border: 0.5pt solid #444; padding: 2pt 3pt; }\n"
         "th { background: #e8e8e8; font-weight: bold; }\n"
         "td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }\n"
         "tr.above td { background: #fde2e2; }\n"
         "td.w { font-size: 7.5pt; max-width: 45mm; }\n"
         "td.name, td.r { white-space: nowrap; }\n"
         "p.note { font-size: 7.5pt; margin: 4pt 0 0 0; }\n"
         "</style>\n</head>\n<body>\n<h1>入射表面線量 検査一覧</h1>\n<dl>\n";
    h += "<dt>作成日</dt><dd>" + Html(c.date) + "</dd>\n";
    h += "<dt>検査一覧</dt><dd>" + Html(c.examFile) + "</dd>\n";
    h += "<dt>出力データ</dt><dd>" + Html(c.outputFile) +
         (c.outputIsShipped ? "（同梱の平均的出力データ。この装置の実測ではありません）" : "") + "<br>" +
         Html(c.outputHeader) + "<br>SHA-256 " + Html(c.outputSha256) + "</dd>\n";
    h += "<dt>減弱係数データ</dt><dd>" + Html(c.attenuationFile) + "<br>SHA-256 " + Html(c.attenuationSha256) + "</dd>\n";
    h += "<dt>DRL</dt><dd>" + (c.drlFile.empty() ? std::string("指定なし") : Html(c.drlFile)) +
         "（入射表面空気カーマと比較）</dd>\n</dl>\n";

    h += "<table>\n<thead><tr><th>検査名</th><th>管電圧<br>kV</th><th>mAs</th><th>濾過<br>mmAl / mmCu</th>"
         "<th>整流方式</th>";
    for (const FigureField& f : kFigures) {
        // The air kerma at 1 m is left out of the report. The same test stands in the row loop
        // below; changing only one of them would shift the cells against their headings.
        if (f.kind != FigureKind::EntranceDose || f.figure == Figure::AirKermaAt1mMGy)
            continue;
        h += "<th>" + Html(std::string(f.captionJa)) + (f.unit.empty() ? "" : "<br>" + Html(std::string(f.unit))) + "</th>";
    }
    h += "<th>DRL<br>mGy</th><th>DRL 比</th><th>注記</th></tr></thead>\n<tbody>\n";
    for (const ExamResult& r : results) {
        h += std::string(r.aboveDrl ? "<tr class=\"above\">" : "<tr>") + "<td class=\"name\">" + Html(r.name) + "</td>";
        const auto& t = r.ok.texts;
        if (!r.dose) {
            h += "<td class=\"n\">" + Html(t[Index(TextBox::Text1)]) + "</td><td class=\"n\">" +
                 Html(t[Index(TextBox::Text6)]) + "</td>";
            // Spans what follows name, kV and mAs. With N entrance-dose figures that is filtration
            // and rectifier (2), the figures less the omitted one (N - 1), and DRL, ratio and
            // notes (3), so N + 4.
            h += "<td colspan=\"" + std::to_string(CountOf(FigureKind::EntranceDose) + 4) + "\" class=\"w\">計算できません: " +
                 Html(r.error ? r.error->Japanese() : "") + "</td></tr>\n";
            continue;
        }
        const TubeSettings& s = r.ok.settings;
        h += "<td class=\"n\">" + FormatShortest(s.kVp) + "</td><td class=\"n\">" + FormatShortest(s.mAs) + "</td>";
        const std::vector<FilterLayer> filtration = UserFiltration(s);
        // Converts cm to mm rounded to 0.1 mm: 0.254 cm gives 25.4, rounds to 25 and prints as
        // 2.5.
        h += "<td class=\"n\">" + FormatShortest(std::round(ThicknessCm(filtration, FilterMaterial::Aluminium) * 100) / 10) +
             " / " + FormatShortest(std::round(ThicknessCm(filtration, FilterMaterial::Copper) * 100) / 10) + "</td>";
        h += "<td class=\"r\">" + Html(std::string(kRectifierNames[ModelledRectifierType(s.rectifierType)])) + "</td>";
        for (const FigureField& f : kFigures) {
            if (f.kind != FigureKind::EntranceDose || f.figure == Figure::AirKermaAt1mMGy)
                continue;
            std::string v = FigureText(f, *EntranceFigureValue(*r.dose, f.figure));
            if (f.figure == Figure::Hvl1Used)
                v += r.dose->hvl1Measured ? "（実測）" : "（モデル）";
            h += "<td class=\"n\">" + Html(v) + "</td>";
        }
        // The flag comes from the unrounded ratio, so 1.004 prints as 1.00 and is still marked as
        // above the DRL.
        if (r.drlMGy)
            h += "<td class=\"n\">" + FormatShortest(*r.drlMGy) + "</td><td class=\"n\">" +
                 Formatted("%.2f", r.drlRatio) + (r.aboveDrl ? " 超過" : "") + "</td>";
        else
            h += "<td></td><td></td>";
        h += "<td class=\"w\">" + Html(Joined(JapaneseTexts(r.warnings), " / ")) + "</td></tr>\n";
    }
    h += "</tbody>\n</table>\n";
    h += "<p class=\"note\">入射空気カーマ = 1 m の空気カーマ × (100 cm / 焦点－皮膚間距離)²。入射表面空気カーマ = 入射空気カーマ × "
         "後方散乱係数（Benmakhlouf, Fransson, Andreo, Phys. Med. Biol. 58:247, 2013 の近似式。照射野の一辺の間は直線補間、"
         "長方形は等面積の正方形。係数・ファントム・定義は原典で未確認）。入射表面線量（水）= 入射表面空気カーマ × "
         "スペクトルで平均した水/空気の質量エネルギー吸収係数比。DRL 比 = 入射表面空気カーマ / DRL。</p>\n";
    h += "</body>\n</html>\n";
    return h;
}

}  // namespace tavolin
