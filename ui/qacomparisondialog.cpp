/*
 * Builds the QA dialog and passes its entries through the core's model into two tables, two text
 * labels and the files the user picks. Each action reads the line edits and the rectifier afresh
 * through CurrentEntries and RectifierType, so no second copy of the input has to be kept in step.
 * Compare and Fit each keep the CSV text of their last result in an optional, which also decides
 * whether the matching save button is enabled. File dialogs, warnings and the date go through
 * replaceable function members.
 */
#include "qacomparisondialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controlcaption.h"
#include "inputtable.h"
#include "messageboxes.h"
#include "datalocation.h"
#include "roomdialogparts.h"

namespace tavolin {

namespace {

QTableWidget* ResultTable(QWidget* parent, const char* name)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    // FillTable fits the columns to their contents; the last one then takes the width left over.
    t->horizontalHeader()->setStretchLastSection(true);
    t->setMinimumSize(640, 120);
    return t;
}

}  // namespace

// The data files are held by reference, so the set must outlive the dialog, and each calculation
// works on its contents at that moment. CustomizeWindowHint drops the default title-bar hints,
// leaving just the title and the close button.
QaComparisonDialog::QaComparisonDialog(QWidget* parent, const DataFileSet& tables)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      OpenFileName([this](const QString& caption, const QString& filter) {
          return QFileDialog::getOpenFileName(this, caption, QString(), filter);
      }),
      SaveFileName([this](const QString& caption, const QString& suggested, const QString& filter) {
          return QFileDialog::getSaveFileName(this, caption, suggested, filter);
      }),
      Warning([this](const QString& text) { ShowWarningBox(this, text); }),
      Today([] { return QDate::currentDate().toString(Qt::ISODate); }),
      tables_(tables)
{
    setObjectName(QStringLiteral("QaComparisonDialog"));
    setWindowTitle(CaptionOf("QaDialog"));
    setWindowModality(Qt::WindowModal);

    auto* inputs = new QGridLayout;
    inputs->setHorizontalSpacing(8);
    const QaEntries defaults = DefaultQaEntries();
    int row = 0;
    // Entries, the defaults and kQaEntryFields share the index k, and CurrentEntries and OpenCsv
    // depend on that order. row is declared outside the loop because the rectifier takes the grid
    // row after the last field.
    for (std::size_t k = 0; k < kQaEntryFields.size(); ++k, ++row) {
        const QaEntryField& f = kQaEntryFields[k];
        auto* edit = new QLineEdit(FromView(defaults[k]), this);
        edit->setObjectName(QStringLiteral("Entry_") + FromView(f.key));
        connect(edit, &QLineEdit::returnPressed, this, [this] { Compare(); });
        inputs->addWidget(new QLabel(FromView(f.ja), this), row, 0);
        inputs->addWidget(edit, row, 1);
        inputs->addWidget(new QLabel(FromView(f.unit), this), row, 2);
        Entries[k] = edit;
    }
    Rectifier = new QComboBox(this);
    Rectifier->setObjectName(QStringLiteral("Rectifier"));
    // The type travels as item data because the list index is one less: type 2 sits at index 1.
    // The first item added becomes current, so RectifierType gives 1 until something else is
    // chosen.
    for (int type = 1; type <= 3; ++type)
        Rectifier->addItem(FromView(kRectifierNames[static_cast<std::size_t>(type)]), type);
    inputs->addWidget(new QLabel(FromView(kRectifierCaption), this), row, 0);
    inputs->addWidget(Rectifier, row, 1);
    inputs->setColumnStretch(1, 1);

    OpenCsvButton = RoomDialogButton(this, "OpenCsvButton", "QaDialog.OpenCsv", true);
    CompareButton = RoomDialogButton(this, "CompareButton", "QaDialog.Compare", false);
    SaveCsvButton = RoomDialogButton(this, "SaveCsvButton", "QaDialog.SaveCsv", true);
    FitButton = RoomDialogButton(this, "FitButton", "QaDialog.Fit", false);
    SaveFitCsvButton = RoomDialogButton(this, "SaveFitCsvButton", "QaDialog.SaveFitCsv", true);
    WriteOutputButton = RoomDialogButton(this, "WriteOutputButton", "QaDialog.WriteOutput", true);
    ComparisonTable = ResultTable(this, "ComparisonTable");
    FitTable = ResultTable(this, "FitTable");
    FitSummary = RoomDialogText(this, "FitSummary");
    MessageText = RoomDialogText(this, "MessageText");
    // No result exists yet, so there is no CSV text to save. Compare and Fit switch these on.
    SaveCsvButton->setEnabled(false);
    SaveFitCsvButton->setEnabled(false);

    connect(OpenCsvButton, &QPushButton::clicked, this, [this] { OpenCsv(); });
    connect(CompareButton, &QPushButton::clicked, this, [this] { Compare(); });
    connect(FitButton, &QPushButton::clicked, this, [this] { Fit(); });
    connect(WriteOutputButton, &QPushButton::clicked, this, [this] { WriteOutput(); });
    // Writes the text kept by the last Compare, so the file matches the table on show even if the
    // entries were edited since. An empty path means the file dialog was cancelled.
    connect(SaveCsvButton, &QPushButton::clicked, this, [this] {
        const QString path = SaveFileName(CaptionOf("QaDialog.SaveCsv"), FromView(kQaCsvName), CsvFileFilter());
        if (comparisonCsv_ && !path.isEmpty())
            SavePickedFile(path, *comparisonCsv_, Warning);
    });
    connect(SaveFitCsvButton, &QPushButton::clicked, this, [this] {
        const QString path = SaveFileName(CaptionOf("QaDialog.SaveFitCsv"), QStringLiteral("fit-hvl.csv"), CsvFileFilter());
        if (fitCsv_ && !path.isEmpty())
            SavePickedFile(path, *fitCsv_, Warning);
    });

    auto* compareRow = new QHBoxLayout;
    for (QPushButton* b : {OpenCsvButton, CompareButton, SaveCsvButton})
        compareRow->addWidget(b);
    compareRow->addStretch(1);
    auto* fitRow = new QHBoxLayout;
    for (QPushButton* b : {FitButton, SaveFitCsvButton, WriteOutputButton})
        fitRow->addWidget(b);
    fitRow->addStretch(1);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(CaptionOf("BeamQuality.Close"));
    // Close has the reject role, so it arrives as rejected. reject hides the dialog without
    // deleting it, which lets the entries survive until the next Show.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addLayout(compareRow);
    layout->addWidget(MessageText);
    layout->addWidget(ComparisonTable, 1);
    layout->addLayout(fitRow);
    layout->addWidget(FitSummary);
    layout->addWidget(FitTable, 1);
    layout->addWidget(close);
}

