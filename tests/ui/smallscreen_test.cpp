// Both windows on screens of several sizes (one offscreen screen per run, given by the
// platform's configuration file): where they appear, how large they are, and that every
// control stays within reach where the screen is too small for the window.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "form2.h"
#include "form9.h"
#include "pushbutton.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

const QSize kMainClient(1005, 751);  // 15075 x 11265 twips
const QSize kDialogClient(410, 435);  // 6150 x 6525 twips

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString Describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Shows the window and returns whether it was exposed.
bool ShowAndWait(QWidget* w)
{
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

// Whether `control` lies wholly inside the visible part of the scroll area.
bool InView(QScrollArea* scroll, QWidget* control)
{
    const QRect inViewport(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
    return scroll->viewport()->rect().contains(inViewport);
}

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareApplication(); }

    // 1280 x 1024: both windows centred at their designed size, the controls their own.
    void windowsThatFitAreUnchanged()
    {
        QCOMPARE(Area(), QRect(0, 0, 1280, 1024));
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(ShowAndWait(&f));
        QCOMPARE(f.size(), kMainClient);
        QCOMPARE(f.frameGeometry(), QRect((1280 - 1009) / 2, (1024 - 755) / 2, 1009, 755));
        QVERIFY(!f.findChild<QScrollArea*>());
        QCOMPARE(f.Command2->parentWidget(), &f);
        QCOMPARE(f.Command2->geometry(), QRect(904, 712, 73, 31));  // 13560, 10680, 1095 x 465

        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->size(), kDialogClient);
        QCOMPARE(d->frameGeometry(), QRect((1280 - 414) / 2, (1024 - 439) / 2, 414, 439));
        QVERIFY(!d->findChild<QScrollArea*>());
        QCOMPARE(d->Command1->parentWidget(), d);
    }

    // 1366 x 756: the frame of 755 just fits, and lies wholly on the screen also where the
    // platform makes the frame known only once the window is mapped.
    void frameThatJustFitsIsWhollyOnTheScreen()
    {
        QCOMPARE(Area(), QRect(0, 0, 1366, 756));
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(ShowAndWait(&f));
        QCOMPARE(f.frameGeometry(), QRect((1366 - 1009) / 2, 0, 1009, 755));
        QCOMPARE(f.size(), kMainClient);
        QVERIFY(!f.findChild<QScrollArea*>());
    }

    // A 1920 x 1080 screen at 150 %: 1280 x 720 logical pixels for a client of 751. The
    // window is as tall as the screen and the controls scroll inside it.
    void windowTallerThanTheScreenScrolls()
    {
        QCOMPARE(Area(), QRect(0, 0, 1280, 720));
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(ShowAndWait(&f));
        QVERIFY2(Area().contains(f.frameGeometry()), qPrintable(Describe(f.frameGeometry())));
        QCOMPARE(f.frameGeometry().height(), 720);
        QVERIFY(f.width() > kMainClient.width());  // room for the vertical scroll bar
        auto* scroll = f.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->widget()->size(), kMainClient);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 751 - scroll->viewport()->height());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // The controls keep their places on the canvas.
        QCOMPARE(f.Command2->parentWidget(), scroll->widget());
        QCOMPARE(f.Command2->geometry(), QRect(904, 712, 73, 31));

        // The keyboard brings the bottom row into view, and the mouse reaches it there.
        QVERIFY(!InView(scroll, f.Command2));
        f.Command5->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f.Command5, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.Command2);
        QVERIFY(InView(scroll, f.Command2));
        Click(f.Command2);
        QCOMPARE(lf.ends, 1);

        // The dialog fits.
        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && QTest::qWaitForWindowExposed(d));
        QCOMPARE(d->size(), kDialogClient);
        QVERIFY(Area().contains(d->frameGeometry()));
    }

    // 1024 x 400: the dialog too scrolls, in a window no taller than the screen.
    void dialogTallerThanTheScreenScrolls()
    {
        QCOMPARE(Area(), QRect(0, 0, 1024, 400));
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(ShowAndWait(&f));
        QVERIFY(Area().contains(f.frameGeometry()));
        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && QTest::qWaitForWindowExposed(d));
        QVERIFY2(Area().contains(d->frameGeometry()), qPrintable(Describe(d->frameGeometry())));
        QCOMPARE(d->frameGeometry().height(), 400);
        auto* scroll = d->findChild<QScrollArea*>();
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(d->Command1);
        QVERIFY(InView(scroll, d->Command1));
        QTest::keyClicks(d->Text1, QStringLiteral("1"));
        Click(d->Command1);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureAt1m, 1.0);
    }
};

QTEST_MAIN(SmallScreenTest)
#include "smallscreen_test.moc"
