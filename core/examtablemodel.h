#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "examtable.h"
#include "mainwindowmodel.h"

namespace tavolin {

// What the window's exam-table dialog decides, without a toolkit: the exam CSV and the DRL CSV
// it holds, the table computed from them with the data files in use (as tavolin-calc --exams
// computes it), the cells, flags and notes it shows, the summary line, and the CSV and the
// printable report it saves. The dialog reads and writes the files and draws what this gives.

// A column of the table as shown: its heading (caption, and the unit on a second line).
struct ExamTableColumn {
    std::string key;
    std::string heading;
};

// One exam as shown: a cell per column, whether its ESAK is above its DRL, whether it has no
// figures, and the note (its warnings, or why it has no figures).
struct ExamTableViewRow {
    std::vector<std::string> cells;
    bool aboveDrl = false;
    bool refused = false;
    std::string note;
};

// What a saved CSV starts with, so that a spreadsheet reads it as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The background of a row above its DRL, as the printable report marks it (0xRRGGBB).
inline constexpr std::uint32_t kAboveDrlBackground = 0xfde2e2;

class ExamTableModel {
public:
    // The columns: exam name, the exam's line in its file, kV, mAs, the figures of
    // FigureKind::EntranceDose of kFigures, the DRL, the DRL ratio (with its flag) and the note.
    static std::vector<ExamTableColumn> Columns();

    // An exam CSV opened: its text and its name as the report names it. On a text that is not
    // an exam CSV the message to show, and the table held stays as it was.
    std::optional<std::string> OpenExams(std::string_view text, std::string name, const DataFileSet& tables);
    // A DRL CSV opened (exam name, mGy): as OpenExams; the table is computed again with it.
    std::optional<std::string> OpenDrl(std::string_view text, std::string name, const DataFileSet& tables);
    // The DRL list dropped.
    void ClearDrl(const DataFileSet& tables);

    // The figures again, with the tables in use now (the data files may have changed since).
    void Recompute(const DataFileSet& tables);

    bool HasTable() const { return hasTable_; }
    const std::vector<ExamTableViewRow>& Rows() const { return rows_; }
    const std::vector<ExamResult>& Results() const { return results_; }
    // The files held, as shown above the table; empty before one is opened.
    const std::string& ExamFile() const { return examName_; }
    const std::string& DrlFile() const { return drlName_; }

    // What the line under the table says: the number of exams, those without figures (with
    // their line, name and reason) and those above their DRL; or what to open first.
    std::string Summary() const;

    // The table as tavolin-calc --exams writes it.
    std::string Csv() const;
    // The file saved: that, in UTF-8 with a byte-order mark, as the page saves it; without the
    // mark a spreadsheet on Japanese Windows reads the text in the local code page.
    std::string CsvFile() const;
    // A name for the saved CSV: the exam file's, with the figures' suffix.
    std::string SuggestedCsvName() const;
    std::string SuggestedReportName() const;
    // The same report saved as HTML (the page's report when the browser opens no window for it).
    std::string SuggestedReportHtmlName() const;

    // The printable report, as tavolin-calc --exams --report writes it: dated `date`, naming the
    // data files in use and their SHA-256, and the tube output file's header line from its text.
    std::string ReportHtml(const DataFilesInUse& files, std::string_view outputFileText, std::string date) const;

private:
    bool hasTable_ = false;
    std::vector<ExamRow> exams_;
    std::string examName_;
    std::map<std::string, double> drl_;
    std::string drlName_;
    std::vector<ExamResult> results_;
    std::vector<ExamTableViewRow> rows_;
};

}  // namespace tavolin
