// Start-up with data files that are missing or too short: the message names the file,
// what is wrong and where the program looked, and the window is not shown.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "form2.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// Copies the shipped data files into `dir`, keeping only the first `lines` lines of
// `shortened` (all of it when `lines` is negative).
bool CopyData(const QString& dir, const QString& shortened, int lines)
{
    for (const QString& name : {QStringLiteral("Mus2018.dat"), QStringLiteral("default-output.op")}) {
        QFile in(ShippedDataDir() + u'/' + name);
        QFile out(dir + u'/' + name);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        const QList<QByteArray> all = in.readAll().split('\n');
        const qsizetype keep = (name == shortened && lines >= 0) ? lines : all.size();
        for (qsizetype i = 0; i < keep && i < all.size(); ++i)
            out.write(all[i] + (i + 1 < all.size() ? "\n" : ""));
    }
    return true;
}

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

    void missingFiles_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("only Mus2018.dat") << QStringList{"Mus2018.dat"};
        QTest::newRow("only default-output.op") << QStringList{"default-output.op"};
    }

    void missingFiles()
    {
        QFETCH(QStringList, present);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& name : present)
            QVERIFY(QFile::copy(ShippedDataDir() + u'/' + name, dir.filePath(name)));

        QStringList messages;
        Form2 f;
        f.SetStartupErrorFunction([&](const QString& text) { messages << text; });
        QVERIFY(!f.Load({dir.path().toStdString()}));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("Mus2018.dat")), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(QStringLiteral("default-output.op")), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(dir.path()), qPrintable(messages[0]));
        QVERIFY(!AnyWindowVisible());
    }

    void shortFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        QTest::newRow("Mus2018.dat, 100 records") << "Mus2018.dat" << 100;
        QTest::newRow("Mus2018.dat, empty") << "Mus2018.dat" << 0;
        QTest::newRow("default-output.op, header only") << "default-output.op" << 1;
        QTest::newRow("default-output.op, 3 lines") << "default-output.op" << 3;
    }

    void shortFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, lines);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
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

    void completeFilesLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(CopyData(dir.path(), QString(), -1));
        QStringList messages;
        Form2 f;
        f.SetStartupErrorFunction([&](const QString& text) { messages << text; });
        QVERIFY(f.Load({QDir(dir.path()).filePath(QStringLiteral("nowhere")).toStdString(),
                        dir.path().toStdString()}));
        QVERIFY(messages.isEmpty());
        QCOMPARE(f.Text1->text(), QStringLiteral("100"));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
