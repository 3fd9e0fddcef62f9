#pragma once

#include <array>
#include <string>
#include <vector>

#include "window.h"

namespace tavolin::test {

// The six boxes and five labels as plain strings, for running the same core computation
// the main window runs, without a screen.
class HeadlessWindow : public Window {
public:
    HeadlessWindow();

    std::string Text(TextBox box) const override;
    void SetText(TextBox box, std::string_view text) override;
    void ShowWarning(std::string_view message) override;
    void PlotSpectrum(const std::array<double, 301>& spectrum, double peak) override;
    void DoEvents() override;
    void SetResult(ResultLabel label, std::string_view text) override;

    std::string Result(ResultLabel label) const;

    std::vector<std::string> warnings;
    int plots = 0;
    int doEvents = 0;

private:
    std::array<std::string, 6> texts_;
    std::array<std::string, 5> results_;
};

}  // namespace tavolin::test
