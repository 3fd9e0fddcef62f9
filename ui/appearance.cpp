#include "appearance.h"

#include <thread>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "appicon.h"
#include "fonts.h"

namespace tavolin {

void SetUpAppearance()
{
    InstallFontSubstitutions();
    // Qt builds its font database from fontconfig's font list on the first look-up, some
    // milliseconds of start-up: a second thread builds it, and finds the design families in
    // it, while this one sets up the style and decodes the icon.
    std::thread fonts([] {
        for (const QString& family :
             {MeiryoFamily(), MaruGothicFamily(), MsGothicFamily(), TimesFamily()})
            InstalledFamilies(family);
    });
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
    QApplication::setWindowIcon(ApplicationIcon());
    fonts.join();
    UseJapaneseApplicationFont();
}

}  // namespace tavolin
