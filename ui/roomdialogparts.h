#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tavolin {

// What the exam-table and QA dialogs build and do alike.

// A button with its caption from kControlCaptions, "…" after it when it opens a file dialog;
// Enter in the dialog does not press it.
QPushButton* RoomDialogButton(QWidget* parent, const char* name, std::string_view caption, bool opensFileDialog);

// A label that shows text as it is, wrapped, selectable with the mouse.
QLabel* RoomDialogText(QWidget* parent, const char* name);

// The file dialog filters of a CSV and of any file.
QString CsvFileFilter();

// The bytes of a file the user picked; false after `warning` said why there are none.
bool ReadPickedFile(const QString& path, QByteArray& bytes, const std::function<void(const QString&)>& warning);
// Writes a file the user picked, replacing it only once all of it is written; `warning` says
// why when it cannot, and it is false.
bool SavePickedFile(const QString& path, const std::string& bytes, const std::function<void(const QString&)>& warning);

// A table's headings and cells, read only; cells after the first `leftColumns` are figures,
// aligned right.
void FillTable(QTableWidget* table, const std::vector<std::string>& headings,
               const std::vector<std::vector<std::string>>& rows, int leftColumns);

}  // namespace tavolin
