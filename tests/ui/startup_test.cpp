// Start-up with data files that are missing or too short: the message names the file,
// what is wrong and where the program looked, and the window is not shown.

#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "form2.h"
#include "pushbutton.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Copies the shipped data files into `dir`, keeping only the first `lines` lines of
// `shortened` (all of it when `lines` is negative).
bool CopyData(const QString& dir, const QString& shortened, int lines)
{
    // Both data files are written to the directory whatever is shortened, so a test that cuts one
    // still finds the other complete.
    for (const QString& name : {QStringLiteral("Mus2018.dat"), QStringLiteral("default-output.op")}) {
        QFile in(ShippedDataDir() + u'/' + name);
        QFile out(dir + u'/' + name);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        // A file that ends in a newline splits into one extra, empty last piece. Since each piece
        // but the last gets its newline back, "a\nb\n" becomes "a", "b" and "", and is written out
        // again byte for byte.
        const QList<QByteArray> all = in.readAll().split('\n');
        // With `lines` 0 the file is still created, but empty. A null `shortened` matches neither
        // name, so both files are copied whole.
        const qsizetype keep = (name == shortened && lines >= 0) ? lines : all.size();
        for (qsizetype i = 0; i < keep && i < all.size(); ++i)
            out.write(all[i] + (i + 1 < all.size() ? "\n" : ""));
    }
    return true;
}

