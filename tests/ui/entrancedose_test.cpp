/*
 * Opens the entrance dose dialog from the main window's action and compares its figures with a
 * calculation by hand. The dialog works from the main window's last OK, so the action is enabled
 * by an OK and disabled again by a reset. Labels and entries are found by key through the shared
 * field tables, whose order the dialog's arrays follow.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "calculation.h"
#include "entrancedosedialog.h"
#include "form2.h"
#include "pushbutton.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Values holds labels for the EntranceDose rows only, so k advances on those rows alone: with two
// rows of other kinds ahead, the first dose row still has k = 0. An unknown key gives null.
QLabel* Value(EntranceDoseDialog& d, std::string_view key)
{
    std::size_t k = 0;
    for (const FigureField& f : kFigures) {
        if (f.kind != FigureKind::EntranceDose)
            continue;
        if (f.key == key)
            return d.Values[k];
        ++k;
    }
    return nullptr;
}

// The dialog's entries come after the main window's boxes in kInputFields, hence the offset of
// kTextBoxCount.
QLineEdit* Entry(EntranceDoseDialog& d, std::string_view key)
{
    for (std::size_t k = 0; k < d.Entries.size(); ++k)
        if (kInputFields[kTextBoxCount + k].key == key)
            return d.Entries[k];
    return nullptr;
}

}  // namespace

// The chart menu's entrance dose: of the OK in force, by hand from its 1 m air kerma.
class EntranceDoseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresOfTheOkInForce()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.Text1->setText(QStringLiteral("80"));
        Click(f.Command5);
        QVERIFY(f.EntranceDoseAction->isEnabled());
        f.EntranceDoseAction->trigger();
        EntranceDoseDialog* d = f.DoseDialog();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->ComputeButton->text(), QStringLiteral("計算"));
        Entry(*d, "fsd")->setText(QStringLiteral("80"));
        Entry(*d, "hvl1")->setText(QStringLiteral("3.01"));
        Click(d->ComputeButton);

        // 1 m air kerma of the same OK, (100/80)^2, B(80 kV, 3.01 mm Al, 20 cm) = 1.381683.
        OkInputs in;
        // Only the tube voltage is set, so the remaining defaults of OkInputs must equal the
        // form's start texts.
        in.texts[Index(TextBox::Text1)] = "80";
        const double k1m = ComputeOk(in, f.Model().Tables).quantities.airKerma * 1000;
        const double esak = k1m * 1.5625 * 1.381683;
        const double shown = Value(*d, "esak_mgy")->text().toDouble();
        // The margin of 5e-4 leaves room for a label rounded to four significant digits.
        QVERIFY2(std::abs(shown - esak) <= 5e-4 * esak, qPrintable(QString::number(shown) + " vs " + QString::number(esak)));
        QCOMPARE(Value(*d, "backscatter")->text(), QStringLiteral("1.382"));
        QVERIFY(Value(*d, "hvl1_used_mm_al")->text().contains(QStringLiteral("実測")));
        QVERIFY(d->WarningsText->text().isEmpty());

        // No distance: the figures blank and the reason shown.
        Entry(*d, "fsd")->clear();
        Click(d->ComputeButton);
        QCOMPARE(Value(*d, "esak_mgy")->text(), QStringLiteral("—"));
        QVERIFY(!d->WarningsText->text().isEmpty());
        d->close();
    }

    void disabledAfterReset()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(!f.EntranceDoseAction->isEnabled());
        Click(f.Command5);
        QVERIFY(f.EntranceDoseAction->isEnabled());
        Click(f.Command3);
        QVERIFY(!f.EntranceDoseAction->isEnabled());
    }
};

QTEST_MAIN(EntranceDoseTest)
#include "entrancedose_test.moc"