void QaComparisonDialog::Show(int rectifierType)
{
    // findData gives -1 for a type not in the list, and the previous choice then stays.
    const int index = Rectifier->findData(rectifierType);
    if (index >= 0)
        Rectifier->setCurrentIndex(index);
    // open returns at once, unlike exec, so the caller does not wait for the dialog to close.
    open();
}

QaEntries QaComparisonDialog::CurrentEntries() const
{
    QaEntries e;
    // The text goes on as typed, in UTF-8; nothing is checked or converted to numbers here.
    for (std::size_t k = 0; k < e.size(); ++k)
        e[k] = Entries[k]->text().toStdString();
    return e;
}

int QaComparisonDialog::RectifierType() const { return Rectifier->currentData().toInt(); }

void QaComparisonDialog::OpenCsv()
{
    const QString path = OpenFileName(CaptionOf("QaDialog.OpenCsv"), CsvFileFilter());
    QByteArray bytes;
    if (path.isEmpty() || !ReadPickedFile(path, bytes, Warning))
        return;
    // The reader works on a copy that starts from the typed entries, so a field it leaves alone
    // keeps its text. The line edits are set only after it succeeds: a refused file changes
    // nothing in the dialog.
    QaEntries entries = CurrentEntries();
    if (const auto error = ReadQaMeasurementCsv(bytes.toStdString(), entries)) {
        Warning(QDir::toNativeSeparators(path) + QStringLiteral(": ") + FromView(*error));
        return;
    }
    for (std::size_t k = 0; k < entries.size(); ++k)
        Entries[k]->setText(FromView(entries[k]));
    // Brings the comparison table and its CSV into line with the new entries. The fit results stay
    // as they were until Fit is run.
    Compare();
}

void QaComparisonDialog::Compare()
{
    const QaComparisonView view = CompareQaEntries(CurrentEntries(), RectifierType(), tables_);
    MessageText->setText(FromView(view.refusal));
    // Dropped before the outcome is looked at, so a refusal cannot leave an earlier result to be
    // saved.
    comparisonCsv_.reset();
    if (view.table) {
        // The 1 aligns the first column left and the others right; Fit passes 0, which aligns all
        // of its columns right.
        FillTable(ComparisonTable, view.table->columns, view.table->rows, 1);
        comparisonCsv_ = view.table->CsvFile();
    } else {
        // Empties the table, so that old figures do not stand beside a refusal.
        FillTable(ComparisonTable, {}, {}, 0);
    }
    SaveCsvButton->setEnabled(comparisonCsv_.has_value());
}

void QaComparisonDialog::Fit()
{
    const QaFitView view = FitQaEntries(CurrentEntries(), RectifierType(), tables_);
    // One label serves both outcomes: the summary of a fit, or the reason there is none.
    FitSummary->setText(FromView(view.table ? view.summary : view.refusal));
    fitCsv_.reset();
    if (view.table) {
        FillTable(FitTable, view.table->columns, view.table->rows, 0);
        fitCsv_ = view.table->CsvFile();
    } else {
        FillTable(FitTable, {}, {}, 0);
    }
    SaveFitCsvButton->setEnabled(fitCsv_.has_value());
}

void QaComparisonDialog::WriteOutput()
{
    // The text is made before a file name is asked for, so entries the model refuses never lead to
    // a file dialog. The date goes in as ISO text, year first.
    const QaRoomOutputView view = RoomOutputOfQaEntries(CurrentEntries(), RectifierType(), Today().toStdString(), tables_);
    if (!view.text) {
        FitSummary->setText(FromView(view.refusal));
        return;
    }
    const QString path = SaveFileName(CaptionOf("QaDialog.WriteOutput"), FromView(kOutputFileName),
                                      QStringLiteral("default-output.op (*.op);;") + CaptionOf("FileFilter.All"));
    if (path.isEmpty())
        return;
    // On failure SavePickedFile has already warned, and the label keeps its earlier text.
    if (SavePickedFile(path, *view.text, Warning))
        FitSummary->setText(QDir::toNativeSeparators(path) + QStringLiteral(" ") + CaptionOf("QaDialog.Written"));
}

}  // namespace tavolin
