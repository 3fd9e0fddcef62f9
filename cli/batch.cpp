#include "batch.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "exportcommands.h"
#include "parallelrows.h"
#include "report.h"
#include "resultformat.h"
#include "spectrumexport.h"

namespace tavolin {

namespace {

// The columns a batch file may have: the boxes, then the options that are not boxes.
std::vector<std::string> InputColumns()
{
    std::vector<std::string> columns;
    for (const InputField& f : kInputFields)
        columns.emplace_back(f.key);
    for (const char* c : {"rectifier", "measured", "unit"})
        columns.emplace_back(c);
    return columns;
}

// The figures of the CSV output, in order: the exposure source, the results (each row's labels
// follow them), the beam quality.
std::vector<Figure> CsvFigures()
{
    std::vector<Figure> figures;
    for (const FigureKind kind : {FigureKind::Source, FigureKind::Result, FigureKind::BeamQuality})
        for (const FigureField& f : kFigures)
            if (f.kind == kind)
                figures.push_back(f.figure);
    return figures;
}

// The columns of the CSV output: the row, its inputs, the corrections, the values and labels
// of the results, the beam quality and the refusal.
std::vector<std::string> OutputColumns()
{
    std::vector<std::string> columns{"row"};
    for (const std::string& c : InputColumns())
        columns.push_back(c);
    for (const char* c : {"corrected_kv", "corrected_inherent", "warnings"})
        columns.emplace_back(c);
    for (const Figure figure : CsvFigures()) {
        columns.emplace_back(FigureOf(figure).key);
        if (figure == kResultFields.back().figure)
            for (const ResultField& f : kResultFields)
                columns.emplace_back(f.labelColumn);
    }
    columns.emplace_back("error");
    return columns;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Applies one row to the defaults; false with the reason for a malformed row.
bool RowOptions(const std::map<std::string, std::size_t>& columns, const CsvRecord& record,
                const CalcOptions& defaults, CalcOptions& o, std::string& error)
{
    o = defaults;
    if (record.fields.size() != columns.size()) {
        error = "列の数 (" + std::to_string(record.fields.size()) + ") が見出しの列の数 (" +
                std::to_string(columns.size()) + ") と違います";
        return false;
    }
    for (const auto& [name, index] : columns) {
        const std::string& v = record.fields[index];
        const InputField* box = nullptr;
        for (const InputField& f : kInputFields)
            if (name == f.key)
                box = &f;
        if (box)
            o.inputs.texts[Index(box->box)] = v;
        else if (name == "measured") {
            if (Trim(v).empty())
                o.inputs.measured = defaults.inputs.measured;
            else
                o.inputs.measured = v;
        } else if (name == "rectifier") {
            if (!Trim(v).empty() && !ParseRectifier(Trim(v), o.inputs.rectifierType)) {
                error = "rectifier は 1, 2, 3 のいずれかです: \"" + v + "\"";
                return false;
            }
        } else if (name == "unit") {
            if (!Trim(v).empty() && !ParseUnit(Trim(v), o.inputs.unit)) {
                error = "unit は " + MeasuredUnitNames(", ") + " のいずれかです: \"" + v + "\"";
                return false;
            }
        }
    }
    return true;
}

std::string Joined(const std::vector<std::string>& warnings)
{
    std::string s;
    for (std::size_t k = 0; k < warnings.size(); ++k)
        s += (k ? "; " : "") + warnings[k];
    return s;
}

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields)
{
    for (std::size_t k = 0; k < fields.size(); ++k)
        out << (k ? "," : "") << CsvField(fields[k]);
    out << "\r\n";
}

std::vector<std::string> CsvRow(int row, const OkInputs& o, const OkOutcome* r, const std::string& error)
{
    std::vector<std::string> f{std::to_string(row)};
    for (const InputField& field : kInputFields)
        f.push_back(o.texts[Index(field.box)]);
    f.push_back(RectifierText(o.rectifierType));
    f.push_back(o.measured.value_or(""));
    f.push_back(UnitText(o.unit));
    const std::string correctedKv = r ? r->texts[Index(TextBox::Text1)] : "";
    const std::string correctedInherent = r ? r->texts[Index(TextBox::Text2)] : "";
    f.push_back(correctedKv);
    f.push_back(correctedInherent);
    f.push_back(r ? Joined(r->warnings) : "");
    if (!r || !r->Computed()) {
        f.resize(OutputColumns().size() - 1);
        f.push_back(error);
        return f;
    }
    for (const Figure figure : CsvFigures()) {
        const std::optional<double> v = FigureValue(*r, figure);
        f.push_back(v ? FormatShortest(*v) : "");
        if (figure == kResultFields.back().figure)
            for (const ResultField& field : kResultFields)
                f.push_back(r->labels[Index(field.label)]);
    }
    f.push_back("");
    return f;
}

// The output of one row: a CSV row or a JSON line. `refused` is set for a row that was
// refused or could not be read. Touches nothing shared, so rows may run on any thread.
std::string RowOutput(const std::map<std::string, std::size_t>& columns, const CsvRecord& record, int row,
                      std::size_t rows, const CalcOptions& defaults, const FoundDataFiles& data, bool& refused)
{
    std::ostringstream out;
    CalcOptions o;
    std::string rowError;
    if (!RowOptions(columns, record, defaults, o, rowError)) {
        refused = true;
        rowError = std::to_string(record.line) + " 行目: " + rowError;
        if (defaults.json)
            out << "{\"row\":" << row << ",\"line\":" << record.line << ",\"inputs\":null,\"error\":"
                << JsonString(rowError) << "}\n";
        else
            WriteCsvRow(out, CsvRow(row, o.inputs, nullptr, rowError));
        return std::move(out).str();
    }
    OkInputs in = o.inputs;
    in.AcceptMeasured();
    const OkOutcome r = ComputeOk(in, data.files);
    std::string refusal = r.Computed() ? "" : r.refusal->message;
    // Each computed row's spectrum goes to a file of its own, named by the row.
    if (r.Computed() && defaults.exportFormat)
        refusal = WriteSpectrumExport(*defaults.exportFormat, RowFileName(*defaults.exportFile, row, rows), r, data);
    refused = !refusal.empty();
    if (defaults.json) {
        out << "{\"row\":" << row << ",\"line\":" << record.line << ",\"inputs\":" << InputsJson(o.inputs)
            << ",\"error\":" << (refusal.empty() ? "null" : JsonString(refusal));
        if (r.Computed()) {
            const std::string body = ReportJson(r, data);
            out << "," << body.substr(1) << '\n';
        } else {
            out << ",\"warnings\":[";
            for (std::size_t k = 0; k < r.warnings.size(); ++k)
                out << (k ? "," : "") << JsonString(r.warnings[k]);
            out << "]}\n";
        }
    } else {
        WriteCsvRow(out, CsvRow(row, o.inputs, &r, refusal));
    }
    return std::move(out).str();
}

}  // namespace

int RunBatch(std::string_view csvText, const CalcOptions& defaults, const FoundDataFiles& data, std::ostream& out,
             std::ostream& err)
{
    std::vector<CsvRecord> records;
    if (const auto error = ParseCsv(csvText, records)) {
        err << "tavolin-calc: --batch: " << *error << '\n';
        return 2;
    }
    if (records.empty()) {
        err << "tavolin-calc: --batch: 見出しの行がありません\n";
        return 2;
    }
    std::map<std::string, std::size_t> columns;
    for (std::size_t k = 0; k < records[0].fields.size(); ++k) {
        const std::string name = Trim(records[0].fields[k]);
        const std::vector<std::string> known = InputColumns();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            std::string list;
            for (const std::string& c : known)
                list += (list.empty() ? "" : ", ") + c;
            err << "tavolin-calc: --batch: 知らない列名です: \"" << name << "\"（使える列: " << list << "）\n";
            return 2;
        }
        if (!columns.emplace(name, k).second) {
            err << "tavolin-calc: --batch: 列 \"" << name << "\" が二つあります\n";
            return 2;
        }
    }

    if (!defaults.json) {
        WriteCsvRow(out, OutputColumns());
    }
    // Each row is computed into its own text on any of the threads and written in input order,
    // so the output does not depend on the number of threads.
    struct RowText {
        std::string text;
        bool refused = false;
    };
    const int jobs = std::max(1, defaults.jobs);
    int status = 0;
    ForEachRowInOrder(
        1, records.size(), jobs, 64 * static_cast<std::size_t>(jobs),
        [&](std::size_t n) {
            RowText r;
            r.text = RowOutput(columns, records[n], static_cast<int>(n), records.size() - 1, defaults, data, r.refused);
            return r;
        },
        [&](std::size_t, RowText r) {
            out << r.text;
            if (r.refused)
                status = 3;
        });
    return status;
}

}  // namespace tavolin
