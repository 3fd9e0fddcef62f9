#include "batch.h"

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "calculation.h"
#include "csv.h"
#include "report.h"
#include "resultformat.h"

namespace tavolin {

namespace {

const std::array<const char*, 9> kInputColumns{"kv", "angle", "inherent", "al", "cu",
                                               "mas", "rectifier", "measured", "unit"};

const std::array<const char*, 30> kOutputColumns{
    "row", "kv", "angle", "inherent", "al", "cu", "mas", "rectifier", "measured", "unit",
    "corrected_kv", "corrected_inherent", "warnings", "exposure_source",
    "exposure", "air_kerma", "water_dose", "fluence", "energy_fluence",
    "exposure_label", "air_kerma_label", "water_dose_label", "fluence_label", "energy_fluence_label",
    "hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev", "effective_energy_kev", "error"};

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
        if (name == "kv") o.kv = v;
        else if (name == "angle") o.angle = v;
        else if (name == "inherent") o.inherent = v;
        else if (name == "al") o.al = v;
        else if (name == "cu") o.cu = v;
        else if (name == "mas") o.mas = v;
        else if (name == "measured") {
            if (Trim(v).empty())
                o.measured = defaults.measured;
            else
                o.measured = v;
        } else if (name == "rectifier") {
            if (!Trim(v).empty() && !ParseRectifier(Trim(v), o.rectifier)) {
                error = "rectifier は 1, 2, 3 のいずれかです: \"" + v + "\"";
                return false;
            }
        } else if (name == "unit") {
            if (!Trim(v).empty() && !ParseUnit(Trim(v), o.unit)) {
                error = "unit は C/kg, R, Gy のいずれかです: \"" + v + "\"";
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

std::vector<std::string> CsvRow(int row, const CalcOptions& o, const CalcOutcome* r, const std::string& error)
{
    std::vector<std::string> f{std::to_string(row), o.kv, o.angle, o.inherent, o.al, o.cu, o.mas,
                               RectifierText(o.rectifier), o.measured.value_or(""), UnitText(o.unit)};
    if (!r || !r->computed) {
        f.push_back(r ? r->correctedKv : "");
        f.push_back(r ? r->correctedInherent : "");
        f.push_back(r ? Joined(r->warnings) : "");
        f.resize(kOutputColumns.size() - 1);
        f.push_back(error);
        return f;
    }
    f.push_back(r->correctedKv);
    f.push_back(r->correctedInherent);
    f.push_back(Joined(r->warnings));
    f.push_back(std::to_string(r->exposureSource));
    for (double v : {r->exposure, r->airKerma, r->waterDose, r->fluence, r->energyFluence})
        f.push_back(FormatShortest(v));
    // Label20 exposure, Label19 air kerma, Label21 water dose, Label17 fluence, Label18 energy fluence
    for (std::size_t k : {3u, 2u, 4u, 0u, 1u})
        f.push_back(r->labels[k]);
    if (r->quality) {
        f.push_back(FormatShortest(r->quality->hvl1MmAl));
        f.push_back(FormatShortest(r->quality->hvl2MmAl));
        f.push_back(FormatShortest(r->quality->homogeneity));
        f.push_back(FormatShortest(r->quality->meanEnergyKeV));
        f.push_back(r->quality->effectiveEnergyKeV ? FormatShortest(*r->quality->effectiveEnergyKeV) : "");
    } else {
        f.resize(f.size() + 5);
    }
    f.push_back("");
    return f;
}

}  // namespace

int RunBatch(std::string_view csvText, const CalcOptions& defaults, const Module1& tables, std::ostream& out,
             std::ostream& err)
{
    std::vector<CsvRecord> records;
    std::string error;
    if (!ParseCsv(csvText, records, error)) {
        err << "tavolin-calc: --batch: " << error << '\n';
        return 2;
    }
    if (records.empty()) {
        err << "tavolin-calc: --batch: 見出しの行がありません\n";
        return 2;
    }
    std::map<std::string, std::size_t> columns;
    for (std::size_t k = 0; k < records[0].fields.size(); ++k) {
        const std::string name = Trim(records[0].fields[k]);
        bool known = false;
        for (const char* c : kInputColumns)
            known = known || name == c;
        if (!known) {
            err << "tavolin-calc: --batch: 知らない列名です: \"" << name
                << "\"（使える列: kv, angle, inherent, al, cu, mas, rectifier, measured, unit）\n";
            return 2;
        }
        if (!columns.emplace(name, k).second) {
            err << "tavolin-calc: --batch: 列 \"" << name << "\" が二つあります\n";
            return 2;
        }
    }

    if (!defaults.json) {
        std::vector<std::string> header(kOutputColumns.begin(), kOutputColumns.end());
        WriteCsvRow(out, header);
    }
    int status = 0;
    for (std::size_t n = 1; n < records.size(); ++n) {
        const int row = static_cast<int>(n);
        CalcOptions o;
        std::string rowError;
        if (!RowOptions(columns, records[n], defaults, o, rowError)) {
            status = 3;
            rowError = std::to_string(records[n].line) + " 行目: " + rowError;
            if (defaults.json)
                out << "{\"row\":" << row << ",\"line\":" << records[n].line << ",\"inputs\":null,\"error\":"
                    << JsonString(rowError) << "}\n";
            else
                WriteCsvRow(out, CsvRow(row, o, nullptr, rowError));
            continue;
        }
        const CalcOutcome r = RunCalculation(o, tables);
        const std::string refusal = r.computed ? "" : (r.warnings.empty() ? "計算できません" : r.warnings.back());
        if (!r.computed)
            status = 3;
        if (defaults.json) {
            out << "{\"row\":" << row << ",\"line\":" << records[n].line << ",\"inputs\":" << InputsJson(o)
                << ",\"error\":" << (r.computed ? "null" : JsonString(refusal));
            if (r.computed) {
                const std::string body = ReportJson(r);
                out << "," << body.substr(1) << '\n';
            } else {
                out << ",\"warnings\":[";
                for (std::size_t k = 0; k < r.warnings.size(); ++k)
                    out << (k ? "," : "") << JsonString(r.warnings[k]);
                out << "]}\n";
            }
        } else {
            WriteCsvRow(out, CsvRow(row, o, &r, refusal));
        }
    }
    return status;
}

}  // namespace tavolin
