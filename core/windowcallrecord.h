#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tubesettings.h"
#include "window.h"

namespace tavolin {

// A window that writes down every call Module1 and the window models make on it, one text line
// per call in the order they came ("settext Text1 150", "warning …", "plot 0x1.6cp-6 1f2e…",
// "tooltip Option4 …", "showdialog Form9", …), so that two front ends, or two builds, can be
// shown to make the same calls with the same arguments. Reads of the boxes are answered from
// the texts last set (by SetText, whether from a routine or from the user) and not written
// down. The page's module replays the lines in the browser; the golden tests compare them.
// Given an inner window, it hands every call on to it after writing it down, and reads the
// boxes from it: so the calls a real window gets can be written down too.
class WindowCallRecord : public Window {
public:
    void SetInner(Window* inner) { inner_ = inner; }

    std::string Text(TextBox box) const override;
    void SetText(TextBox box, std::string_view text) override;
    void ShowWarning(std::string_view message) override;
    void PlotSpectrum(const Grid& spectrum, double peak) override;
    void PlotImportedSpectrum(const Grid& spectrum, double peak) override;
    void DoEvents() override;
    void SetResult(ResultLabel label, std::string_view text) override;
    void DrawChartFrame() override;
    void SetToolTip(Control control, std::string_view text) override;
    void SetEnabled(Control control, bool enabled) override;
    void SetChecked(Control control) override;
    void SetControlText(Control control, std::string_view text) override;
    void ShowDialog(Dialog dialog) override;
    void HideDialog(Dialog dialog) override;
    void CopyText(std::string_view text) override;

    // A box's text as the user left it, without writing it down.
    void TypeText(TextBox box, std::string_view text);

    // The lines written since the last call, which are then forgotten with the spectra plotted.
    std::vector<std::string> TakeLog();
    // The spectra of the "plot" and "plotimported" lines not yet taken, in their order, with
    // their peaks.
    struct Plot {
        Grid spectrum;
        double peak;
    };
    const std::vector<Plot>& Plots() const { return plots_; }

    // FNV-1a, 64 bits, over the bytes of the 301 doubles as they lie in memory.
    static std::uint64_t Hash(const Grid& values);
    // FNV-1a, 64 bits, over `size` bytes, going on from the hash `h` of the bytes before them.
    static constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;  // FNV-1a offset basis
    static std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t h = kHashStart);
    // A double as C's %a writes it: exact, so equal texts mean equal bits.
    static std::string HexFloat(double v);
    // Backslashes and control characters escaped, so that every text stays on its line.
    static std::string Escaped(std::string_view text);
    static std::string BoxName(TextBox box);
    static std::string LabelName(ResultLabel label);
    // The designer names: "Option7", "SaveCsv", "Form9.Option1", …
    static std::string_view ControlName(Control control);
    static std::string_view DialogName(Dialog dialog);

private:
    Window* inner_ = nullptr;
    BoxTexts texts_;
    std::vector<std::string> log_;
    std::vector<Plot> plots_;
};

}  // namespace tavolin
