#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace tavolin {
class Form2;
}

namespace tavolin::test {

// What every window test needs before it builds a window: the program's style, palette,
// fonts and icon.
void PrepareApplication();

// The directory of the shipped data files.
QString ShippedDataDir();

// A main window loaded from the shipped data, its warnings collected in `warnings` and
// its end action counted in `ends` instead of leaving the process.
struct LoadedForm {
    LoadedForm();
    ~LoadedForm();
    Form2* form;
    QStringList warnings;
    int ends = 0;
};

// Clicks a push button in its middle, or an option button on its indicator, with the mouse.
void Click(QAbstractButton* button);

// Waits until `dialog` is the active window, the one that takes the keys. Not
// QTest::qWaitForWindowActive: a window owned by another counts as active as soon as its owner
// is, before the window system has activated it.
bool WaitForActiveDialog(QWidget* dialog);

// Chart pixels of the spectrum colour (palette 12, pure red).
int CountRed(const QImage& image);
// The topmost row holding a red pixel, or -1.
int TopmostRed(const QImage& image);
// Whether every red pixel of `before` is red in `after` too.
bool RedKept(const QImage& before, const QImage& after);

}  // namespace tavolin::test
