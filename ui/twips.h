#pragma once

#include <QPoint>
#include <QRect>

namespace tavolin {

// The windows are designed in twips: 1440 to the inch, so 15 to a logical pixel at 96
// logical dpi. Each coordinate is rounded on its own, as px = round(twips / 15).
int TwipsToPixels(int twips);
QPoint TwipsPoint(int left, int top);
QRect TwipsRect(int left, int top, int width, int height);

}  // namespace tavolin
