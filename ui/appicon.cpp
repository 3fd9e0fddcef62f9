#include "appicon.h"

namespace tavolin {

QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/tavolin/icons/tavolin-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap Picture1Image(QSize logicalSize, double devicePixelRatio)
{
    QIcon image;
    for (int size : {32, 64})
        image.addFile(QStringLiteral(":/tavolin/icons/picture1-%1.png").arg(size), QSize(size, size));
    return image.pixmap(logicalSize, devicePixelRatio);
}

}  // namespace tavolin
