#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "grid.h"
#include "inputtable.h"

namespace tavolin {

// The controls of the two windows that the window models (mainwindowmodel.h,
// measureddialogmodel.h) set, beyond the six boxes and five result labels, by their designer
// names: the main window's options and menu entries, and the measured-exposure dialog's.
enum class Control {
    Option7,           // rectifier: constant potential
    Option8,           // rectifier: three-phase 12-pulse
    Option9,           // rectifier: single-phase full-wave
    Option5,           // exposure source: the output table
    Option4,           // exposure source: a measured value
    SaveCsv,           // chart menu: the spectrum as CSV
    SaveImage,         // chart menu: the chart as an image
    BeamQuality,       // chart menu: the beam quality
    EntranceDose,      // chart menu: the entrance dose
    Picture3,          // the chart itself (its tool tip)
    Form9Option1,      // dialog unit: C/kg
    Form9Option2,      // dialog unit: R
    Form9Option3,      // dialog unit: Gy of air kerma
    Form9Text1,        // dialog entry
    Form9Label6,       // dialog unit label beside the entry
};
inline constexpr std::size_t kControlCount = 15;

// The windows besides the main window that a model shows and hides.
enum class Dialog {
    Form9,  // the measured-exposure dialog
};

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
    // Draws a spectrum read from a file over the chart, in another colour than the OK's, scaled
    // as PlotSpectrum scales.
    virtual void PlotImportedSpectrum(const Grid& spectrum, double peak) { (void)spectrum, (void)peak; }

    // Lets the window repaint in the middle of a computation.
    virtual void DoEvents() = 0;

    // Writes a formatted result, or the empty text to blank it.
    virtual void SetResult(ResultLabel label, std::string_view text) = 0;

    // What the window models decide beyond Module1's routines. A window without these controls
    // (the tests of Module1 alone) has nothing to show them on and may leave them as they are.

    // Empties the chart: grid, axis texts and frame, no curve.
    virtual void DrawChartFrame() {}
    virtual void SetToolTip(Control control, std::string_view text) { (void)control, (void)text; }
    virtual void SetEnabled(Control control, bool enabled) { (void)control, (void)enabled; }
    // Checks an option button; the others of its group are unchecked with it.
    virtual void SetChecked(Control control) { (void)control; }
    // The text of a label or entry other than the boxes and results.
    virtual void SetControlText(Control control, std::string_view text) { (void)control, (void)text; }
    // Shows a dialog, or brings it to the front when it is shown, with the focus on its OK.
    virtual void ShowDialog(Dialog dialog) { (void)dialog; }
    virtual void HideDialog(Dialog dialog) { (void)dialog; }
    // Puts a text on the clipboard.
    virtual void CopyText(std::string_view text) { (void)text; }
};

}  // namespace tavolin
