/*
 * Applies style, palette, fonts and window icon application-wide.
 */
#include "appearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "appicon.h"
#include "fonts.h"

namespace tavolin {

void SetUpAppearance()
{
    InstallFontSubstitutions();
    // create() returns null for an unavailable style; setStyle() takes ownership of the object.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(classic);
        QApplication::setPalette(classic->standardPalette());
    }
    UseJapaneseApplicationFont();
    QApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace tavolin
