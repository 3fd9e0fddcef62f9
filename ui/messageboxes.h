#pragma once

#include <QString>

class QWidget;

namespace tavolin {

// The program's warning: modal, warning icon, one OK button, caption "Tavolin".
// Returns when the user has dismissed it.
void ShowWarningBox(QWidget* parent, const QString& text);

// The start-up failure: a data file is missing or cannot be read.
void ShowStartupErrorBox(const QString& text);

}  // namespace tavolin
