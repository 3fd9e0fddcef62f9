/*
 * Keeps a window's texts, results and warnings in memory and counts the plot and event calls, so a
 * computation can run and be inspected without widgets.
 */
#include "headlesswindow.h"

namespace tavolin::test {

// The order is that of the TextBox values, which Text and SetText use as indexes.
HeadlessWindow::HeadlessWindow() : texts_{"100", "2.5", "0", "0", "12", "1"} {}

std::string HeadlessWindow::Text(TextBox box) const { return texts_[static_cast<int>(box)]; }

void HeadlessWindow::SetText(TextBox box, std::string_view text)
{
    texts_[static_cast<int>(box)] = std::string(text);
}

void HeadlessWindow::ShowWarning(std::string_view message) { warnings.emplace_back(message); }

void HeadlessWindow::PlotSpectrum(const std::array<double, 301>&, double) { ++plots; }

void HeadlessWindow::DoEvents() { ++doEvents; }

void HeadlessWindow::SetResult(ResultLabel label, std::string_view text)
{
    results_[static_cast<int>(label)] = std::string(text);
}

std::string HeadlessWindow::Result(ResultLabel label) const
{
    return results_[static_cast<int>(label)];
}

}  // namespace tavolin::test
