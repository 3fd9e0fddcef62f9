#pragma once

#include <functional>

#include <QDialog>
#include <QString>

#include "examtablemodel.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTextDocument;

namespace tavolin {

// The exam-table dialog of the chart menu: a room's exam CSV (and the user's DRL CSV) computed
// with the data files in use, one row per exam, saved as CSV and as the printable report (PDF
// or HTML) or printed. Window-modal to the main window. It reads and writes the files the user
// picks and draws what ExamTableModel gives; it decides nothing itself.
class ExamTableDialog : public QDialog {
public:
    ExamTableDialog(QWidget* parent, const DataFileSet& tables, std::function<DataFilesInUse()> dataFiles);

    // Where a file is opened from or saved to: the file dialogs, or a test's choice. Empty for
    // none chosen.
    std::function<QString(const QString& caption, const QString& filter)> OpenFileName;
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter)> SaveFileName;
    // A file that could not be read or written.
    std::function<void(const QString& text)> Warning;
    // The report's date, "YYYY-MM-DD"; today unless a test says otherwise.
    std::function<QString()> Today;

    void Show();

    const ExamTableModel& Model() const { return model_; }

    QPushButton* OpenExamsButton;
    QPushButton* OpenDrlButton;
    QPushButton* ClearDrlButton;
    QPushButton* SaveCsvButton;
    QPushButton* SaveReportButton;
    QPushButton* SaveReportHtmlButton;
    QPushButton* PrintButton;
    QLabel* ExamFileText;
    QLabel* DrlFileText;
    QLabel* SummaryText;
    QTableWidget* Table;

private:
    void OpenExams();
    void OpenDrl();
    void SaveCsv();
    void SaveReportPdf();
    void SaveReportHtml();
    void Print();
    std::string Report() const;
    // The report as the PDF and the print lay it out.
    void LayOutReport(QTextDocument& document) const;
    void Redraw();

    const DataFileSet& tables_;
    std::function<DataFilesInUse()> dataFiles_;
    ExamTableModel model_;
};

}  // namespace tavolin
