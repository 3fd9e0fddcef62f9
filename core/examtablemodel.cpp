/*
 * Turns an opened exam CSV and an optional DRL list into computed results, and those into the
 * display rows, summary, CSV and report of a table. Opening either file parses into a local first,
 * then replaces the held copy and goes through Recompute, which rebuilds results_ from the held
 * inputs and rows_ from results_. The CSV and the report are made from results_, while rows_
 * serves the display. The data files are passed in for each computation and not kept, so after
 * they change the caller has to call Recompute before reading anything.
 */
#include "examtablemodel.h"

#include <cstdio>

#include "inputtable.h"
#include "layouttable.h"
#include "resultformat.h"

namespace tavolin {

namespace {

std::string Caption(std::string_view name) { return std::string(ControlCaptionOf(name)); }

std::string Heading(std::string_view caption, std::string_view unit)
{
    return std::string(caption) + (unit.empty() ? "" : "\n" + std::string(unit));
}

// `format` must hold one conversion for a double. It is copied to a std::string because a
// string_view need not end in a null, which snprintf requires.
std::string Formatted(std::string_view format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, std::string(format).c_str(), v);
    return buf;
}

// A key the row does not hold gives an empty text, so its cell stays blank.
std::string FieldOf(const ExamRow& row, std::string_view key)
{
    const auto it = row.fields.find(std::string(key));
    return it == row.fields.end() ? std::string() : it->second;
}

// The name of a file without its folders and its last suffix.
std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched after the folders are gone, so a dot in a folder name is not taken for the suffix:
    // "a.b/exams.2.csv" gives "exams.2".
    const std::size_t dot = name.rfind('.');
    // A leading dot belongs to the name, so ".csv" stays whole and does not become empty.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Pushes one cell per entry of Columns(), in that order: four for the exam, nine entrance-dose
// figures, then DRL, ratio and note, 16 in all. An absent value still pushes an empty cell, since
// a skipped one would move the later cells under the wrong headings.
ExamTableViewRow ViewRow(const ExamResult& r)
{
    ExamTableViewRow v;
    v.cells.push_back(r.name);
    v.cells.push_back(std::to_string(r.row.line));
    if (r.dose) {
        v.cells.push_back(FormatShortest(r.ok.settings.kVp));
        v.cells.push_back(FormatShortest(r.ok.settings.mAs));
    } else {
        // Without a dose the kV and mAs cells show the exam file's own text, whatever it was.
        v.cells.push_back(FieldOf(r.row, Field(TextBox::Text1).key));
        v.cells.push_back(FieldOf(r.row, Field(TextBox::Text6).key));
    }
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::EntranceDose)
            continue;
        if (!r.dose) {
            v.cells.emplace_back();
            continue;
        }
        // The optional is dereferenced unchecked: EntranceFigureValue has to give a value for each
        // figure of kind EntranceDose, so one added to kFigures must be covered there too.
        std::string text = FigureText(f, *EntranceFigureValue(*r.dose, f.figure));
        if (f.figure == Figure::Hvl1Used)
            text += Caption(r.dose->hvl1Measured ? "Hvl1Source.Measured" : "Hvl1Source.Model");
        v.cells.push_back(text);
    }
    // A DRL is shown only beside a dose; an exam with one but not the other gets two blank cells.
    if (r.dose && r.drlMGy) {
        v.cells.push_back(FormatShortest(*r.drlMGy));
        v.cells.push_back(Formatted("%.2f", r.drlRatio) + (r.aboveDrl ? " " + Caption("ExamTable.Above") : ""));
    } else {
        v.cells.emplace_back();
        v.cells.emplace_back();
    }
    v.aboveDrl = r.aboveDrl;
    v.refused = r.error.has_value();
    for (const Message& w : r.warnings)
        v.note += (v.note.empty() ? "" : " / ") + w.Japanese();
    // The reason goes before the warnings: with warnings A and B and error E, the note is the
    // caption followed by "E / A / B".
    if (v.refused)
        v.note = Caption("ExamTable.NoFigures") + r.error->Japanese() + (v.note.empty() ? "" : " / " + v.note);
    v.cells.push_back(v.note);
    return v;
}

}  // namespace

