#include "fonts.h"

#include <QApplication>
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

void UseJapaneseApplicationFont()
{
    QFont font = QApplication::font();
    font.setFamilies({MeiryoFamily()});
    QApplication::setFont(font);
}

QFont DesignFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

}  // namespace tavolin
