#include "roundedrectangle.h"

#include <algorithm>

#include <QPainter>

namespace tavolin {

RoundedRectangle::RoundedRectangle(const QColor& border, QWidget* parent)
    : QWidget(parent), border_(border)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedRectangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    p.setBrush(Qt::NoBrush);
    // Corner radius a sixth of the shorter side, logical pixels; the half-pixel inset keeps
    // the 1-pixel outline inside the widget.
    const double radius = std::min(width(), height()) / 6.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace tavolin
