#include "appicon.h"

#include <QImage>
#include <QImageReader>

namespace tavolin {

namespace {

// Reads one of the program's own PNG images. Naming the format keeps Qt from loading and
// asking every image-format plug-in whether it knows the file, which costs start-up more than
// decoding the image does.
QImage ReadPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

QIcon ApplicationIcon()
{
    // The window system only asks for small sizes here, while desktops take the large ones
    // from the installed icons.
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(
            QPixmap::fromImage(ReadPng(QStringLiteral(":/tavolin/icons/tavolin-%1.png").arg(size))));
    return icon;
}

QPixmap Picture1Image(QSize logicalSize, double devicePixelRatio)
{
    QIcon image;
    for (int size : {32, 64}) {
        const QString path = QStringLiteral(":/tavolin/icons/picture1-%1.png").arg(size);
        image.addPixmap(QPixmap::fromImage(ReadPng(path)));
    }
    return image.pixmap(logicalSize, devicePixelRatio);
}

}  // namespace tavolin