std::vector<ExamTableColumn> ExamTableModel::Columns()
{
    std::vector<ExamTableColumn> c;
    c.push_back({"name", Caption("ExamTable.Name")});
    c.push_back({"line", Caption("ExamTable.Line")});
    for (TextBox box : {TextBox::Text1, TextBox::Text6})
        c.push_back({std::string(Field(box).key), Heading(Field(box).summary, Field(box).unit)});
    for (const FigureField& f : kFigures)
        if (f.kind == FigureKind::EntranceDose)
            c.push_back({std::string(f.key), Heading(f.captionJa, f.unit)});
    c.push_back({"drl_mgy", Heading(Caption("ExamTable.Drl"), "mGy")});
    c.push_back({"drl_ratio", Caption("ExamTable.DrlRatio")});
    c.push_back({"note", Caption("ExamTable.Note")});
    return c;
}

std::optional<std::string> ExamTableModel::OpenExams(std::string_view text, std::string name,
                                                     const DataFileSet& tables)
{
    std::vector<ExamRow> rows;
    if (auto e = ReadExamCsv(text, rows))
        return name + ": " + e->Japanese();
    // Reached only once the whole text was accepted, so a failed open leaves the exams, their name
    // and the results in step with each other.
    exams_ = std::move(rows);
    examName_ = std::move(name);
    hasTable_ = true;
    Recompute(tables);
    return std::nullopt;
}

std::optional<std::string> ExamTableModel::OpenDrl(std::string_view text, std::string name, const DataFileSet& tables)
{
    std::map<std::string, double> drl;
    if (auto e = ReadDrlCsv(text, drl))
        return name + ": " + e->Japanese();
    // This works before an exam file is opened too: the list is held, and Recompute leaves the
    // table empty until OpenExams runs.
    drl_ = std::move(drl);
    drlName_ = std::move(name);
    Recompute(tables);
    return std::nullopt;
}

void ExamTableModel::ClearDrl(const DataFileSet& tables)
{
    drl_.clear();
    drlName_.clear();
    Recompute(tables);
}

void ExamTableModel::Recompute(const DataFileSet& tables)
{
    results_.clear();
    rows_.clear();
    if (!hasTable_)
        return;
    results_ = ComputeExamTable(exams_, drl_, tables);
    // rows_[i] is the view of results_[i]; both are rebuilt together so that the indexes keep
    // matching.
    for (const ExamResult& r : results_)
        rows_.push_back(ViewRow(r));
}

std::string ExamTableModel::Summary() const
{
    if (!hasTable_)
        return Caption("ExamTable.OpenFirst");
    std::size_t refused = 0, above = 0;
    std::string reasons;
    for (const ExamResult& r : results_) {
        if (r.error) {
            ++refused;
            reasons += "\n" + std::to_string(r.row.line) + Caption("ExamTable.LineSuffix") + " (" + r.name +
                       "): " + r.error->Japanese();
        }
        above += r.aboveDrl;
    }
    std::string s = Caption("ExamTable.Count") + ": " + std::to_string(results_.size()) + "、" +
                    Caption("ExamTable.Refused") + ": " + std::to_string(refused);
    // The count above the DRL appears only while a list is held; without one, a 0 would look like
    // a finding.
    if (!drlName_.empty())
        s += "、" + Caption("ExamTable.AboveDrl") + ": " + std::to_string(above);
    return s + reasons;
}

std::string ExamTableModel::Csv() const { return ExamTableCsv(results_); }

std::string ExamTableModel::CsvFile() const { return std::string(kUtf8ByteOrderMark) + Csv(); }

std::string ExamTableModel::SuggestedCsvName() const
{
    return Stem(examName_) + "-" + Caption("EntranceDose") + ".csv";
}

std::string ExamTableModel::SuggestedReportName() const
{
    return Stem(examName_) + "-" + Caption("ExamTable.Report") + ".pdf";
}

std::string ExamTableModel::SuggestedReportHtmlName() const
{
    return Stem(examName_) + "-" + Caption("ExamTable.Report") + ".html";
}

// Only the first line of `outputFileText` goes into the report. The date is passed on as the
// caller wrote it.
std::string ExamTableModel::ReportHtml(const DataFilesInUse& files, std::string_view outputFileText,
                                       std::string date) const
{
    ExamReportContext c;
    c.date = std::move(date);
    c.examFile = examName_;
    c.drlFile = drlName_;
    c.outputFile = files.output;
    c.outputHeader = FirstLine(std::string(outputFileText));
    c.outputSha256 = files.outputSha256;
    c.outputIsShipped = files.outputShipped;
    c.attenuationFile = files.attenuation;
    c.attenuationSha256 = files.attenuationSha256;
    return ExamReportHtml(results_, c);
}

}  // namespace tavolin
