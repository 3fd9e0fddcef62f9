#pragma once

#include <string>
#include <string_view>

#include "grid.h"
#include "inputtable.h"

namespace tavolin {

// What Module1's routines need from the window. The Qt main window implements it; the tests
// implement it with plain strings (tests/support/textwindow.h) and with a recording of every
// call (tests/golden/recordingwindow.h). The command line and the Python module use no window.
class Window {
public:
    virtual ~Window() = default;

    virtual std::string Text(TextBox box) const = 0;
    virtual void SetText(TextBox box, std::string_view text) = 0;

    // A modal warning; returns when the user has dismissed it.
    virtual void ShowWarning(std::string_view message) = 0;

    // Draws a finished spectrum over whatever the chart shows. `spectrum` holds the
    // normalised photon spectrum on the 0.5 keV grid (slot 0 unused), `peak` its largest
    // value over the plotted bins.
    virtual void PlotSpectrum(const Grid& spectrum, double peak) = 0;

    // Lets the window repaint in the middle of a computation.
    virtual void DoEvents() = 0;

    // Writes a formatted result, or the empty text to blank it.
    virtual void SetResult(ResultLabel label, std::string_view text) = 0;
};

}  // namespace tavolin
