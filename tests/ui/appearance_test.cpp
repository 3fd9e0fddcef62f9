/*
 * Applies SetUpAppearance to the test application and compares the resulting style, font families
 * and window icon sizes with the expected look.
 */
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTest>

#include "appearance.h"
#include "fonts.h"

class AppearanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setUpGivesTheApplicationTheDesignLook()
    {
        tavolin::SetUpAppearance();
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
        QCOMPARE(QApplication::font().families(),
                 tavolin::InstalledFamilies(tavolin::MeiryoFamily()));
        // The window system asks for small icons only; the large images stay undecoded.
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        // The whole list is compared, so an extra size fails as much as a missing one.
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    }
};

QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
