#include "appearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "appicon.h"
#include "fonts.h"

namespace tavolin {

void SetUpAppearance()
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
    InstallFontSubstitutions();
    UseJapaneseApplicationFont();
    QApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace tavolin
