// The measured exposure dialog: opening, units, invalid entries, Cancel and closing, the
// source the main window shows after an OK, the tool tip of the measured source, the Enter
// key, focus and tab order.

#include <cmath>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "form2.h"
#include "form9.h"
#include "module1.h"
#include "pushbutton.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Drives the measured exposure dialog with synthetic clicks and keys on a loaded main window, then
// checks widgets, focus and the model. The test functions build their own LoadedForm, show it and
// wait for its exposure before OpenDialog brings the dialog up, since focus needs real windows. A
// valid OK in the dialog stores ExposureAt1m in C/kg and sets ExposureSource to 1; a refused
// entry, Cancel or closing sets the source to 2 and leaves the stored value alone. The main
// window's OK then turns the selected source into the exposure in Label20.
QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Returns null when no dialog exists after the click or when it does not become active in time, so
// callers verify the pointer before using it. A later call gives the same dialog, which lets a
// test keep its first pointer and only verify the second call.
Form9* OpenDialog(Form2& f)
{
    Click(f.Option4);
    Form9* d = f.MeasuredExposureDialog();
    if (d && !WaitForActiveDialog(d))
        return nullptr;
    return d;
}

}  // namespace

// Has no fields: the slots share nothing and can be run singly or in another order.
class DialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test function, so the application is prepared
    // before a form is built.
    void initTestCase() { PrepareApplication(); }

    // Checks a dialog opened for the first time, then changes its entry and unit and opens it
    // again to show that both go back to their start values.
    void opening()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The pointer is null until Option4 is first clicked, so code that runs after loading
        // cannot count on a dialog.
        QVERIFY(!f.MeasuredExposureDialog());

        Form9* d = OpenDialog(f);
        QVERIFY(d);
        // Opening alone selects the measured source, before a value has been entered. Leaving
        // without a valid value therefore has to set it back.
        QCOMPARE(f.Model().ExposureSource, 1);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("  実測照射線量入力"));
        // Owned by the main window: it stays above it while open.
        QVERIFY(d->parentWidget() == &f);
        QCOMPARE(d->windowType(), Qt::Tool);
        QVERIFY(!(d->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        // At 15 twips to the pixel, 6150 / 15 = 410 and 6525 / 15 = 435.
        QCOMPARE(d->size(), QSize(410, 435));  // 6150 x 6525 twips
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->Text1->text(), QString());
        QVERIFY(d->Option1->isChecked());
        QCOMPARE(d->Label6->text(), QStringLiteral("C/kg"));
        // The focus starts on OK and not in the entry. The tests can still type at once, because
        // QTest::keyClicks sends the keys to the widget it is given.
        QCOMPARE(FocusName(), QStringLiteral("Command1"));
        QCOMPARE(d->Command2->toolTip(), QStringLiteral(" やめます "));
        QCOMPARE(d->Option2->text(), QStringLiteral("照射線量   [ R ]"));
        // With either flag set, Enter in Text1 could press a button, where enterMovesFocusOnly
        // expects it to move the focus.
        for (PushButton* b : {d->Command1, d->Command2})
            QVERIFY(!b->isDefault() && !b->autoDefault());

        // A click on the already selected option opens it again, fresh, and the same
        // dialog is reused.
        Click(d->Option3);
        QTest::keyClicks(d->Text1, QStringLiteral("123"));
        QCOMPARE(d->Label6->text(), QStringLiteral("Gy"));
        f.activateWindow();
        // Option4 is still checked, so the next click changes no state: opening again has to
        // depend on the click, not on a change of the checked state.
        QVERIFY(f.Option4->isChecked());
        QCOMPARE(OpenDialog(f), d);
        QCOMPARE(d->Text1->text(), QString());
        QVERIFY(d->Option1->isChecked());
        QCOMPARE(d->Label6->text(), QStringLiteral("C/kg"));
        QCOMPARE(FocusName(), QStringLiteral("Command1"));
    }

    // Three spellings of one C/kg value, then the same exposure in the other units: 1 R x 2.58E-04
    // = 0.000258 C/kg, and 0.00876426 Gy / 33.97 = 0.000258 C/kg.
    void unitsStoreExposure_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("unit");  // option to click
        QTest::addColumn<QString>("label6");
        QTest::addColumn<double>("stored");  // C/kg
        QTest::newRow("2.58E-04 C/kg") << "2.58E-04" << "Option1" << "C/kg" << 0.000258;
        QTest::newRow("25.8e-5 C/kg") << "25.8e-5" << "Option1" << "C/kg" << 0.000258;
        QTest::newRow("0.000258 C/kg") << "0.000258" << "Option1" << "C/kg" << 0.000258;
        QTest::newRow("1 R") << "1" << "Option2" << "R" << 0.000258;
        QTest::newRow("0.00876426 Gy") << "0.00876426" << "Option3" << "Gy" << 0.00876426 / 33.97;
    }

    void unitsStoreExposure()
    {
        QFETCH(QString, entry);
        QFETCH(QString, unit);
        QFETCH(QString, label6);
        QFETCH(double, stored);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        // The unit column holds an object name, so it must match a radio button of the dialog
        // exactly.
        Click(d->findChild<QRadioButton*>(unit));
        QCOMPARE(d->Label6->text(), label6);
        QTest::mouseClick(d->Text1, Qt::LeftButton);
        QTest::keyClicks(d->Text1, entry);
        Click(d->Command1);

        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureSource, 1);
        QVERIFY(f.Option4->isChecked());
        // Converted values may differ in the last bits, so the margin is relative: 1e-12 of
        // 0.000258 is about 2.6e-16. The message prints 17 digits, enough to tell two doubles
        // apart.
        const double got = f.Model().ExposureAt1m;
        QVERIFY2(std::abs(got - stored) <= 1e-12 * stored,
                 qPrintable(QStringLiteral("stored %1, expected %2").arg(got, 0, 'g', 17).arg(stored, 0, 'g', 17)));
        QVERIFY(lf.warnings.isEmpty());
    }

    // Zero, a negative number, nothing and a non-number are refused alike. The empty row sends no
    // keys, so OK meets the entry as opening left it.
    void invalidEntriesFallBack_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("0") << "0";
        QTest::newRow("-1") << "-1";
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "abc";
    }

    // Stores a valid 5 C/kg first, so that a refused entry can be seen to keep the old value
    // instead of writing zero.
    void invalidEntriesFallBack()
    {
        QFETCH(QString, entry);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        QTest::keyClicks(d->Text1, QStringLiteral("5"));
        Click(d->Command1);
        QCOMPARE(f.Model().ExposureAt1m, 5.0);

        // Opening again empties Text1. If the old 5 stayed, the row "0" would make it 50, which is
        // a valid entry.
        QVERIFY(OpenDialog(f));
        QTest::keyClicks(d->Text1, entry);
        Click(d->Command1);
        QVERIFY(!d->isVisible());
        // A refusal closes the dialog like any OK and gives no warning; the change of source is
        // what shows it.
        QCOMPARE(f.Model().ExposureSource, 2);
        QVERIFY(f.Option5->isChecked());
        QVERIFY(!f.Option4->isChecked());
        QCOMPARE(f.Model().ExposureAt1m, 5.0);
        QVERIFY(lf.warnings.isEmpty());

        // The next OK uses the output table again.
        Click(f.Command5);
        // The kept 5 C/kg would show as 5.00E+00 if the main OK still used the measured source.
        QVERIFY(f.Label20->text() != QStringLiteral("5.00E+00"));
    }

    void cancelAndCloseFallBack_data()
    {
        QTest::addColumn<int>("how");  // 0 Cancel, 1 closed by the window system, 2 Escape
        QTest::newRow("Cancel") << 0;
        QTest::newRow("closed") << 1;
        QTest::newRow("Escape") << 2;
    }

    // All three ways out must leave the same state: the source back at 2 and the typed 3 not
    // stored, so ExposureAt1m keeps its start value of 0.
    void cancelAndCloseFallBack()
    {
        QFETCH(int, how);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        QTest::keyClicks(d->Text1, QStringLiteral("3"));
        // close() returns true only if the dialog accepted the close event.
        if (how == 1)
            QVERIFY(d->close());
        else if (how == 2)
            QTest::keyClick(d->Text1, Qt::Key_Escape);
        else
            Click(d->Command2);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureSource, 2);
        QVERIFY(f.Option5->isChecked());
        QCOMPARE(f.Model().ExposureAt1m, 0.0);
        // Leaving the dialog must not count as ending the program.
        QCOMPARE(lf.ends, 0);
    }

    void okSelectsTheMeasuredSource_data()
    {
        QTest::addColumn<bool>("reset");  // between opening and OK: reset, else 平均 clicked
        QTest::newRow("output data clicked") << false;
        QTest::newRow("reset") << true;
    }

    // The main window stays usable while the dialog is open and can move the source back to 2
    // meanwhile. The dialog's OK must then select the measured source itself, as the click that
    // opened it no longer holds.
    void okSelectsTheMeasuredSource()
    {
        QFETCH(bool, reset);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        Click(d->Option2);
        QTest::keyClicks(d->Text1, QStringLiteral("2"));
        // The conditional operator finds no common type for pointers to two different button
        // classes, hence the cast to their base.
        Click(reset ? static_cast<QAbstractButton*>(f.Command3) : f.Option5);
        QVERIFY(f.Option5->isChecked());
        QCOMPARE(f.Model().ExposureSource, 2);
        QVERIFY(d->isVisible());

        Click(d->Command1);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureSource, 1);
        QVERIFY(f.Option4->isChecked());
        QVERIFY(!f.Option5->isChecked());
        // Selected without opening the dialog again: the entry is as the user left it.
        QCOMPARE(d->Text1->text(), QStringLiteral("2"));
        QVERIFY(d->Option2->isChecked());

        Click(f.Command5);
        QCOMPARE(f.Label20->text(), QStringLiteral("5.16E-04"));  // 2 R x 2.58E-04 C/kg per R
        QVERIFY(lf.warnings.isEmpty());
    }

    // One form goes through the whole sequence, so the order of the steps matters: each tool tip
    // depends on the value and origin that earlier steps left.
    void measuredSourceToolTip()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Builds the expected text from a value and its origin. Passing both to one arg() call
        // fills the places in a single pass, so a percent sign in the value could not be taken for
        // a place.
        const auto tip = [](const QString& value, const QString& origin) {
            return QStringLiteral("現在の 1 m 照射線量: %1 C/kg（%2）").arg(value, origin);
        };
        const QString none = QStringLiteral("まだ値がありません");
        const QString table = QStringLiteral("最後の OK で平均的出力データから算出");
        QCOMPARE(f.Option4->toolTip(), tip(QStringLiteral("0.00E+00"), none));

        // An OK with the output table: the exposure it shows is the value in force.
        Click(f.Command5);
        // Taken from the label, so the test does not depend on the figure the table gives.
        const QString fromTable = f.Label20->text();
        QVERIFY(!fromTable.isEmpty() && fromTable != QStringLiteral("0.00E+00"));
        QCOMPARE(f.Option4->toolTip(), tip(fromTable, table));

        Form9* d = OpenDialog(f);
        QVERIFY(d);
        Click(d->Option2);
        QTest::keyClicks(d->Text1, QStringLiteral("2"));
        // The dialog left open: an OK of the main window uses, and keeps, the last value.
        Click(f.Command5);
        // The source is already 1 here, but the typed 2 R is not stored until the dialog's OK. The
        // main OK therefore reads the ExposureAt1m that the first OK left.
        QCOMPARE(f.Label20->text(), fromTable);
        QCOMPARE(f.Option4->toolTip(), tip(fromTable, table));
        Click(d->Command1);
        // The origin quotes the entry in its own unit, while the value is in C/kg: 2 x 2.58E-04 =
        // 5.16E-04.
        const QString measured = tip(QStringLiteral("5.16E-04"), QStringLiteral("実測値入力: 2 R"));
        QCOMPARE(f.Option4->toolTip(), measured);

        // OK with the measured value, a reset and a refused entry keep ExposureAt1m.
        Click(f.Command5);
        QCOMPARE(f.Option4->toolTip(), measured);
        Click(f.Command3);
        QCOMPARE(f.Option4->toolTip(), measured);
        QVERIFY(OpenDialog(f));
        QTest::keyClicks(d->Text1, QStringLiteral("abc"));
        Click(d->Command1);
        QCOMPARE(f.Option4->toolTip(), measured);

        // Back on the output table, the next OK replaces it.
        Click(f.Command5);
        // The refused entry set the source to 2, and the reset had restored the default inputs, so
        // the table gives the first exposure again.
        QCOMPARE(f.Option4->toolTip(), tip(fromTable, table));

        QVERIFY(OpenDialog(f));
        Click(d->Option3);
        // Blanks around the number are accepted and do not appear in the tool tip.
        QTest::keyClicks(d->Text1, QStringLiteral(" 0.00876426 "));
        Click(d->Command1);
        QCOMPARE(f.Option4->toolTip(),
                 tip(QStringLiteral("2.58E-04"), QStringLiteral("実測値入力: 0.00876426 Gy")));
        QVERIFY(lf.warnings.isEmpty());
    }

    // Return in the entry only moves the focus to OK, and the value is stored when that button is
    // pressed. The second key is the keypad's Enter, so both key codes are covered.
    void enterMovesFocusOnly()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        QTest::mouseClick(d->Text1, Qt::LeftButton);
        QCOMPARE(FocusName(), QStringLiteral("Text1"));
        QTest::keyClicks(d->Text1, QStringLiteral("7"));
        QTest::keyClick(d->Text1, Qt::Key_Return);
        QCOMPARE(FocusName(), QStringLiteral("Command1"));
        QVERIFY(d->isVisible());
        QCOMPARE(f.Model().ExposureAt1m, 0.0);
        QCOMPARE(f.Model().ExposureSource, 1);

        // The second Enter presses OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.Model().ExposureAt1m, 7.0);
        QCOMPARE(f.Model().ExposureSource, 1);
    }

    // From OK, four Tabs lead round the dialog and back. The unit options are a single stop,
    // reached at the checked one.
    void tabOrder()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Form9* d = OpenDialog(f);
        QVERIFY(d);
        QCOMPARE(FocusName(), QStringLiteral("Command1"));
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            // The focus widget is asked for again in each pass, since the Tab before has moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << FocusName();
        }
        QCOMPARE(seen, (QStringList{"Command2", "Option1", "Text1", "Command1"}));

        Click(d->Option3);
        d->Command2->setFocus();
        QTest::keyClick(d->Command2, Qt::Key_Tab);
        // With Option3 checked, the same Tab from Command2 that reached Option1 before now reaches
        // Option3.
        QCOMPARE(FocusName(), QStringLiteral("Option3"));
        // The arrow keys move within the group and select.
        QTest::keyClick(d->Option3, Qt::Key_Up);
        QCOMPARE(FocusName(), QStringLiteral("Option2"));
        QVERIFY(d->Option2->isChecked());
        // A choice made by arrow key changes the unit label just as a click does.
        QCOMPARE(d->Label6->text(), QStringLiteral("R"));
    }
};

// Supplies a main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
