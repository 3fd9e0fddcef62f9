/*
 * Runs each box from the stack in its own event loop, so the caller waits until it closes.
 */
#include "messageboxes.h"

#include <QMessageBox>

namespace tavolin {

void ShowWarningBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavolin"), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowStartupErrorBox(const QString& text)
{
    // No parent, so the box stands as its own top-level window.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavolin"), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace tavolin
