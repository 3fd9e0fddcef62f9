#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace tavolin {

QString MeiryoFamily() { return QStringLiteral("メイリオ"); }
QString MaruGothicFamily() { return QStringLiteral("HG丸ｺﾞｼｯｸM-PRO"); }
QString MsGothicFamily() { return QStringLiteral("ＭＳ ゴシック"); }
QString TimesFamily() { return QStringLiteral("Times New Roman"); }

void InstallFontSubstitutions()
{
    // Debian packages: fonts-noto-cjk (Noto * CJK JP), fonts-ipafont-gothic (IPAGothic,
    // IPAPGothic), fonts-ipafont-mincho (IPAMincho), fonts-motoya-l-maruberi (MotoyaLMaru),
    // fonts-liberation2 (Liberation Serif, metric-compatible with Times New Roman).
    QFont::insertSubstitutions(MeiryoFamily(),
                               {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(MaruGothicFamily(),
                               {QStringLiteral("MotoyaLMaru"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(MsGothicFamily(),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(TimesFamily(),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("IPAMincho"),
                                QStringLiteral("Noto Serif CJK JP")});
}

QStringList InstalledFamilies(const QString& family)
{
    // Resolved once per family: the fonts installed do not change while the program runs.
    static QHash<QString, QStringList> resolved;
    if (const auto known = resolved.constFind(family); known != resolved.constEnd())
        return *known;

    // The installed families are looked up in Qt's list rather than with hasFamily, which
    // runs fontconfig's substitution rules (a fraction of a millisecond) for every name.
    static const QStringList installed = QFontDatabase::families();
    QStringList families;
    QStringList candidates{family};
    candidates += QFont::substitutes(family);
    for (const QString& candidate : candidates) {
        if (!installed.contains(candidate, Qt::CaseInsensitive))
            continue;
        families << candidate;
        if (QFontDatabase::writingSystems(candidate).contains(QFontDatabase::Japanese))
            break;
    }
    if (families.isEmpty())
        families << family;
    resolved.insert(family, families);
    return families;
}

void UseJapaneseApplicationFont()
{
    QFont font = QApplication::font();
    font.setFamilies(InstalledFamilies(MeiryoFamily()));
    QApplication::setFont(font);
}

QFont DesignFont(const QString& family, double points)
{
    QFont font;
    font.setFamilies(InstalledFamilies(family));
    font.setPointSizeF(points);
    font.setStyleStrategy(QFont::PreferNoShaping);
    // The substitutes of the rounded Gothic, the monospaced Gothic and the serif are
    // TrueType faces. Under fontconfig's usual slight hinting FreeType draws those with its
    // auto-hinter, which measures each face's outlines on first use (1 to 2 ms of the first
    // paint a face) and lets Qt place glyphs at quarter pixels, rendering each glyph once
    // per position. Full hinting draws them with their own instructions (Liberation Serif
    // carries a complete set; MotoyaLMaru has none, so its outlines are drawn as designed)
    // at whole-pixel advances. Meiryo's substitute, Noto Sans CJK, has PostScript outlines,
    // which FreeType hints natively at the desktop's setting.
    if (family != MeiryoFamily())
        font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont SingleFaceDesignFont(const QString& family, double points)
{
    QFont font = DesignFont(family, points);
    const QString first = InstalledFamilies(family).constFirst();
    if (QFontDatabase::writingSystems(first).contains(QFontDatabase::Japanese))
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

}  // namespace tavolin
