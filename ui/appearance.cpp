#include "appearance.h"

#include <QApplication>
#include <QImageReader>
#include <QStyle>
#include <QStyleFactory>

#include "appicon.h"
#include "fonts.h"
#include "helperthread.h"

namespace tavolin {

void SetUpAppearance(const std::function<void()>& meanwhile)
{
    InstallFontSubstitutions();
    // Qt builds its font database from fontconfig's font list on the first look-up, some
    // milliseconds of start-up: a second thread builds it, and finds the design families in
    // it, while this one sets up the style and does the caller's work.
    HelperThread fonts([] {
        for (const QString& family :
             {MeiryoFamily(), MaruGothicFamily(), MsGothicFamily(), TimesFamily()})
            InstalledFamilies(family);
    });
    // Fusion draws a group box's frame from a PNG, read with format detection, which loads
    // every image-format plug-in installed to ask it about PNG (a few milliseconds of the
    // first paint). A third thread loads them now (Qt keeps them, owned by this thread), and
    // decodes the icon.
    QList<QImage> iconImages;
    HelperThread images([&iconImages] {
        QImageReader::supportedImageFormats();
        iconImages = ApplicationIconImages();
    });
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }
    if (meanwhile)
        meanwhile();
    fonts.Join();
    images.Join();
    QApplication::setWindowIcon(ApplicationIcon(iconImages));
    UseJapaneseApplicationFont();
}

}  // namespace tavolin
