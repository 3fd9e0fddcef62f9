#pragma once

#include <array>
#include <vector>

#include <QImage>
#include <QWidget>

#include "grid.h"

namespace tavolin {

// The chart `Picture3`: relative photon fluence against photon energy, 0-150 keV. What is
// drawn persists in a backing image kept in device pixels; the paint event only copies it.
// Drawing uses user coordinates 6000 wide and 2500 high over the area inside the border,
// origin at its top-left corner, y downward; pen widths are in device pixels.
class SpectrumChart : public QWidget {
public:
    explicit SpectrumChart(QWidget* parent);

    // Clears the chart and draws the grid, the axis texts and the frame. The drawing is done
    // when it is next needed (the next paint, plot or look at the image), so that a clear
    // made while the window is built is drawn once, at the size the chart is shown at.
    void DrawChartFrame();

    // Draws one spectrum over whatever is shown: a red step line through the bins 2..300
    // (slot i at E = 0.5 i keV), scaled so that `peak` touches the top of the frame.
    void PlotSpectrum(const Grid& spectrum, double peak);
    // The same for a spectrum read from a file, in blue.
    void PlotImportedSpectrum(const Grid& spectrum, double peak);

    // The curves drawn since the last DrawChartFrame.
    std::size_t CurveCount() const { return curves_.size(); }

    // The backing image, in device pixels.
    const QImage& Image();

    // Device pixel of a point in user coordinates (the image's own coordinates).
    QPointF ToDevice(double x, double y) const;

    // Width of the border around the drawing area, logical pixels.
    static constexpr int kBorder = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Curve {
        Grid spectrum;
        double peak;
        bool imported = false;
    };

    QSize DeviceSize() const;
    void Plot(const Curve& curve);
    bool NeedsRender() const;
    void Render();
    void PaintCurve(const Curve& curve);

    QImage image_;
    // A clear is to be drawn into image_.
    bool clearPending_ = false;
    // The empty chart, drawn once per device size and pixel ratio and taken up by every
    // clear.
    QImage emptyChart_;
    double emptyChartRatio_ = 0;
    // The curves drawn since the last DrawChartFrame, so that the image can be drawn again
    // at a new device pixel ratio (the window moved to a screen of another scale).
    std::vector<Curve> curves_;
};

}  // namespace tavolin