// Qt's list of top-level widgets also holds windows that were built but never shown, such as the
// forms of these tests, so each one's visibility is asked.
bool AnyWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareApplication(); }

    // The files in `present` are copied and the names in `directories` are created as directories;
    // `named` is text that the message must contain.
    void missingFiles_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("directories");
        QTest::addColumn<QString>("named");
        QTest::newRow("none") << QStringList{} << QStringList{}
                              << QStringLiteral("Mus2018.dat と default-output.op が見つかりません");
        QTest::newRow("only Mus2018.dat") << QStringList{"Mus2018.dat"} << QStringList{}
                                          << QStringLiteral("データファイル default-output.op が見つかりません");
        QTest::newRow("only default-output.op") << QStringList{"default-output.op"} << QStringList{}
                                                << QStringLiteral("データファイル Mus2018.dat が見つかりません");
        // Here something with the right name does exist, so the message has to say that it is a
        // directory, not that it was not found.
        QTest::newRow("a directory for the output file")
            << QStringList{"Mus2018.dat"} << QStringList{"default-output.op"}
            << QStringLiteral("default-output.op はファイルではなくディレクトリです");
    }

    void missingFiles()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, directories);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name : present)
            QVERIFY(QFile::copy(ShippedDataDir() + u'/' + name, dir.filePath(name)));
        for (const QString& name : directories)
            QVERIFY(QDir(dir.path()).mkdir(name));

        // The list is declared before the form, so it outlives the form whose callback refers to
        // it. The callback has to be set before Load, which reports through it.
        QStringList messages;
        Form2 f;
        f.SetStartupErrorFunction([&](const QString& text) { messages << text; });
        QVERIFY(!f.Load({dir.path().toStdString()}));
        // One message is expected even in the row where both files are missing.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(named), qPrintable(messages[0]));
        // Only the missing files are named as missing.
        for (const QString& name : present)
            QVERIFY2(!messages[0].contains(name + QStringLiteral(" が")) &&
                         !messages[0].contains(name + QStringLiteral(" と")),
                     qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(dir.path()), qPrintable(messages[0]));
        QVERIFY(!AnyWindowVisible());
    }

    // Each file is looked up on its own: a lone output table in the first place is used, with
    // the attenuation file of a later place.
    void eachFileOnItsOwn()
    {
        // `own` receives only the altered output table and `shipped` receives both files, so the
        // attenuation data can come only from the second directory.
        QTemporaryDir own, shipped;
        QVERIFY(own.isValid() && shipped.isValid());
        QVERIFY(CopyData(shipped.path(), QString(), -1));
        QFile in(ShippedDataDir() + QStringLiteral("/default-output.op"));
        QFile out(own.filePath(QStringLiteral("default-output.op")));
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        // The same table with every output doubled: the header line and the voltages stay.
        QList<QByteArray> lines = in.readAll().split('\n');
        out.write(lines[0] + '\n');
        QList<double> fields;
        for (qsizetype i = 1; i < lines.size(); ++i)
            for (const QByteArray& field : lines[i].split(','))
                if (!field.trimmed().isEmpty())
                    fields << field.trimmed().toDouble();
        // 12 voltages and three groups of 12 outputs and 2 filtrations make 12 + 3 x 14 = 54
        // numbers.
        QCOMPARE(fields.size(), 54);
        // In the file's layout: the voltages on a line, then each type's outputs and filtrations.
        for (int k = 0; k < 54; ++k) {
            // The groups start at 12, 26 and 40, and the first 12 numbers of each are its outputs.
            // For example, 24 and 25 are the filtrations of the first group; they stay as they
            // are, and 25 ends the line.
            const bool output = (k >= 12 && k < 24) || (k >= 26 && k < 38) || (k >= 40 && k < 52);
            const bool lineEnd = k == 11 || k == 25 || k == 39 || k == 53;
            // 17 significant digits let a double be read back exactly, so the doubling is the only
            // change to the values.
            out.write(QByteArray::number(output ? 2 * fields[k] : fields[k], 'g', 17) + (lineEnd ? '\n' : ','));
        }
        // Closing flushes the buffered text. The QFile stays in scope during the loads below,
        // which could otherwise read an incomplete table.
        out.close();

        Form2 shippedForm, ownForm;
        QVERIFY(shippedForm.Load({shipped.path().toStdString()}));
        // The order of the directories matters: `shipped` holds an output table too, and with it
        // in front the doubled one would not be used.
        QVERIFY(ownForm.Load({own.path().toStdString(), shipped.path().toStdString()}));
        shippedForm.Command5->click();
        ownForm.Command5->click();
        const double a = shippedForm.Label20->text().toDouble();
        const double b = ownForm.Label20->text().toDouble();
        // The values are read back from label text, so the comparison leaves room for rounding: if
        // a were 100, b could lie between 198.9 and 201.1.
        QVERIFY2(std::abs(b - 2 * a) <= 0.011 * a, qPrintable(QStringLiteral("%1 vs 2 x %2").arg(b).arg(a)));
    }

    // `lines` is the number of leading lines that CopyData keeps of `file`; the other data file
    // stays complete.
    void shortFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("Mus2018.dat, 100 records") << "Mus2018.dat" << 100;
        // An empty file exists and can be opened, so this row differs from a missing file.
        QTest::newRow("Mus2018.dat, empty") << "Mus2018.dat" << 0;
        QTest::newRow("default-output.op, header only") << "default-output.op" << 1;
        // Three lines are the header, the voltages and the first type's numbers; the other two
        // types are absent.
        QTest::newRow("default-output.op, 3 lines") << "default-output.op" << 3;
    }

    void shortFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Because the other file is whole, the message can only be about the shortened one.
        QVERIFY(CopyData(dir.path(), file, lines));

        QStringList messages;
        Form2 f;
        f.SetStartupErrorFunction([&](const QString& text) { messages << text; });
        QVERIFY(!f.Load({dir.path().toStdString()}));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(file), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(dir.path()), qPrintable(messages[0]));
        QVERIFY(!AnyWindowVisible());
        // Nothing was loaded: the window keeps no defaults either.
        QCOMPARE(f.Text1->text(), QString());
    }

    // The counterpart of the failing cases: complete copies load without a message, and Text1 then
    // holds its default.
    void completeFilesLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(CopyData(dir.path(), QString(), -1));
        QStringList messages;
        Form2 f;
        f.SetStartupErrorFunction([&](const QString& text) { messages << text; });
        // The first directory does not exist, as nothing creates it inside the fresh temporary
        // one. Load has to go on to the second without reporting an error.
        QVERIFY(f.Load({QDir(dir.path()).filePath(QStringLiteral("nowhere")).toStdString(),
                        dir.path().toStdString()}));
        QVERIFY(messages.isEmpty());
        QCOMPARE(f.Text1->text(), QStringLiteral("100"));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
