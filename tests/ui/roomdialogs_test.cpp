#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "calculation.h"
#include "calibration.h"
#include "examtabledialog.h"
#include "form2.h"
#include "qacomparisondialog.h"
#include "roomdialogs.h"
#include "spectrumchart.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Cell(QTableWidget* t, int row, std::string_view key)
{
    const auto columns = ExamTableModel::Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].key == key)
            return t->item(row, static_cast<int>(c)) ? t->item(row, static_cast<int>(c))->text() : QString();
    return QStringLiteral("(no column)");
}

// The 1 m air kerma (mGy) of an exam's settings, as the main window's OK computes it.
double AirKermaAt1mMGy(Form2& f, const char* kV, const char* mAs)
{
    OkInputs in;
    in.texts[Index(TextBox::Text1)] = kV;
    in.texts[Index(TextBox::Text6)] = mAs;
    in.texts[Index(TextBox::Text3)] = "1";
    return ComputeOk(in, f.Model().Tables).quantities.airKerma * 1000;
}

void Near(double shown, double expected, double relative, const char* what)
{
    QVERIFY2(std::abs(shown - expected) <= relative * std::abs(expected),
             qPrintable(QStringLiteral("%1: %2 vs %3").arg(QString::fromLatin1(what)).arg(shown, 0, 'g', 10).arg(
                 expected, 0, 'g', 10)));
}

// Every button of a dialog has its caption from the table (a name missing from it gives none).
void CaptionsSet(QDialog* d)
{
    QVERIFY(!d->windowTitle().isEmpty());
    for (const QPushButton* b : d->findChildren<QPushButton*>())
        QVERIFY2(!b->text().isEmpty() && b->text() != QStringLiteral("…"), qPrintable(b->objectName()));
}

// A saved CSV's records as fields, without quotes (the fixture's fields hold none); the file
// starts with a UTF-8 byte-order mark, for spreadsheets.
QList<QStringList> CsvRows(const QByteArray& bytes)
{
    QList<QStringList> rows;
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return rows;
    for (const QString& line : QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(u',');
    return rows;
}

}  // namespace

