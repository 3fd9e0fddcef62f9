#include <QApplication>
#include <QStyle>
#include <QTest>

#include "appearance.h"
#include "fonts.h"

using tavolin::Appearance;

// Appearance starts its font helper before the application object; these run without one
// until the second test builds it.
class AppearanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The helper waits for an application object; an Appearance that ends first lets it go
    // (otherwise this test never ends).
    void endingWithoutAnApplicationReleasesTheFontHelper() { Appearance appearance; }

    void applicationBuiltAfterTheAppearanceGetsTheDesignLook()
    {
        Appearance appearance;
        int argc = 1;
        char name[] = "appearance_test";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        appearance.SetUp();
        appearance.SetIcon();
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
        QCOMPARE(QApplication::font().families(),
                 tavolin::InstalledFamilies(tavolin::MeiryoFamily()));
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

QTEST_APPLESS_MAIN(AppearanceTest)
#include "appearance_test.moc"
