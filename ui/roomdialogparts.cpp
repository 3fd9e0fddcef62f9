#include "roomdialogparts.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "controlcaption.h"
#include "spectrumfiles.h"

namespace tavolin {

namespace {

// A file's path as the user writes it, then the caption of what failed, then why.
QString FileProblem(const QString& path, std::string_view caption, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(" ") + CaptionOf(caption) + QStringLiteral("\n\n") + reason;
}

}  // namespace

QPushButton* RoomDialogButton(QWidget* parent, const char* name, std::string_view caption, bool opensFileDialog)
{
    auto* b = new QPushButton(CaptionOf(caption) + (opensFileDialog ? QStringLiteral("…") : QString()), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* RoomDialogText(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString CsvFileFilter() { return QStringLiteral("CSV (*.csv *.txt);;") + CaptionOf("FileFilter.All"); }

bool ReadPickedFile(const QString& path, QByteArray& bytes, const std::function<void(const QString&)>& warning)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warning(FileProblem(path, "File.ReadFailed", file.errorString()));
        return false;
    }
    bytes = file.readAll();
    return true;
}

bool SavePickedFile(const QString& path, const std::string& bytes, const std::function<void(const QString&)>& warning)
{
    const auto error = SaveSpectrumCsv(path, bytes);
    if (error)
        warning(FileProblem(path, "File.SaveFailed", *error));
    return !error;
}

void FillTable(QTableWidget* table, const std::vector<std::string>& headings,
               const std::vector<std::vector<std::string>>& rows, int leftColumns)
{
    table->clear();
    table->setColumnCount(static_cast<int>(headings.size()));
    QStringList labels;
    for (const std::string& h : headings)
        labels << FromView(h);
    table->setHorizontalHeaderLabels(labels);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < table->columnCount() && c < static_cast<int>(row.size()); ++c) {
            auto* item = new QTableWidgetItem(FromView(row[static_cast<std::size_t>(c)]));
            item->setTextAlignment((c < leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
}

}  // namespace tavolin
