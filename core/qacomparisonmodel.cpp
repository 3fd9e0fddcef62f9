/*
 * Works between the texts of the QA dialog and the room comparison, the filtration fit and the
 * room output table. Each of the three actions first has ReadRequest turn the entries into numbers
 * and lists, then checks that the measurements it needs are there, runs its calculation and
 * formats the result into a view. A view with a refusal text is returned as soon as a step fails.
 * Measurement CSV files take the opposite way: they are rewritten as list entries, which a later
 * action reads like typed ones.
 */
#include "qacomparisonmodel.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "csv.h"
#include "examtablemodel.h"
#include "layouttable.h"
#include "messages.h"
#include "resultformat.h"

namespace tavolin {

namespace {

// The columns of the fitted filtration's residuals, and of its CSV (as tavolin-calc --fit-hvl
// writes it).
inline constexpr std::array<const char*, 4> kFitColumnCaptions{kQaColumnCaptions[0], "実測の第1半価層 (mmAl)",
                                                              "合わせた濾過でのモデルの第1半価層 (mmAl)",
                                                              "残差 (モデル − 実測, mmAl)"};

// Gives the table's size for an unknown key. Entry and the other users index with the result
// directly, so a key must be one of those in kQaEntryFields.
std::size_t EntryIndex(std::string_view key)
{
    for (std::size_t k = 0; k < kQaEntryFields.size(); ++k)
        if (kQaEntryFields[k].key == key)
            return k;
    return kQaEntryFields.size();
}

const std::string& Entry(const QaEntries& e, std::string_view key) { return e[EntryIndex(key)]; }

// Strips spaces and tabs only, and gives an empty string for a text made of nothing else.
std::string Trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The text without white space anywhere: a list may be typed "80: 3.1, 100: 3.9".
std::string WithoutSpaces(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

std::string Fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// An entry as a message names it: its caption, or its key in English (the captions are
// Japanese only).
MessageArg EntryArg(std::string_view key)
{
    const QaEntryField& f = kQaEntryFields[EntryIndex(key)];
    return MessageArg{"entry", std::string(key), std::string(f.ja), std::string(key)};
}

// What every computation takes from the entries: the tube, the filtration, the distance and the
// two lists of measurements; or the reason they do not read.
struct QaRequest {
    // Its tube and filtration also serve the HVL comparison, so they are filled in even when there
    // are no output measurements.
    RoomOutputRequest output;
    std::vector<HvlMeasurement> hvl;
    std::string refusal;
};

// Once `refusal` is set the other members may be only partly filled, so callers must test it
// before they use them. Only the first entry that does not read is reported.
QaRequest ReadRequest(const QaEntries& entries, int rectifierType)
{
    QaRequest q;
    const auto number = [&](std::string_view key) -> std::optional<double> {
        const std::string text = Trimmed(Entry(entries, key));
        const auto v = ReadPlainNumber(text);
        if (!v && q.refusal.empty())
            q.refusal = Message(MessageCode::QaEntryNotANumber,
                                {EntryArg(key), QuotedArg("text", text), NestedArg("how", Message(MessageCode::QaNumbersNeeded))})
                            .Japanese();
        return v;
    };
    // The declarators are evaluated from left to right, so with several bad entries the angle is
    // reported before the aluminium, the copper and the distance.
    const auto angle = number("angle"), al = number("inherent"), cu = number("cu"), distance = number("distance");
    // This return must come before the dereferences below: each number that is missing has set the
    // refusal.
    if (!q.refusal.empty())
        return q;
    q.output.tube = {rectifierType, *angle};
    q.output.totalAlMm = *al;
    q.output.cuMm = *cu;
    q.output.distanceCm = *distance;
    q.output.room = Trimmed(Entry(entries, "room"));
    q.output.date = Trimmed(Entry(entries, "date"));
    // An empty list is valid here, since a user may have measured only one of the two quantities;
    // the callers decide whether they can do without it.
    const auto pairs = [&](std::string_view key) {
        const std::string text = WithoutSpaces(Entry(entries, key));
        if (text.empty())
            return std::vector<std::pair<double, double>>{};
        const auto p = ReadKvPairs(text);
        if (!p && q.refusal.empty()) {
            const Message how(key == "hvl" ? MessageCode::QaHvlPairsNeeded : MessageCode::QaOutputPairsNeeded);
            q.refusal = Message(MessageCode::QaEntryNotPairs,
                                {EntryArg(key), QuotedArg("text", Entry(entries, key)),
                                 Arg("unit", std::string(kQaEntryFields[EntryIndex(key)].unit)), NestedArg("how", how)})
                            .Japanese();
        }
        return p.value_or(std::vector<std::pair<double, double>>{});
    };
    for (const auto& [kV, h] : pairs("hvl"))
        q.hvl.push_back({kV, h});
    // Outputs are entered in µGy and stored in Gy: an entry of 80:50 becomes 5e-5 at 80 kV.
    for (const auto& [kV, uGy] : pairs("output"))
        q.output.measurements.push_back({kV, uGy * 1e-6});
    return q;
}

std::string NothingToCompareText(std::string_view key)
{
    return Message(MessageCode::QaNothingToCompare, {EntryArg(key)}).Japanese();
}

}  // namespace

// The byte order mark goes in front of a copy, so `csv` itself stays as it was.
std::string QaTableView::CsvFile() const { return std::string(kUtf8ByteOrderMark) + csv; }

QaEntries DefaultQaEntries()
{
    QaEntries e;
    for (std::size_t k = 0; k < kQaEntryFields.size(); ++k)
        e[k] = kQaEntryFields[k].defaultText;
    return e;
}

QaComparisonView CompareQaEntries(const QaEntries& entries, int rectifierType, const DataFileSet& tables)
{
    QaComparisonView view;
    const QaRequest q = ReadRequest(entries, rectifierType);
    if (!q.refusal.empty()) {
        view.refusal = q.refusal;
        return view;
    }
    // One list is enough for a comparison; only when both are empty is it refused, with a message
    // that names the HVL entry.
    if (q.hvl.empty() && q.output.measurements.empty()) {
        view.refusal = NothingToCompareText("hvl");
        return view;
    }
    const QaComparison qa =
        CompareRoomWithModel(q.hvl, q.output.totalAlMm, q.output.cuMm, q.output, tables);
    if (qa.refusal) {
        view.refusal = qa.refusal->Japanese();
        return view;
    }
    QaTableView t;
    // This extra heading stands over the row captions, which are put in front of the cells below;
    // the two must stay together for the columns to line up.
    t.columns.push_back(std::string(ControlCaptionOf("QaDialog.Quantity")));
    for (const char* c : kQaColumnCaptions)
        t.columns.emplace_back(c);
    for (const QaTableRow& r : QaComparisonTable(qa)) {
        std::vector<std::string> cells{r.caption};
        cells.insert(cells.end(), r.cells.begin(), r.cells.end());
        t.rows.push_back(std::move(cells));
    }
    t.csv = QaComparisonCsv(qa);
    view.table = std::move(t);
    return view;
}

// The entered aluminium is not passed to the fit, which finds that value itself, while the copper
// is. All four numbers must still read, because ReadRequest checks them together.
QaFitView FitQaEntries(const QaEntries& entries, int rectifierType, const DataFileSet& tables)
{
    QaFitView view;
    const QaRequest q = ReadRequest(entries, rectifierType);
    if (!q.refusal.empty()) {
        view.refusal = q.refusal;
        return view;
    }
    if (q.hvl.empty()) {
        view.refusal = NothingToCompareText("hvl");
        return view;
    }
    const FiltrationFitOutcome fit = FitFiltrationToHvl(q.hvl, q.output.tube, q.output.cuMm, tables);
    if (!fit.fit) {
        view.refusal = fit.refusal ? fit.refusal->Japanese() : std::string();
        return view;
    }
    const FiltrationFit& f = *fit.fit;
    // Rounded to four decimals for the CSV: 2.345678 becomes 23457 / 1e4, or 2.3457, while the
    // summary line shows 2.35.
    const double al = std::round(f.totalAlMm * 1e4) / 1e4;
    const double rms = std::round(f.rmsResidualMmAl * 1e4) / 1e4;
    view.summary = std::string(ControlCaptionOf("QaDialog.FittedFiltration")) + ": " + Fixed(f.totalAlMm, 2) + " mmAl + " +
                   FormatShortest(f.cuMm) + " mmCu、" + std::string(ControlCaptionOf("QaDialog.RmsResidual")) + ": " +
                   Fixed(f.rmsResidualMmAl, 4) + " mmAl";
    QaTableView t;
    for (const char* c : kFitColumnCaptions)
        t.columns.emplace_back(c);
    t.csv = "total_al_mm," + FormatShortest(al) + "\r\ncu_mm," + FormatShortest(f.cuMm) + "\r\nrms_residual_mm_al," +
            FormatShortest(rms) + "\r\nkv,measured_hvl1_mm_al,model_hvl1_mm_al,residual_mm_al\r\n";
    for (const HvlResidual& r : f.residuals) {
        t.rows.push_back({FormatShortest(r.kVp), FormatShortest(r.measuredMmAl), Fixed(r.modelMmAl, 4),
                          Fixed(r.residualMmAl, 4)});
        // The cells of the row just added are reused, so the table and the CSV show the same
        // digits.
        t.csv += t.rows.back()[0] + "," + t.rows.back()[1] + "," + t.rows.back()[2] + "," + t.rows.back()[3] + "\r\n";
    }
    view.table = std::move(t);
    return view;
}

QaRoomOutputView RoomOutputOfQaEntries(const QaEntries& entries, int rectifierType, const std::string& today,
                                       const DataFileSet& tables)
{
    QaRoomOutputView view;
    QaRequest q = ReadRequest(entries, rectifierType);
    if (!q.refusal.empty()) {
        view.refusal = q.refusal;
        return view;
    }
    if (q.output.measurements.empty()) {
        view.refusal = NothingToCompareText("output");
        return view;
    }
    // A date in the entries takes precedence; `today` fills in only for a blank one.
    if (q.output.date.empty())
        q.output.date = today;
    const RoomOutputOutcome made = MakeRoomOutputTable(q.output, tables);
    if (!made.table) {
        view.refusal = made.refusal ? made.refusal->Japanese() : std::string();
        return view;
    }
    view.text = made.table->text;
    return view;
}

// Returns the error text, or nothing on success. The lists are built up separately and stored
// after the last record, so a file that fails partway leaves the entries unchanged.
std::optional<std::string> ReadQaMeasurementCsv(std::string_view text, QaEntries& entries)
{
    std::vector<CsvRecord> records;
    if (auto e = ParseCsv(text, records))
        return e->Japanese();
    if (records.empty())
        return std::string(ControlCaptionOf("QaDialog.CsvColumns"));
    const std::vector<std::string>& header = records.front().fields;
    // The names must match exactly apart from surrounding spaces and tabs, and the first of two
    // equal headings is taken.
    const auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < header.size(); ++c)
            if (Trimmed(header[c]) == name)
                return c;
        return std::nullopt;
    };
    const auto kv = column("kv"), hvl = column("hvl1_mm_al"), output = column("air_kerma_ugy_per_mas");
    // The voltage column is required, but one of the two measurement columns is enough.
    if (!kv || (!hvl && !output))
        return std::string(ControlCaptionOf("QaDialog.CsvColumns"));
    std::string hvlList, outputList;
    for (std::size_t k = 1; k < records.size(); ++k) {
        const CsvRecord& r = records[k];
        // A column the header lacks and a record too short to reach it both read as an empty cell.
        const auto cell = [&](std::optional<std::size_t> c) {
            return c && *c < r.fields.size() ? Trimmed(r.fields[*c]) : std::string();
        };
        const auto notANumber = [&](std::string_view column, const std::string& text) {
            return Message(MessageCode::QaCsvNotANumber,
                           {Arg("line", std::to_string(r.line)), Arg("column", std::string(column)), QuotedArg("text", text)})
                .Japanese();
        };
        // The voltage must read in every record, even one whose measurement cells are blank.
        const auto kVp = ReadPlainNumber(cell(kv));
        if (!kVp)
            return notANumber(kQaColumnCaptions[0], cell(kv));
        // A record of 80, 3.1 and 45 adds 80:3.1 to the HVL list and 80:45 to the output list, the
        // form ReadRequest expects. A blank cell is skipped, so the two lists may cover different
        // voltages.
        for (auto [c, list, key] : {std::tuple{hvl, &hvlList, "hvl"}, std::tuple{output, &outputList, "output"}}) {
            const std::string v = cell(c);
            if (v.empty())
                continue;
            if (!ReadPlainNumber(v))
                return notANumber(kQaEntryFields[EntryIndex(key)].ja, v);
            *list += (list->empty() ? "" : ",") + FormatShortest(*kVp) + ":" + v;
        }
    }
    // Both entries are replaced, so a file without one of the measurement columns empties that
    // entry.
    entries[EntryIndex("hvl")] = hvlList;
    entries[EntryIndex("output")] = outputList;
    return std::nullopt;
}

}  // namespace tavolin
