#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

#include "qacomparisonmodel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavolin {

// The QA dialog of the chart menu: a room's measured HVL1 per kV and air kerma per mAs at a
// distance, typed or opened from a CSV, against the model's HVL1 (Δ %) and the typical output
// table (ratio); the total filtration fitted to the measured HVL1 with its residuals; and the
// room's default-output.op written from the measured output. Window-modal to the main window.
// It draws what the core's QA model gives for its entries and writes the files the user picks.
class QaComparisonDialog : public QDialog {
public:
    QaComparisonDialog(QWidget* parent, const DataFileSet& tables);

    // As the exam-table dialog's: the file dialogs, or a test's choice.
    std::function<QString(const QString& caption, const QString& filter)> OpenFileName;
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter)> SaveFileName;
    std::function<void(const QString& text)> Warning;
    std::function<QString()> Today;

    // Opens the dialog with the entries as last left, the rectifier that of the main window.
    void Show(int rectifierType);

    std::array<QLineEdit*, kQaEntryFields.size()> Entries{};
    QComboBox* Rectifier;
    QPushButton* OpenCsvButton;
    QPushButton* CompareButton;
    QPushButton* SaveCsvButton;
    QPushButton* FitButton;
    QPushButton* SaveFitCsvButton;
    QPushButton* WriteOutputButton;
    QTableWidget* ComparisonTable;
    QTableWidget* FitTable;
    QLabel* FitSummary;
    QLabel* MessageText;

private:
    QaEntries CurrentEntries() const;
    int RectifierType() const;
    void OpenCsv();
    void Compare();
    void Fit();
    void WriteOutput();
    void Save(const QString& path, const std::string& text);

    const DataFileSet& tables_;
    std::optional<std::string> comparisonCsv_;
    std::optional<std::string> fitCsv_;
};

}  // namespace tavolin
