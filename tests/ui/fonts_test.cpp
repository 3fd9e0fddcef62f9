// The Japanese texts are drawn with glyphs of a Japanese font, whatever the locale: the
// test runs once in the default locale and once under LANG=zh_CN.UTF-8, where fontconfig
// alone would pick Chinese glyph shapes.

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "fonts.h"
#include "form2.h"
#include "form9.h"
#include "uitestsupport.h"

using namespace tavolin;
using namespace tavolin::test;

namespace {

// The families whose glyphs a text in `font` is drawn with, in lower case: a family
// reached through a substitution is named as the substitution list holds it.
QStringList GlyphFamilies(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName().toLower();
    families.removeDuplicates();
    return families;
}

// The first installed font of a list, in lower case.
QString FirstInstalled(const QStringList& families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families)
        if (installed.contains(family))
            return family.toLower();
    return QStringLiteral("(none of %1 installed)").arg(families.join(QStringLiteral(", ")));
}

// The text a label, a frame or a button shows.
QString ControlText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return QString();
}

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        PrepareApplication();
        const QByteArray locale = qgetenv("TAVOLIN_TEST_LOCALE");
        if (!locale.isEmpty())
            QCOMPARE(QLocale::system().name(), QString::fromLatin1(locale));
    }

    void japaneseGlyphs_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("expectedFrom");  // the first installed one is expected
        const QStringList meiryo{"Noto Sans CJK JP", "IPAPGothic"};
        const QStringList maru{"MotoyaLMaru", "Noto Sans CJK JP", "IPAPGothic"};
        QTest::newRow("Label11 M") << "Label11" << meiryo;
        QTest::newRow("Label23 M") << "Label23" << meiryo;
        QTest::newRow("Frame1 M") << "Frame1" << meiryo;
        QTest::newRow("Option5 M") << "Option5" << meiryo;
        QTest::newRow("Label1(2) H") << "Label1(2)" << maru;
        QTest::newRow("Option9 H") << "Option9" << maru;
        QTest::newRow("Frame2 H") << "Frame2" << maru;
        QTest::newRow("Form9 Label1 M") << "Form9/Label1" << meiryo;
        QTest::newRow("Form9 Option3 M") << "Form9/Option3" << meiryo;
    }

    void japaneseGlyphs()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, expectedFrom);
        LoadedForm lf;
        Form2& f = *lf.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Click(f.Option4);
        QWidget* root = &f;
        QString name = control;
        if (control.startsWith(QStringLiteral("Form9/"))) {
            root = f.MeasuredExposureDialog();
            name = control.mid(6);
        }
        QWidget* w = root->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(control));
        QString text = ControlText(w);
        // Only the Japanese characters: Latin letters may come from another font.
        text.remove(QRegularExpression(QStringLiteral("[\\x{0000}-\\x{00ff}]")));
        QVERIFY(!text.isEmpty());
        QCOMPARE(GlyphFamilies(w->font(), text), QStringList{FirstInstalled(expectedFrom)});
    }

    void substitutedFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expectedFrom");
        QTest::newRow("ＭＳ ゴシック kana") << MsGothicFamily() << "実測照射線量入力"
                                        << QStringList{"IPAGothic", "Noto Sans Mono CJK JP"};
        QTest::newRow("Times New Roman Latin") << TimesFamily() << "Photon energy"
                                               << QStringList{"Liberation Serif"};
        QTest::newRow("Times New Roman kanji") << TimesFamily() << "線量"
                                               << QStringList{"IPAMincho", "Noto Serif CJK JP"};
    }

    void substitutedFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QFETCH(QStringList, expectedFrom);
        QCOMPARE(GlyphFamilies(DesignFont(family, 12), text), QStringList{FirstInstalled(expectedFrom)});
    }

    // The fonts name installed families only, and end at the first with Japanese glyphs.
    void installedFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("メイリオ") << MeiryoFamily() << QStringList{"Noto Sans CJK JP"};
        QTest::newRow("HG丸ｺﾞｼｯｸM-PRO") << MaruGothicFamily() << QStringList{"MotoyaLMaru"};
        QTest::newRow("ＭＳ ゴシック") << MsGothicFamily() << QStringList{"IPAGothic"};
        QTest::newRow("Times New Roman") << TimesFamily()
                                         << QStringList{"Liberation Serif", "IPAMincho"};
        QTest::newRow("installed, no substitutes") << "Liberation Serif"
                                                   << QStringList{"Liberation Serif"};
        QTest::newRow("nothing installed") << "No Such Family" << QStringList{"No Such Family"};
    }

    void installedFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, expected);
        for (const QString& f : expected)
            QVERIFY2(f == family || QFontDatabase::hasFamily(f),
                     qPrintable(f + QStringLiteral(" is not installed (scripts/setup installs it)")));
        // Family names match without regard to case; Qt keeps substitutes in lower case.
        const auto lower = [](QStringList names) {
            for (QString& name : names)
                name = name.toLower();
            return names;
        };
        QCOMPARE(lower(InstalledFamilies(family)), lower(expected));
        QCOMPARE(lower(DesignFont(family, 12).families()), lower(expected));
    }

    // A control drawn in one face without fallback shows a box for a character that face
    // lacks, so each such face must hold every character of its control's text.
    void singleFaceControlsHaveEveryGlyph()
    {
        LoadedForm lf;
        Form2& f = *lf.form;
        QStringList checked;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            if (!(w->font().styleStrategy() & QFont::NoFontMerging))
                continue;
            const QString text = ControlText(w);
            const QFontMetrics metrics(w->font());
            for (const char32_t c : text.toUcs4())
                QVERIFY2(metrics.inFontUcs4(c),
                         qPrintable(QStringLiteral("%1: U+%2 of \"%3\" is not in %4")
                                        .arg(w->objectName())
                                        .arg(uint(c), 4, 16, QLatin1Char('0'))
                                        .arg(text, QFontInfo(w->font()).family())));
            checked << w->objectName();
        }
        // The rounded Gothic captions are single-face where their font has Japanese glyphs.
        if (QFontDatabase::writingSystems(InstalledFamilies(MaruGothicFamily()).constFirst())
                .contains(QFontDatabase::Japanese)) {
            for (const char* name : {"Frame2", "Label1(2)", "Option9"})
                QVERIFY2(checked.contains(QLatin1String(name)), name);
        }
    }

    void messageBoxesAndToolTips()
    {
        // They are drawn in the application's default font.
        QCOMPARE(GlyphFamilies(QApplication::font(), QStringLiteral("見つかりません やめます")),
                 QStringList{FirstInstalled({"Noto Sans CJK JP", "IPAPGothic"})});
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
