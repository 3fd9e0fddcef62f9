#include "appicon.h"

namespace tavolin {

QIcon ApplicationIcon()
{
    // Adding a file decodes it at once, and start-up waits for that; the window system only
    // asks for small sizes here, while desktops take the large ones from the installed icons.
    QIcon icon;
    for (int size : {16, 32, 48, 64})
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
