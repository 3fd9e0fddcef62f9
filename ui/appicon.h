#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace tavolin {

// The program's icon (drawn in icons/tavolin.svg, shipped as PNGs of 16 to 256 pixels, 8 bits
// per channel: Qt decodes 16-bit PNGs through a far slower path) in the sizes the window
// system asks for.
QIcon ApplicationIcon();

// The small image of the main window's `Picture1`, for a logical size and a device pixel
// ratio.
QPixmap Picture1Image(QSize logicalSize, double devicePixelRatio);

}  // namespace tavolin
