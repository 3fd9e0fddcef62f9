/*
 * Backs the Window interface with strings and lists in memory, so that a computation can run and
 * its output be read back afterwards. The enum values serve directly as array indices.
 */
#include "textwindow.h"

namespace tavolin {

TextWindow::TextWindow() : texts_(DefaultBoxTexts()) {}

std::string TextWindow::Text(TextBox box) const { return texts_[static_cast<std::size_t>(box)]; }

void TextWindow::SetText(TextBox box, std::string_view text)
{
    texts_[static_cast<std::size_t>(box)] = std::string(text);
}

void TextWindow::ShowWarning(std::string_view message) { warnings.emplace_back(message); }

void TextWindow::PlotSpectrum(const Grid& spectrum, double /*peak*/)
{
    plots.push_back(spectrum);
}

void TextWindow::DoEvents()
{
    // Counted before the callback runs, so the callback already sees its own call included.
    ++doEventsCount;
    if (onDoEvents)
        onDoEvents();
}

void TextWindow::SetResult(ResultLabel label, std::string_view text)
{
    results_[static_cast<std::size_t>(label)] = std::string(text);
}

const std::string& TextWindow::Result(ResultLabel label) const
{
    return results_[static_cast<std::size_t>(label)];
}

}  // namespace tavolin
