// What leaves the window: the results copied for a spreadsheet, the saved spectrum CSV with
// the record of its OK, the beam-quality dialog's conditions and files, and the tool tips that
// say what is in use.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "beamqualitydialog.h"
#include "form2.h"
#include "form9.h"
#include "pushbutton.h"
#include "spectrumchart.h"
#include "spectrumcsv.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

class ResultsOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareApplication(); }

    // Ctrl+C and the result boxes' menu: the text selected in a result box, else the five
    // results; in a text box Ctrl+C is the box's own; nothing to copy is said.
    void copyTakesTheResultBoxSelectionElseTheResults()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QString older = QStringLiteral("older results");
        const QString nothing = QStringLiteral("コピーする計算結果がありません。先に OK で計算してください。");
        QApplication::clipboard()->setText(older);
        // Nothing to copy before the first OK: said, and the clipboard keeps what it held.
        f.Picture3->setFocus();
        QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), older);
        QCOMPARE(lf.warnings, QStringList{nothing});

        Click(f.Command5);
        const QString table = QStringLiteral(
            "照射線量 [C/kg]\t空気カーマ [Gy]\t水吸収線量 [Gy]\tフルエンス [cm^-2]\tエネルギーフルエンス [J/cm^2]\n") +
            QStringList{f.Label20->text(), f.Label19->text(), f.Label21->text(), f.Label17->text(),
                        f.Label18->text()}.join(u'\t') + u'\n';
        // The shipped table at the defaults: 2.689e-6 C/kg per mAs, no filter correction.
        QVERIFY(table.contains(QStringLiteral("\n2.69E-06\t9.13E-05\t")));
        QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), table);

        // Part of a result selected with the keyboard after a click into the box: Ctrl+C copies
        // that part. The boxes look as before: no Tab stop, the same frame and text.
        QCOMPARE(f.Label19->text(), QStringLiteral("9.13E-05"));
        QVERIFY(f.Label19->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(f.Label19->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QCOMPARE(f.Label19->focusPolicy(), Qt::ClickFocus);
        QTest::mouseClick(f.Label19, Qt::LeftButton, Qt::NoModifier, f.Label19->rect().center());
        QCOMPARE(QApplication::focusWidget(), f.Label19);
        QTest::keyClick(f.Label19, Qt::Key_Home);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(f.Label19, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(f.Label19->selectedText(), QStringLiteral("9.13"));
        QTest::keyClick(f.Label19, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9.13"));

        // The result box's menu: its selection; with the cursor in a text box that has a
        // selection of its own (which a click into a result box would end), the results, never
        // the text box's selection.
        const auto chooseCopy = [&](QLabel* box) {
            bool chosen = false;
            QObject guard;
            QTimer::singleShot(0, &guard, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu || !menu->actions().contains(f.CopyResultsAction))
                    return;
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(f.CopyResultsAction).center());
            });
            const QPoint at = box->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
            QApplication::sendEvent(box, &event);
            return chosen;
        };
        QApplication::clipboard()->setText(older);
        QVERIFY(chooseCopy(f.Label19));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9.13"));
        // The offscreen platform activates a menu's own window and leaves none active after it.
        f.activateWindow();
        QVERIFY(WaitForActiveDialog(&f));
        f.Text6->setFocus();
        f.Text6->selectAll();
        QVERIFY(f.Text6->hasSelectedText());
        QVERIFY(chooseCopy(f.Label17));
        QCOMPARE(QApplication::clipboard()->text(), table);

        // Ctrl+C in a text box copies its own selection.
        f.Text6->setFocus();
        f.Text6->selectAll();
        QTest::keyClick(f.Text6, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1"));
        QCOMPARE(lf.warnings, QStringList{nothing});
    }

    void savedCsvRecordsTheOkThatProducedIt()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("s.csv"));
        f.SetFileNameFunction([&](const QString&, const QString&, const QString&) { return path; });

        f.Text1->setText(QStringLiteral("200"));
        f.Text4->setText(QStringLiteral("0.1"));
        Click(f.Option9);
        Click(f.Command5);
        // Typed after the OK: the record is of the OK, not of the boxes at saving time.
        f.Text1->setText(QStringLiteral("60"));
        f.SaveCsvAction->trigger();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype table = text.indexOf(QStringLiteral("energy_keV,relative_fluence\n"));
        QVERIFY(table > 0);
        for (const QString& line : text.left(table).split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QStringLiteral("# ")), qPrintable(line));
        const QString head = text.left(table);
        for (const QString& part : {QStringLiteral("# kv (Ｘ線管電圧) = 150 kV\n"), QStringLiteral("# cu (銅付加フィルタ) = 0.1 mm\n"),
                                    QStringLiteral("# rectifier (整流方式) = 3 単相全波\n"),
                                    QStringLiteral("= 2 平均的出力データを利用\n"),
                                    QStringLiteral("(%1)\n").arg(f.Label20->text())})
            QVERIFY2(head.contains(part), qPrintable(part + u'\n' + head));
        QCOMPARE(text.mid(table), QString::fromStdString(SpectrumCsv(f.Model().Spectrum)));
    }

    // An OK on the output table replaces the measured value: a later OK on the measured source
    // uses the table's value, and its record names the table, with no dialog entry.
    void recordNamesOnlyTheEntryInForce()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.csv"));
        f.SetFileNameFunction([&](const QString&, const QString&, const QString&) { return path; });
        const auto savedHead = [&] {
            f.SaveCsvAction->trigger();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QString();
            const QString text = QString::fromUtf8(file.readAll());
            return text.left(text.indexOf(QStringLiteral("energy_keV")));
        };

        Click(f.Option4);
        Form9* d = f.MeasuredExposureDialog();
        QVERIFY(d && WaitForActiveDialog(d));
        Click(d->Option2);
        QTest::keyClicks(d->Text1, QStringLiteral("2"));
        Click(d->Command1);
        Click(f.Command5);
        QVERIFY2(savedHead().contains(QStringLiteral("= 1 実測値を直接入力 (2 R)\n")), qPrintable(savedHead()));

        Click(f.Option5);
        Click(f.Command5);
        Click(f.Option4);
        QVERIFY(d->isVisible());
        Click(f.Command5);
        const QString head = savedHead();
        QVERIFY2(head.contains(QStringLiteral("= 2 平均的出力データを利用\n")), qPrintable(head));
        QVERIFY2(head.contains(QStringLiteral("# exposure_at_1m = 2.689e-06 C/kg\n")), qPrintable(head));
    }

    void beamQualityNamesItsInputsAndDataFiles()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        f.Text1->setText(QStringLiteral("80"));
        Click(f.Command5);
        f.Text1->setText(QStringLiteral("120"));
        f.BeamQualityAction->trigger();
        const BeamQualityDialog* d = f.QualityDialog();
        QVERIFY(d);
        QVERIFY2(d->ConditionsText->text().contains(QStringLiteral("Ｘ線管電圧 80 kV")), qPrintable(d->ConditionsText->text()));
        QVERIFY(d->ConditionsText->text().contains(QStringLiteral("整流方式 定電圧")));
        QVERIFY(d->DataFilesText->text().contains(ShippedDataDir() + QStringLiteral("/Mus2018.dat")));
        QVERIFY(d->DataFilesText->text().contains(ShippedDataDir() + QStringLiteral("/default-output.op")));
    }

    void toolTipsSayWhatIsInUse()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QVERIFY(f.Picture3->toolTip().contains(QStringLiteral("右クリック")));
        QVERIFY2(f.Option5->toolTip().contains(ShippedDataDir() + QStringLiteral("/default-output.op")),
                 qPrintable(f.Option5->toolTip()));
        QVERIFY(f.Option5->toolTip().contains(QStringLiteral("同梱の一般的な出力表")));

        // The shipped table saved again with Windows line ends is still the shipped one; one's
        // own table, alone in the first place searched, is named as one's own.
        QFile shipped(ShippedDataDir() + QStringLiteral("/default-output.op"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray text = shipped.readAll();
        for (const auto& [content, own] : {std::pair{QByteArray(text).replace("\n", "\r\n") + "\r\n", false},
                                           std::pair{QByteArray(text).replace("5.5750e-06", "5.5751e-06"), true}}) {
            QTemporaryDir dir;
            QFile edited(dir.filePath(QStringLiteral("default-output.op")));
            QVERIFY(edited.open(QIODevice::WriteOnly));
            edited.write(content);
            edited.close();
            Form2 g;
            QVERIFY(g.Load({dir.path().toStdString(), ShippedDataDir().toStdString()}));
            QVERIFY2(g.Option5->toolTip().contains(own ? QStringLiteral("ご自身の出力表") : QStringLiteral("同梱の一般的な出力表")),
                     qPrintable(g.Option5->toolTip()));
        }
    }
};

QTEST_MAIN(ResultsOutTest)
#include "resultsout_test.moc"
