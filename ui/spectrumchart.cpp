#include "spectrumchart.h"

#include <cmath>

#include <QPainter>
#include <QPen>
#include <qdrawutil.h>

#include "chartgeometry.h"
#include "fonts.h"

namespace tavolin {

namespace {

// The geometry and colours are the core's (chartgeometry.h), which the page draws with too.
constexpr double kUserWidth = kChartWidth;
constexpr double kUserHeight = kChartHeight;
constexpr double kLeft = kChartLeft;
constexpr double kRight = kChartRight;
constexpr double kTop = kChartTop;
constexpr double kBottom = kChartBottom;
const QColor kBlack = QColor::fromRgb(kChartFrameColour);
const QColor kGrey = QColor::fromRgb(kChartGridColour);
const QColor kRed = QColor::fromRgb(kChartCurveColour);
const QColor kBlue = QColor::fromRgb(kChartImportedCurveColour);

QPen CosmeticPen(const QColor& colour, int widthDevicePixels)
{
    QPen pen(colour);
    pen.setWidth(widthDevicePixels);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A point in user coordinates (twips of the chart's scale) on an image of `deviceSize`.
QPointF UserToDevice(QSize deviceSize, double x, double y)
{
    return QPointF(x * deviceSize.width() / kUserWidth, y * deviceSize.height() / kUserHeight);
}

// The empty chart at a device size and pixel ratio: white, the grey grid, the axis texts
// and the frame.
QImage EmptyChart(QSize deviceSize, double ratio)
{
    QImage image(deviceSize, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kChartBackground));
    QPainter p(&image);
    const auto toDevice = [deviceSize](double x, double y) {
        return UserToDevice(deviceSize, x, y);
    };

    p.setPen(CosmeticPen(kGrey, kChartGridPen));
    for (double x = kChartGridX.first; x <= kChartGridX.last; x += kChartGridX.step)
        p.drawLine(toDevice(x, kTop), toDevice(x, kBottom));
    for (double y = kChartGridY.first; y <= kChartGridY.last; y += kChartGridY.step)
        p.drawLine(toDevice(kLeft, y), toDevice(kRight, y));

    // Times New Roman 15.75 pt is 21 logical pixels; the image is in device pixels.
    QFont font = DesignFont(TimesFamily(), 15.75);
    font.setPixelSize(static_cast<int>(std::lround(kChartTextPixels * ratio)));
    p.setFont(font);
    p.setPen(kBlack);
    const double ascent = p.fontMetrics().ascent();
    // Each text is placed by the top-left corner of its line.
    for (const ChartText& t : kChartTexts)
        p.drawText(toDevice(t.x, t.y) + QPointF(0, ascent),
                   QString::fromLatin1(t.text.data(), static_cast<qsizetype>(t.text.size())));
    p.setPen(CosmeticPen(kBlack, kChartFramePen));
    p.drawRect(QRectF(toDevice(kLeft, kTop), toDevice(kRight, kBottom)));
    p.end();
    return image;
}

}  // namespace

SpectrumChart::SpectrumChart(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SpectrumChart::DeviceSize() const
{
    const double ratio = devicePixelRatioF();
    const QSize area = size() - QSize(2 * kBorder, 2 * kBorder);
    return QSize(static_cast<int>(std::lround(area.width() * ratio)),
                 static_cast<int>(std::lround(area.height() * ratio)));
}

QPointF SpectrumChart::ToDevice(double x, double y) const
{
    return UserToDevice(DeviceSize(), x, y);
}

void SpectrumChart::DrawChartFrame()
{
    curves_.clear();
    clearPending_ = true;
    update();
}

const QImage& SpectrumChart::Image()
{
    if (NeedsRender())
        Render();
    return image_;
}

void SpectrumChart::PlotSpectrum(const Grid& spectrum, double peak) { Plot({spectrum, peak, false}); }

void SpectrumChart::PlotImportedSpectrum(const Grid& spectrum, double peak) { Plot({spectrum, peak, true}); }

void SpectrumChart::Plot(const Curve& curve)
{
    // Without a positive finite peak the curve has no scale; the core refuses such a
    // spectrum before plotting, so nothing is drawn here either.
    if (!(curve.peak > 0) || !std::isfinite(curve.peak))
        return;
    if (NeedsRender())
        Render();
    curves_.push_back(curve);
    PaintCurve(curves_.back());
    update();
}

bool SpectrumChart::NeedsRender() const
{
    return clearPending_ || image_.size() != DeviceSize();
}

void SpectrumChart::Render()
{
    clearPending_ = false;
    const double ratio = devicePixelRatioF();
    if (emptyChart_.size() != DeviceSize() || emptyChartRatio_ != ratio) {
        emptyChartRatio_ = ratio;
        emptyChart_ = EmptyChart(DeviceSize(), ratio);
    }
    // Shared with the empty chart until a curve is painted: the painter then copies it, so a
    // chart that is only shown never copies its pixels.
    image_ = emptyChart_;
    for (const Curve& curve : curves_)
        PaintCurve(curve);
}

void SpectrumChart::PaintCurve(const Curve& curve)
{
    QPainter p(&image_);
    p.setPen(CosmeticPen(kBlack, kChartCurvePen));
    QPointF current = ToDevice(kLeft, kBottom);
    p.drawPoint(current);

    // The steps of chartgeometry.h. The last step ends at x = 5507.5, just right of the frame.
    // The value is scaled as v / peak first so that the peak bin lands exactly on the top.
    constexpr double kHalf = kChartBinWidth / 2;
    QPolygonF line;
    line.reserve(2 * (kChartLastBin - kChartFirstBin + 1) + 1);
    line << current;
    for (int i = kChartFirstBin; i <= kChartLastBin; ++i) {
        const double y = ChartY(curve.spectrum[i], curve.peak);
        line << ToDevice(kLeft + kChartBinWidth * (i - 1) + kHalf, y) << ToDevice(kLeft + kChartBinWidth * i + kHalf, y);
    }
    p.setPen(CosmeticPen(curve.imported ? kBlue : kRed, kChartCurvePen));
    p.drawPolyline(line);

    // The frame again, so that the curve does not cover it.
    p.setPen(CosmeticPen(kBlack, kChartFramePen));
    p.drawRect(QRectF(ToDevice(kLeft, kTop), ToDevice(kRight, kBottom)));
}

void SpectrumChart::paintEvent(QPaintEvent*)
{
    if (NeedsRender())
        Render();
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), true);
    // The target rectangle in logical pixels covers exactly the image's device pixels.
    p.drawImage(QRectF(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder), image_);
}

}  // namespace tavolin
