#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tubesettings.h"
#include "window.h"

namespace tavolin {

// A window of plain strings, for running Module1's routines without a screen: the tests, the
// benchmarks and the fuzz targets use it. It keeps every warning shown and every spectrum plotted.
class TextWindow : public Window {
public:
    TextWindow();

    std::string Text(TextBox box) const override;
    void SetText(TextBox box, std::string_view text) override;
    void ShowWarning(std::string_view message) override;
    void PlotSpectrum(const Grid& spectrum, double peak) override;
    void DoEvents() override;
    void SetResult(ResultLabel label, std::string_view text) override;

    const std::string& Result(ResultLabel label) const;

    std::vector<std::string> warnings;
    std::vector<Grid> plots;
    int doEventsCount = 0;
    // Called from DoEvents, for tests that look at the state in the middle of a computation.
    std::function<void()> onDoEvents;

private:
    BoxTexts texts_;
    std::array<std::string, 5> results_;
};

}  // namespace tavolin
