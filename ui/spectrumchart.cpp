#include "spectrumchart.h"

#include <cmath>

#include <QPainter>
#include <QPen>
#include <qdrawutil.h>

#include "fonts.h"

namespace tavolin {

namespace {

// User coordinate extent of the drawing area.
constexpr double kUserWidth = 6000;
constexpr double kUserHeight = 2500;

// Plot box, user coordinates: 0 keV at x 1000, 150 keV at x 5500 (30 units per keV).
constexpr double kLeft = 1000;
constexpr double kRight = 5500;
constexpr double kTop = 100;
constexpr double kBottom = 2100;

// Classic 16-colour palette entries 0, 8 and 12.
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);  // a spectrum read from a file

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
    image.fill(Qt::white);
    QPainter p(&image);
    const auto toDevice = [deviceSize](double x, double y) {
        return UserToDevice(deviceSize, x, y);
    };

    p.setPen(CosmeticPen(kGrey, 1));
    for (int x = 1300; x <= 5200; x += 300)  // every 10 keV from 10 to 140 keV
        p.drawLine(toDevice(x, kTop), toDevice(x, kBottom));
    for (int y = 300; y <= 1900; y += 200)  // every tenth of the height
        p.drawLine(toDevice(kLeft, y), toDevice(kRight, y));

    // Times New Roman 15.75 pt is 21 logical pixels; the image is in device pixels.
    QFont font = DesignFont(TimesFamily(), 15.75);
    font.setPixelSize(static_cast<int>(std::lround(21 * ratio)));
    p.setFont(font);
    p.setPen(kBlack);
    const double ascent = p.fontMetrics().ascent();
    struct Text {
        const char* text;
        double x, y;
    };
    // Each text is placed by the top-left corner of its line.
    for (const Text& t : {Text{"0", 1000, 2120}, Text{"50", 2450, 2120}, Text{"100", 3900, 2120},
                          Text{"150", 5400, 2120}, Text{"Photon energy (E) in keV", 2800, 2250},
                          Text{"Relative", 50, 300}, Text{"Photon", 80, 500},
                          Text{"Fluence", 80, 700}}) {
        p.drawText(toDevice(t.x, t.y) + QPointF(0, ascent), QString::fromLatin1(t.text));
    }

    p.setPen(CosmeticPen(kBlack, 2));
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
    p.setPen(CosmeticPen(kBlack, 2));
    QPointF current = ToDevice(kLeft, kBottom);
    p.drawPoint(current);

    // Bin i is a horizontal step 15 units (0.5 keV) wide centred on x = 1000 + 15 i, joined
    // to its neighbours by vertical risers. Bin 1 is never drawn, so the first line runs
    // diagonally from the starting point to the left end of bin 2, and the last step ends
    // at x = 5507.5, just right of the frame. The value is scaled as v / peak first so
    // that the peak bin lands exactly on y = 100.
    QPolygonF line;
    line.reserve(2 * 299 + 1);
    line << current;
    for (int i = 2; i <= 300; ++i) {
        const double y = kBottom - 2000 * (curve.spectrum[i] / curve.peak);
        line << ToDevice(kLeft + 15.0 * (i - 1) + 7.5, y) << ToDevice(kLeft + 15.0 * i + 7.5, y);
    }
    p.setPen(CosmeticPen(curve.imported ? kBlue : kRed, 2));
    p.drawPolyline(line);

    // The frame again, so that the curve does not cover it.
    p.setPen(CosmeticPen(kBlack, 2));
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
