/*
 * Builds the widgets the room dialogs share, moves picked files to and from memory, and fills
 * result tables. Widgets get an object name and belong to the given parent. A failed read or save
 * is explained through the caller's warning function before false is returned, so callers need no
 * message of their own.
 */
#include "roomdialogparts.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "controlcaption.h"
#include "datalocation.h"
#include "spectrumfiles.h"

namespace tavolin {

QPushButton* RoomDialogButton(QWidget* parent, const char* name, std::string_view caption, bool opensFileDialog)
{
    auto* b = new QPushButton(CaptionOf(caption) + (opensFileDialog ? QStringLiteral("…") : QString()), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a QPushButton is auto-default unless told otherwise, and Enter could then
    // press it.
    b->setAutoDefault(false);
    return b;
}

QLabel* RoomDialogText(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // The default format would render text that looks like HTML as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString CsvFileFilter() { return QStringLiteral("CSV (*.csv *.txt);;") + CaptionOf("FileFilter.All"); }

bool ReadPickedFile(const QString& path, QByteArray& bytes, const std::function<void(const QString&)>& warning)
{
    std::string text;
    if (const auto error = ReadWholeFile(path.toStdString(), text)) {
        warning(QDir::toNativeSeparators(path) + QStringLiteral(" ") + CaptionOf("File.ReadFailed") +
                QStringLiteral("\n\n") + FromView(error->reason.Japanese()));
        return false;
    }
    // Assigned only after a full read, so the caller's bytes are untouched on failure.
    bytes = QByteArray::fromStdString(text);
    return true;
}

bool SavePickedFile(const QString& path, const std::string& bytes, const std::function<void(const QString&)>& warning)
{
    const auto error = SaveSpectrumCsv(path, bytes);
    if (error)
        warning(FromView(error->Japanese()));
    return !error;
}

void FillTable(QTableWidget* table, const std::vector<std::string>& headings,
               const std::vector<std::vector<std::string>>& rows, int leftColumns)
{
    // clear removes items and headings but keeps the dimensions, so both counts are set again
    // below.
    table->clear();
    table->setColumnCount(static_cast<int>(headings.size()));
    QStringList labels;
    for (const std::string& h : headings)
        labels << FromView(h);
    table->setHorizontalHeaderLabels(labels);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        // Rows may differ in length from the headings: under 3 headings, a row of 5 shows its
        // first 3 values, and a row of 2 leaves the last cell empty.
        for (int c = 0; c < table->columnCount() && c < static_cast<int>(row.size()); ++c) {
            auto* item = new QTableWidgetItem(FromView(row[static_cast<std::size_t>(c)]));
            item->setTextAlignment((c < leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
}

}  // namespace tavolin
