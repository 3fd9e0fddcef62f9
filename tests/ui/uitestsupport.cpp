/*
 * Shared helpers for the window tests: they prepare the application, load a main form from the
 * shipped data, send mouse clicks and examine images for pure red pixels. A LoadedForm routes the
 * form's callbacks into its own members, so a test can read warnings and count ends after acting
 * on the form.
 */
#include "uitestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "appearance.h"
#include "form2.h"

namespace tavolin::test {

void PrepareApplication()
{
    SetUpAppearance();
}

QString ShippedDataDir() { return QStringLiteral(TAVOLIN_DATA_DIR); }

LoadedForm::LoadedForm() : form(new Form2)
{
    // The callbacks are set before Load so that a start-up error is collected and can be printed
    // by qFatal. They capture `this`, so they write to this very object.
    form->SetWarningFunction([this](const QString& text) { warnings << text; });
    form->SetStartupErrorFunction([this](const QString& text) { warnings << text; });
    form->SetEndFunction([this] { ++ends; });
    const bool loaded = form->Load({ShippedDataDir().toStdString()});
    if (!loaded)
        qFatal("the shipped data files do not load: %s", qPrintable(warnings.join(u'\n')));
}

LoadedForm::~LoadedForm() { delete form; }

void Click(QAbstractButton* button)
{
    // An option button may be wider than its indicator and text, and its centre may not react to a
    // click.
    const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(8, button->height() / 2)
                                                          : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

bool WaitForActiveDialog(QWidget* dialog)
{
    return QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; });
}

namespace {

bool IsRed(QRgb pixel) { return qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0; }

}  // namespace

int CountRed(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsRed(image.pixel(x, y));
    return n;
}

int TopmostRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsRed(image.pixel(x, y)))
                return y;
    return -1;
}

bool RedKept(const QImage& before, const QImage& after)
{
    // Images of different sizes cannot be compared pixel by pixel and count as not kept.
    if (before.size() != after.size())
        return false;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (IsRed(before.pixel(x, y)) && !IsRed(after.pixel(x, y)))
                return false;
    return true;
}

}  // namespace tavolin::test