// The chart menu's exam table and QA comparison, on small files written by the test.
class RoomDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void examTableFromTheChartMenu()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Two exams by hand below; the third has no distance.
        const QString exams = Write(dir, QStringLiteral("exams.csv"),
                                    "name,kv,mas,inherent,al,rectifier,fsd,fdd,thickness,field_w,field_h,hvl1\n"
                                    "abdomen,80,20,2.5,1,1,,100,20,16,25,3.01\n"
                                    "chest,100,2,2.5,1,1,150,,,20,20,3.97\n"
                                    "nothing,80,20,2.5,1,1,,,,20,20,\n");
        const QString drl = Write(dir, QStringLiteral("drl.csv"), "name,mGy\nabdomen,1.5\nchest,0.1\n");
        const QString broken = Write(dir, QStringLiteral("broken.csv"), "name,kv\n\"abdomen,80\n");

        // Enabled before any OK: it does not work on the chart's spectrum.
        QVERIFY(f.Room().ExamTableAction->isEnabled());
        QVERIFY(f.Picture3->actions().contains(f.Room().ExamTableAction));
        QVERIFY(f.Picture3->actions().contains(f.Room().QaAction));
        f.Room().ExamTableAction->trigger();
        ExamTableDialog* d = f.Room().ExamDialog();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        CaptionsSet(d);
        QVERIFY(!d->SaveCsvButton->isEnabled());
        QStringList warnings;
        QString picked;
        d->OpenFileName = [&](const QString&, const QString&) { return picked; };
        d->Warning = [&](const QString& text) { warnings << text; };
        d->Today = [] { return QStringLiteral("2026-12-25"); };
        picked = exams;
        Click(d->OpenExamsButton);
        picked = drl;
        Click(d->OpenDrlButton);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        QTableWidget* t = d->Table;
        QCOMPARE(t->rowCount(), 3);

        // abdomen: focus-skin 100 - 20 = 80 cm, (100/80)^2 = 1.5625, the field 16 x 25 the
        // square of 20 cm, B(80 kV, 3.01 mm Al, 20 cm) = 1.381683 (the fit's check value).
        // chest: (100/150)^2, B(100 kV, 3.97 mm Al, 20 cm) = 1.432093.
        const double esakAbdomen = AirKermaAt1mMGy(f, "80", "20") * 1.5625 * 1.381683;
        const double esakChest = AirKermaAt1mMGy(f, "100", "2") * (100.0 / 150) * (100.0 / 150) * 1.432093;
        QCOMPARE(Cell(t, 0, "fsd_used"), QStringLiteral("80.0"));
        QCOMPARE(Cell(t, 0, "field_side_cm"), QStringLiteral("20.0"));
        QCOMPARE(Cell(t, 0, "backscatter"), QStringLiteral("1.382"));
        QCOMPARE(Cell(t, 1, "backscatter"), QStringLiteral("1.432"));
        QCOMPARE(Cell(t, 0, "hvl1_used_mm_al"), QStringLiteral("3.01（実測）"));
        Near(Cell(t, 0, "esak_mgy").toDouble(), esakAbdomen, 5e-4, "abdomen ESAK shown");
        Near(Cell(t, 1, "esak_mgy").toDouble(), esakChest, 5e-4, "chest ESAK shown");
        // Against the DRL: 1.8897 / 1.5 above, 0.08999 / 0.1 below.
        QCOMPARE(Cell(t, 0, "drl_ratio"), QStringLiteral("1.26 超過"));
        QCOMPARE(Cell(t, 1, "drl_ratio"), QStringLiteral("0.90"));
        QCOMPARE(t->item(0, 0)->background().color(), QColor(0xfd, 0xe2, 0xe2));
        QVERIFY(t->item(1, 0)->background().style() == Qt::NoBrush);
        // The refused row: no figures, the reason in its note and under the table.
        QCOMPARE(Cell(t, 2, "esak_mgy"), QString());
        QCOMPARE(Cell(t, 2, "note"),
                 QStringLiteral("計算できません: 焦点－皮膚間距離か、焦点－受像面間距離と患者の厚さを入力してください。"));
        QVERIFY2(d->SummaryText->text().contains(QStringLiteral("4 行目 (nothing)")), qPrintable(d->SummaryText->text()));

        // The CSV as saved: the full-precision figures and the flag.
        QString saveTo = dir.filePath(QStringLiteral("out.csv"));
        QString suggested;
        d->SaveFileName = [&](const QString&, const QString& name, const QString&) {
            suggested = name;
            return saveTo;
        };
        Click(d->SaveCsvButton);
        QCOMPARE(suggested, QStringLiteral("exams-入射表面線量.csv"));
        const QList<QStringList> rows = CsvRows(Read(saveTo));
        QCOMPARE(rows.size(), 4);
        const auto at = [&](int row, const char* key) { return rows[row].value(rows[0].indexOf(QString::fromLatin1(key))); };
        Near(at(1, "esak_mgy").toDouble(), esakAbdomen, 1e-6, "abdomen ESAK saved");
        Near(at(2, "esak_mgy").toDouble(), esakChest, 1e-6, "chest ESAK saved");
        QCOMPARE(at(1, "above_drl"), QStringLiteral("1"));
        QCOMPARE(at(2, "above_drl"), QStringLiteral("0"));
        QCOMPARE(at(3, "esak_mgy"), QString());
        QVERIFY(!at(3, "error").isEmpty());

        // The report as HTML names the files and the date; as PDF it holds the same table.
        saveTo = dir.filePath(QStringLiteral("report.html"));
        Click(d->SaveReportHtmlButton);
        const QString html = QString::fromUtf8(Read(saveTo));
        for (const QString& s : {QStringLiteral("2026-12-25"), QStringLiteral("abdomen"), QStringLiteral("Mus2018.dat"),
                                 QStringLiteral("default-output.op"), QDir::toNativeSeparators(drl),
                                 QDir::toNativeSeparators(exams), QStringLiteral("同梱の平均的出力データ")})
            QVERIFY2(html.contains(s), qPrintable(s));
        saveTo = dir.filePath(QStringLiteral("report.pdf"));
        Click(d->SaveReportButton);
        QVERIFY(Read(saveTo).startsWith("%PDF-"));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), saveTo, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(20000) && text.exitCode() == 0, "pdftotext (poppler-utils) did not run");
        // The CJK face maps some ideographs to their compatibility forms on the way out.
        const QString pdf = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        for (const QString& s : {QStringLiteral("入射表面線量 検査一覧"), QStringLiteral("2026-12-25"),
                                 QStringLiteral("abdomen"), QStringLiteral("1.26 超過"), QStringLiteral("1.382")})
            QVERIFY2(pdf.contains(s), qPrintable(s + QStringLiteral(" not in the PDF:\n") + pdf));

        // A file that is not CSV: one warning naming it, the table kept.
        picked = broken;
        Click(d->OpenExamsButton);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(QDir::toNativeSeparators(broken) + QStringLiteral(": ")), qPrintable(warnings[0]));
        QCOMPARE(t->rowCount(), 3);
        // A save where there is no folder: the warning names the file.
        saveTo = dir.filePath(QStringLiteral("no-such-folder/out.csv"));
        Click(d->SaveCsvButton);
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[1].contains(QStringLiteral("out.csv")) && warnings[1].contains(QStringLiteral("保存できませんでした")),
                 qPrintable(warnings[1]));
        // Without the DRL list the ratios and the flag go.
        Click(d->ClearDrlButton);
        QCOMPARE(Cell(t, 0, "drl_ratio"), QString());
        QVERIFY(t->item(0, 0)->background().style() == Qt::NoBrush);
        d->close();
    }

    void qaComparisonFromTheChartMenu()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Click(f.Option8);  // three-phase 12-pulse: the dialog starts with it
        f.Room().QaAction->trigger();
        QaComparisonDialog* d = f.Room().QaDialog();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        CaptionsSet(d);
        QCOMPARE(d->CompareButton->text(), QStringLiteral("比較"));
        QCOMPARE(d->Rectifier->currentData().toInt(), 2);
        d->Rectifier->setCurrentIndex(d->Rectifier->findData(1));
        QStringList warnings;
        d->Warning = [&](const QString& text) { warnings << text; };
        const auto entry = [d](std::string_view key) {
            for (std::size_t k = 0; k < kQaEntryFields.size(); ++k)
                if (kQaEntryFields[k].key == key)
                    return d->Entries[k];
            return static_cast<QLineEdit*>(nullptr);
        };

        // 5 % above the model's HVL1 is -4.76 %; the typical table's 80 kV output (1.7411e-06
        // C/kg per mAs at 1 m, 33.97 Gy per C/kg) plus 10 %, at 50 cm four times that, is 1.1.
        const double model = *ModelHvl1(80, {1, 12}, 2.5, 0, f.Model().Tables);
        entry("hvl")->setText(QStringLiteral("80:") + QString::number(model * 1.05, 'g', 17));
        entry("output")->setText(QStringLiteral("80:260.2387348"));
        entry("distance")->setText(QStringLiteral("50"));
        Click(d->CompareButton);
        QTableWidget* t = d->ComparisonTable;
        QVERIFY2(d->MessageText->text().isEmpty(), qPrintable(d->MessageText->text()));
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("-4.76"));
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("1.7411e-06"));
        QCOMPARE(t->item(1, 5)->text(), QStringLiteral("1.1000"));
        const QString saveTo = dir.filePath(QStringLiteral("qa.csv"));
        d->SaveFileName = [&](const QString&, const QString&, const QString&) { return saveTo; };
        Click(d->SaveCsvButton);
        const QList<QStringList> rows = CsvRows(Read(saveTo));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].join(u','), QStringLiteral("quantity,kv,measured,reference,delta_percent,ratio"));
        QCOMPARE(rows[2].value(5), QStringLiteral("1.1000"));

        // A list that does not read: the reason, no table, nothing to save.
        entry("hvl")->setText(QStringLiteral("80-3"));
        Click(d->CompareButton);
        QVERIFY2(d->MessageText->text().startsWith(QStringLiteral("第1半価層の実測: \"80-3\"")),
                 qPrintable(d->MessageText->text()));
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(!d->SaveCsvButton->isEnabled());

        // The measurements from a CSV, and the filtration fitted to an HVL1 made with 3.3 mm Al.
        const double made = *ModelHvl1(80, {1, 12}, 3.3, 0, f.Model().Tables);
        const QString csv = Write(dir, QStringLiteral("qa-sheet.csv"),
                                  "kv,hvl1_mm_al,air_kerma_ugy_per_mas\n80," + QByteArray::number(made, 'g', 17) +
                                      ",260.2387348\n");
        d->OpenFileName = [&](const QString&, const QString&) { return csv; };
        Click(d->OpenCsvButton);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        QCOMPARE(entry("output")->text(), QStringLiteral("80:260.2387348"));
        QCOMPARE(t->rowCount(), 2);
        Click(d->FitButton);
        QVERIFY2(d->FitSummary->text().contains(QStringLiteral("3.30 mmAl")), qPrintable(d->FitSummary->text()));
        QCOMPARE(d->FitTable->rowCount(), 1);
        const QString fitCsv = dir.filePath(QStringLiteral("fit.csv"));
        d->SaveFileName = [&](const QString&, const QString&, const QString&) { return fitCsv; };
        Click(d->SaveFitCsvButton);
        const QList<QStringList> fitRows = CsvRows(Read(fitCsv));
        QCOMPARE(fitRows.value(0), (QStringList{QStringLiteral("total_al_mm"), QStringLiteral("3.3")}));

        // The room's output table, written where the user says, loads as an output table.
        entry("room")->setText(QStringLiteral("Room 3"));
        const QString op = dir.filePath(QStringLiteral("default-output.op"));
        d->SaveFileName = [&](const QString&, const QString&, const QString&) { return op; };
        Click(d->WriteOutputButton);
        const QByteArray written = Read(op);
        QVERIFY2(written.startsWith("Room output table of Room 3, measured "), written.left(80).constData());
        OutputTables loaded;
        QVERIFY(!ParseOutputFile(written.toStdString(), "default-output.op", loaded));
        d->close();
    }
};

QTEST_MAIN(RoomDialogsTest)
#include "roomdialogs_test.moc"
