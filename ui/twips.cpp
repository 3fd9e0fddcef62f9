/*
 * Converts twips to whole pixels.
 */
#include "twips.h"

#include <cmath>

namespace tavolin {

// Dividing by 15.0 keeps the fraction for lround: 23 twips give 2, where integer division gives 1.
int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QPoint TwipsPoint(int left, int top) { return QPoint(TwipsToPixels(left), TwipsToPixels(top)); }

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

}  // namespace tavolin
