/*
 * Writes calls made on a window as lines of text, in call order, until TakeLog hands them over.
 * The box texts are held as well, so that Text gives back what SetText last stored; reading a box
 * leaves no line. Texts pass through Escaped, which keeps an entry on one line.
 */
#include "recordingwindow.h"

#include <cstdio>

namespace tavolin {

std::string RecordingWindow::Text(TextBox box) const
{
    return texts_[static_cast<std::size_t>(box)];
}

void RecordingWindow::SetText(TextBox box, std::string_view text)
{
    texts_[static_cast<std::size_t>(box)] = std::string(text);
    log_.push_back("settext " + BoxName(box) + " " + Escaped(text));
}

void RecordingWindow::ShowWarning(std::string_view message)
{
    log_.push_back("warning " + Escaped(message));
}

void RecordingWindow::PlotSpectrum(const std::array<double, 301>& spectrum, double peak)
{
    // 16 digits and the terminator.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(spectrum)));
    log_.push_back("plot " + HexFloat(peak) + " " + hash);
}

void RecordingWindow::DoEvents()
{
    log_.push_back("doevents");
}

void RecordingWindow::SetResult(ResultLabel label, std::string_view text)
{
    log_.push_back("result " + LabelName(label) + " " + Escaped(text));
}

std::vector<std::string> RecordingWindow::TakeLog()
{
    std::vector<std::string> out;
    // The swap leaves log_ empty, so the next call returns only later lines.
    out.swap(log_);
    return out;
}

std::uint64_t RecordingWindow::Hash(const std::array<double, 301>& values)
{
    return HashBytes(values.data(), sizeof(double) * values.size());
}

std::uint64_t RecordingWindow::HashBytes(const void* data, std::size_t size, std::uint64_t h)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) {
        // XOR before the multiplication is the FNV-1a order; the other order gives different
        // digests, which would no longer match recorded ones.
        h ^= bytes[k];
        h *= 0x100000001b3ULL;  // FNV prime
    }
    return h;
}

std::string RecordingWindow::HexFloat(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

std::string RecordingWindow::Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // As a signed char, a UTF-8 byte such as 0xe3 would be negative, fall below 0x20 and be
        // escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u == 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string RecordingWindow::BoxName(TextBox box)
{
    return "Text" + std::to_string(static_cast<int>(box) + 1);
}

std::string RecordingWindow::LabelName(ResultLabel label)
{
    return "Label" + std::to_string(static_cast<int>(label) + 17);
}

}  // namespace tavolin
