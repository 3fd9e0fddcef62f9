#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculation.h"
#include "messages.h"
#include "patientdose.h"

namespace tavolin {

// The exam table of a room: one OK and its entrance dose per exam, compared with the user's
// diagnostic reference levels. The rows come in as the fields of a CSV file by column name;
// the table goes out as CSV and as a printable Japanese report.

// One exam as read: its line in the file and its fields by column name. The columns are
// "name", "rectifier" (1..3) and the keys of kInputFields (a missing box takes its default, a
// missing entrance-dose input is none).
struct ExamRow {
    int line = 0;
    std::map<std::string, std::string> fields;
};

struct ExamResult {
    ExamRow row;
    std::string name;
    OkInputs request;
    OkOutcome ok;                     // meaningful when `error` is empty
    std::optional<PatientDose> dose;  // idem
    std::optional<double> drlMGy;     // the user's DRL of this exam name
    double drlRatio = 0;              // ESAK / DRL, when there is a DRL
    bool aboveDrl = false;
    std::vector<Message> warnings;  // the OK's, then the entrance dose's
    std::optional<Message> error;   // why the row has no figures
};

// The quantity compared with a DRL: the entrance surface air kerma (incident air kerma times
// the backscatter factor), mGy.
inline constexpr const char* kDrlQuantityKey = "esak_mgy";

// Every row, in order. `drl` maps an exam name to its DRL, mGy.
std::vector<ExamResult> ComputeExamTable(const std::vector<ExamRow>& rows, const std::map<std::string, double>& drl,
                                         const DataFileSet& tables);

// The exams of a CSV text (a byte-order mark allowed; a header of column names, then one exam a
// record) as rows, each with the line its record starts on; the reason when the text is not CSV
// or has no header line.
std::optional<Message> ReadExamCsv(std::string_view text, std::vector<ExamRow>& rows);

// The DRL list of a CSV text of (exam name, mGy) records under a header; the reason when it is
// not CSV or a record is not a name and a positive number.
std::optional<Message> ReadDrlCsv(std::string_view text, std::map<std::string, double>& drl);

// The DRL list from CSV records of (exam name, mGy), the first being a header; the reason when
// a record is not a name and a positive number.
std::optional<Message> ReadDrlRecords(const std::vector<std::vector<std::string>>& records,
                                          std::map<std::string, double>& drl);

// The exam table as CSV: the inputs as read, the entrance-dose figures of kFigures, the DRL, its ratio
// and flag, the warnings and the error, one row per exam, with a header.
std::string ExamTableCsv(const std::vector<ExamResult>& results);

// What the report names besides the exams.
struct ExamReportContext {
    std::string date;                  // of the report
    std::string outputFile;            // the tube output table used, path
    std::string outputHeader;          // its header line (names the room and its measurements)
    std::string outputSha256;
    bool outputIsShipped = false;      // the typical table shipped with the program
    std::string attenuationFile;       // Mus2018.dat used, path
    std::string attenuationSha256;
    std::string examFile;
    std::string drlFile;               // empty: none given
};

// The printable report: one table, in Japanese, as a self-contained HTML page.
std::string ExamReportHtml(const std::vector<ExamResult>& results, const ExamReportContext& context);

// The first line of a data file's text, without its line end and byte-order mark.
std::string FirstLine(const std::string& text);

}  // namespace tavolin
