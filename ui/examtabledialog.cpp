/*
 * Shows a table of exams from a user's CSV, optionally set against a second CSV of DRLs, and
 * writes it out as CSV, PDF, HTML or paper. A button click asks for a path through a replaceable
 * function, hands the file's bytes to the model, and then redraws every text, row and button state
 * from that model. The widgets hold no results of their own, so each change to the model must be
 * followed by a redraw. The PDF, the HTML and the print all start from one report string, built
 * afresh each time.
 */
#include "examtabledialog.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "controlcaption.h"
#include "messageboxes.h"
#include "roomdialogparts.h"

namespace tavolin {

// The reference to the tables is kept, not a copy, so the caller's set must outlive the dialog;
// each computation then reads whatever that set holds at the time. The file and warning functions
// are plain public members, looked up at each use, so replacing one after construction takes
// effect on the next click.
ExamTableDialog::ExamTableDialog(QWidget* parent, const DataFileSet& tables, std::function<DataFilesInUse()> dataFiles)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      OpenFileName([this](const QString& caption, const QString& filter) {
          return QFileDialog::getOpenFileName(this, caption, QString(), filter);
      }),
      SaveFileName([this](const QString& caption, const QString& suggested, const QString& filter) {
          return QFileDialog::getSaveFileName(this, caption, suggested, filter);
      }),
      Warning([this](const QString& text) { ShowWarningBox(this, text); }),
      Today([] { return QDate::currentDate().toString(Qt::ISODate); }),
      tables_(tables),
      dataFiles_(std::move(dataFiles))
{
    setObjectName(QStringLiteral("ExamTableDialog"));
    setWindowTitle(CaptionOf("ExamTable"));
    setWindowModality(Qt::WindowModal);

    OpenExamsButton = RoomDialogButton(this, "OpenExamsButton", "ExamTable.OpenExams", true);
    OpenDrlButton = RoomDialogButton(this, "OpenDrlButton", "ExamTable.OpenDrl", true);
    ClearDrlButton = RoomDialogButton(this, "ClearDrlButton", "ExamTable.ClearDrl", false);
    SaveCsvButton = RoomDialogButton(this, "SaveCsvButton", "ExamTable.SaveCsv", true);
    SaveReportButton = RoomDialogButton(this, "SaveReportButton", "ExamTable.SaveReport", true);
    SaveReportHtmlButton = RoomDialogButton(this, "SaveReportHtmlButton", "ExamTable.SaveReportHtml", true);
    PrintButton = RoomDialogButton(this, "PrintButton", "ExamTable.Print", true);
    ExamFileText = RoomDialogText(this, "ExamFileText");
    DrlFileText = RoomDialogText(this, "DrlFileText");
    SummaryText = RoomDialogText(this, "SummaryText");

    const std::vector<ExamTableColumn> columns = ExamTableModel::Columns();
    // The column count is fixed here from the model's list, and Redraw changes only the number of
    // rows. The headings therefore have to come from the same list, in the same order.
    Table = new QTableWidget(0, static_cast<int>(columns.size()), this);
    Table->setObjectName(QStringLiteral("ExamTable"));
    QStringList headings;
    for (const ExamTableColumn& c : columns)
        headings << FromView(c.heading);
    Table->setHorizontalHeaderLabels(headings);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setMinimumSize(1000, 260);

    connect(OpenExamsButton, &QPushButton::clicked, this, [this] { OpenExams(); });
    connect(OpenDrlButton, &QPushButton::clicked, this, [this] { OpenDrl(); });
    // The model gets the tables again because removing the DRLs changes the rows; the redraw then
    // also disables this button, as the DRL file name is gone.
    connect(ClearDrlButton, &QPushButton::clicked, this, [this] {
        model_.ClearDrl(tables_);
        Redraw();
    });
    connect(SaveCsvButton, &QPushButton::clicked, this, [this] { SaveCsv(); });
    connect(SaveReportButton, &QPushButton::clicked, this, [this] { SaveReportPdf(); });
    connect(SaveReportHtmlButton, &QPushButton::clicked, this, [this] { SaveReportHtml(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { Print(); });

    auto* files = new QGridLayout;
    files->addWidget(OpenExamsButton, 0, 0);
    files->addWidget(ExamFileText, 0, 1);
    files->addWidget(OpenDrlButton, 1, 0);
    files->addWidget(DrlFileText, 1, 1);
    files->addWidget(ClearDrlButton, 1, 2);
    files->setColumnStretch(1, 1);

    auto* saves = new QHBoxLayout;
    saves->addWidget(SaveCsvButton);
    saves->addWidget(SaveReportButton);
    saves->addWidget(SaveReportHtmlButton);
    saves->addWidget(PrintButton);
    saves->addStretch(1);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(CaptionOf("BeamQuality.Close"));
    // A Close button has the reject role, so its click arrives as rejected. The dialog is only
    // hidden, and the model keeps its files for the next Show.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(Table, 1);
    layout->addWidget(SummaryText);
    layout->addLayout(saves);
    layout->addWidget(close);
    // Must come last: it writes to the table, the three texts and the buttons, which all have to
    // exist. With nothing opened yet it gives the starting state.
    Redraw();
}

void ExamTableDialog::Show()
{
    // The tables may have changed while the dialog was hidden, so the rows are computed anew
    // before they are seen.
    model_.Recompute(tables_);
    Redraw();
    // Returns at once instead of waiting for the dialog to close.
    open();
}

void ExamTableDialog::OpenExams()
{
    const QString path = OpenFileName(CaptionOf("ExamTable.OpenExams"), CsvFileFilter());
    QByteArray bytes;
    // A cancelled choice ends here before any read is tried, and the table on show stays as it
    // was.
    if (path.isEmpty() || !ReadPickedFile(path, bytes, Warning))
        return;
    if (const auto error = model_.OpenExams(bytes.toStdString(), QDir::toNativeSeparators(path).toStdString(), tables_))
        Warning(FromView(*error));
    // Runs after a refusal too, so that the window matches whatever the model holds after the
    // error.
    Redraw();
}

void ExamTableDialog::OpenDrl()
{
    const QString path = OpenFileName(CaptionOf("ExamTable.OpenDrl"), CsvFileFilter());
    QByteArray bytes;
    if (path.isEmpty() || !ReadPickedFile(path, bytes, Warning))
        return;
    if (const auto error = model_.OpenDrl(bytes.toStdString(), QDir::toNativeSeparators(path).toStdString(), tables_))
        Warning(FromView(*error));
    Redraw();
}

void ExamTableDialog::SaveCsv()
{
    if (!model_.HasTable())
        return;
    const QString path = SaveFileName(CaptionOf("ExamTable.SaveCsv"), FromView(model_.SuggestedCsvName()), CsvFileFilter());
    if (!path.isEmpty())
        SavePickedFile(path, model_.CsvFile(), Warning);
}

// The data files are asked for at each call, so the report names those in use now, not those at
// construction.
std::string ExamTableDialog::Report() const
{
    const DataFilesInUse files = dataFiles_();
    QFile output(QString::fromStdString(files.output));
    // Only the first line is read, with its line ending still on it. A file that does not open
    // gives an empty text, and the report is made all the same.
    const QByteArray outputText = output.open(QIODevice::ReadOnly) ? output.readLine() : QByteArray();
    return model_.ReportHtml(files, outputText.toStdString(), Today().toStdString());
}

void ExamTableDialog::LayOutReport(QTextDocument& document) const
{
    document.setHtml(QString::fromStdString(Report()));
}

void ExamTableDialog::SaveReportPdf()
{
    if (!model_.HasTable())
        return;
    const QString path = SaveFileName(CaptionOf("ExamTable.SaveReport"), FromView(model_.SuggestedReportName()),
                                      QStringLiteral("PDF (*.pdf);;") + CaptionOf("FileFilter.All"));
    if (path.isEmpty())
        return;
    // Written whole into memory first, so that the file is replaced only by a finished report.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is finished and gone before the buffer is
        // read; bytes taken earlier could be an incomplete PDF.
        QPdfWriter pdf(&buffer);
        // Landscape A4 is 297 by 210 mm, so 12 mm on each side leaves 273 by 186 mm. QTextDocument
        // adds its own margin inside that, as the document has no page size set.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        pdf.setTitle(CaptionOf("ExamTable"));
        pdf.setCreator(QStringLiteral("Tavolin"));
        QTextDocument document;
        LayOutReport(document);
        document.print(&pdf);
    }
    SavePickedFile(path, buffer.data().toStdString(), Warning);
}

void ExamTableDialog::SaveReportHtml()
{
    if (!model_.HasTable())
        return;
    const QString path = SaveFileName(CaptionOf("ExamTable.SaveReportHtml"), FromView(model_.SuggestedReportHtmlName()),
                                      QStringLiteral("HTML (*.html *.htm);;") + CaptionOf("FileFilter.All"));
    // Saves the report string itself, without the layout through QTextDocument that the PDF and
    // the print go through.
    if (!path.isEmpty())
        SavePickedFile(path, Report(), Warning);
}

void ExamTableDialog::Print()
{
    if (!model_.HasTable())
        return;
    QPrinter printer;
    // Set before the print dialog opens, so these are its starting values and the user's own
    // choices there come after them.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(CaptionOf("ExamTable.Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    LayOutReport(document);
    document.print(&printer);
}

void ExamTableDialog::Redraw()
{
    const QString none = CaptionOf("ExamTable.None");
    ExamFileText->setText(model_.ExamFile().empty() ? none : FromView(model_.ExamFile()));
    DrlFileText->setText(model_.DrlFile().empty() ? none : FromView(model_.DrlFile()));
    SummaryText->setText(FromView(model_.Summary()));
    const std::vector<ExamTableViewRow>& rows = model_.Rows();
    // Shrinking the count deletes the surplus rows with their items; going from 12 exams to 5
    // drops rows 5 to 11.
    Table->setRowCount(static_cast<int>(rows.size()));
    const QColor above = QColor::fromRgb(kAboveDrlBackground);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ExamTableViewRow& row = rows[static_cast<std::size_t>(r)];
        // Bounded by the row's cells as well as by the columns, so a short row is never read past
        // its end.
        for (int c = 0; c < Table->columnCount() && c < static_cast<int>(row.cells.size()); ++c) {
            auto* item = new QTableWidgetItem(FromView(row.cells[static_cast<std::size_t>(c)]));
            // Names and notes read from the left, figures line up on the right.
            const bool text = c == 0 || c == Table->columnCount() - 1;
            item->setTextAlignment((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // Set on each cell, since the table has no background for a whole row; the exam is
            // tinted across all its cells.
            if (row.aboveDrl)
                item->setBackground(above);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // redraws do not pile items up.
            Table->setItem(r, c, item);
        }
    }
    Table->resizeColumnsToContents();
    const bool table = model_.HasTable();
    // Depends on the DRL file alone, so a DRL file can be cleared even before any exams are
    // opened.
    ClearDrlButton->setEnabled(!model_.DrlFile().empty());
    // The same condition that the save and print methods test on entry; keep the two in step.
    for (QPushButton* b : {SaveCsvButton, SaveReportButton, SaveReportHtmlButton, PrintButton})
        b->setEnabled(table);
}

}  // namespace tavolin
