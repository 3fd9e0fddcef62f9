#pragma once

#include <array>
#include <string_view>

namespace tavolin {

// The chart Picture3 as both front ends draw it: relative photon fluence against photon energy,
// 0-150 keV. Everything is in user coordinates over the drawing area inside the chart's border,
// kChartWidth wide and kChartHeight high, origin at its top-left corner, y downward.
inline constexpr double kChartWidth = 6000;
inline constexpr double kChartHeight = 2500;

// The plot box: 0 keV at x 1000, 150 keV at x 5500 (30 units a keV); the peak at y 100, zero at
// y 2100.
inline constexpr double kChartLeft = 1000;
inline constexpr double kChartRight = 5500;
inline constexpr double kChartTop = 100;
inline constexpr double kChartBottom = 2100;

// The grey grid inside the box: vertical lines every 10 keV from 10 to 140 keV, horizontal ones
// every tenth of the height.
struct ChartGridLines {
    double first, last, step;
};
inline constexpr ChartGridLines kChartGridX{1300, 5200, 300};
inline constexpr ChartGridLines kChartGridY{300, 1900, 200};

// The axis texts, each placed by the top-left corner of its line, in Times New Roman 15.75 pt
// (21 logical pixels).
struct ChartText {
    std::string_view text;
    double x, y;
};
inline constexpr std::array<ChartText, 8> kChartTexts{{
    {"0", 1000, 2120},
    {"50", 2450, 2120},
    {"100", 3900, 2120},
    {"150", 5400, 2120},
    {"Photon energy (E) in keV", 2800, 2250},
    {"Relative", 50, 300},
    {"Photon", 80, 500},
    {"Fluence", 80, 700},
}};
inline constexpr double kChartTextPixels = 21;

// A curve: bin i (0.5 i keV) is a horizontal step kChartBinWidth wide centred on
// x = kChartLeft + kChartBinWidth i, at the height of its value over the peak, joined to its
// neighbours by risers; the line starts at (kChartLeft, kChartBottom) and bin 1 is not drawn,
// so the first segment runs to the left end of bin 2.
inline constexpr double kChartBinWidth = 15;
inline constexpr int kChartFirstBin = 2;
inline constexpr int kChartLastBin = 300;

// The height of a value on the chart for a curve scaled to `peak`.
constexpr double ChartY(double value, double peak)
{
    return kChartBottom - (kChartBottom - kChartTop) * (value / peak);
}

// Pen widths in device pixels at a pixel ratio of 1: the grid's, the frame's and the curve's.
inline constexpr int kChartGridPen = 1;
inline constexpr int kChartFramePen = 2;
inline constexpr int kChartCurvePen = 2;

// Colours as 0xRRGGBB: the classic palette's black, grey (8) and red (12) on white.
inline constexpr unsigned kChartBackground = 0xffffff;
inline constexpr unsigned kChartGridColour = 0x808080;
inline constexpr unsigned kChartFrameColour = 0x000000;
inline constexpr unsigned kChartCurveColour = 0xff0000;
// A spectrum read from a file, drawn over the OK's: blue (palette 9).
inline constexpr unsigned kChartImportedCurveColour = 0x0000ff;

}  // namespace tavolin
