#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "window.h"

namespace tavolin {

// A window that writes down every call the calculation routines make, one text line per call
// in the order they came, so that two builds can be shown to make the same calls with the same
// arguments. Reads of the boxes are answered but not written down.
class RecordingWindow : public Window {
public:
    std::string Text(TextBox box) const override;
    void SetText(TextBox box, std::string_view text) override;
    void ShowWarning(std::string_view message) override;
    void PlotSpectrum(const std::array<double, 301>& spectrum, double peak) override;
    void DoEvents() override;
    void SetResult(ResultLabel label, std::string_view text) override;

    // The lines written since the last call, which are then forgotten.
    std::vector<std::string> TakeLog();

    // FNV-1a, 64 bits, over the bytes of the 301 doubles as they lie in memory.
    static std::uint64_t Hash(const std::array<double, 301>& values);
    // FNV-1a, 64 bits, over `size` bytes, going on from the hash `h` of the bytes before them.
    static constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ULL;  // FNV-1a offset basis
    static std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t h = kHashStart);
    // A double as C's %a writes it: exact, so equal texts mean equal bits.
    static std::string HexFloat(double v);
    // Backslashes and control characters escaped, so that every text stays on its line.
    static std::string Escaped(std::string_view text);
    static std::string BoxName(TextBox box);
    static std::string LabelName(ResultLabel label);

private:
    std::array<std::string, 6> texts_;
    std::vector<std::string> log_;
};

}  // namespace tavolin
