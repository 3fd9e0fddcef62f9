/*
 * Turns window calls into text lines and passes them on to an optional inner window. Each override
 * formats its arguments through the static name, escape and number helpers, appends one line to
 * the log, and only then forwards the call, so a line exists before the inner window reacts.
 * Plotted spectra are kept beside the log because their lines carry only a hash, and TakeLog
 * empties both together.
 */
#include "windowcallrecord.h"

#include <cstdio>

namespace tavolin {

namespace {

// Indexed by the numeric value of Control, so the order must follow that enum exactly; a name out
// of place would label another control's lines.
constexpr std::array<std::string_view, kControlCount> kControlNames{
    "Option7",  "Option8",       "Option9",       "Option5",       "Option4",     "SaveCsv",
    "SaveImage", "BeamQuality",  "EntranceDose", "Picture3",      "Form9.Option1", "Form9.Option2", "Form9.Option3",
    "Form9.Text1", "Form9.Label6",
};

}  // namespace

// With an inner window the texts kept here are not consulted, although SetText still updates them.
std::string WindowCallRecord::Text(TextBox box) const { return inner_ ? inner_->Text(box) : texts_[Index(box)]; }

void WindowCallRecord::SetText(TextBox box, std::string_view text)
{
    texts_[Index(box)] = std::string(text);
    log_.push_back("settext " + BoxName(box) + " " + Escaped(text));
    if (inner_)
        inner_->SetText(box, text);
}

// Neither logged nor forwarded, so while an inner window is set, Text does not show what was typed
// here.
void WindowCallRecord::TypeText(TextBox box, std::string_view text) { texts_[Index(box)] = std::string(text); }

void WindowCallRecord::ShowWarning(std::string_view message)
{
    // Logged before the modal call blocks, so calls made while the warning is open come after it
    // in the log.
    log_.push_back("warning " + Escaped(message));
    if (inner_)
        inner_->ShowWarning(message);
}

namespace {

std::string PlotLine(std::string_view verb, const Grid& spectrum, double peak)
{
    // Sixteen hex digits and the terminator; zero padding keeps the hash at a fixed width.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(WindowCallRecord::Hash(spectrum)));
    return std::string(verb) + " " + WindowCallRecord::HexFloat(peak) + " " + hash;
}

}  // namespace

void WindowCallRecord::PlotSpectrum(const Grid& spectrum, double peak)
{
    log_.push_back(PlotLine("plot", spectrum, peak));
    // One entry per plot line of either kind, so the n-th such line in the log belongs to the n-th
    // entry.
    plots_.push_back({spectrum, peak});
    if (inner_)
        inner_->PlotSpectrum(spectrum, peak);
}

// A spectrum read from a file, drawn over the chart in the imported colour.
void WindowCallRecord::PlotImportedSpectrum(const Grid& spectrum, double peak)
{
    log_.push_back(PlotLine("plotimported", spectrum, peak));
    plots_.push_back({spectrum, peak});
    if (inner_)
        inner_->PlotImportedSpectrum(spectrum, peak);
}

void WindowCallRecord::DoEvents()
{
    log_.push_back("doevents");
    if (inner_)
        inner_->DoEvents();
}

void WindowCallRecord::SetResult(ResultLabel label, std::string_view text)
{
    log_.push_back("result " + LabelName(label) + " " + Escaped(text));
    if (inner_)
        inner_->SetResult(label, text);
}

void WindowCallRecord::DrawChartFrame()
{
    log_.push_back("chartframe");
    if (inner_)
        inner_->DrawChartFrame();
}

void WindowCallRecord::SetToolTip(Control control, std::string_view text)
{
    log_.push_back("tooltip " + std::string(ControlName(control)) + " " + Escaped(text));
    if (inner_)
        inner_->SetToolTip(control, text);
}

void WindowCallRecord::SetEnabled(Control control, bool enabled)
{
    log_.push_back("enabled " + std::string(ControlName(control)) + (enabled ? " 1" : " 0"));
    if (inner_)
        inner_->SetEnabled(control, enabled);
}

void WindowCallRecord::SetChecked(Control control)
{
    // Only the checked option is written; the unchecking of the others in its group leaves no
    // line.
    log_.push_back("checked " + std::string(ControlName(control)));
    if (inner_)
        inner_->SetChecked(control);
}

void WindowCallRecord::SetControlText(Control control, std::string_view text)
{
    log_.push_back("controltext " + std::string(ControlName(control)) + " " + Escaped(text));
    if (inner_)
        inner_->SetControlText(control, text);
}

void WindowCallRecord::ShowDialog(Dialog dialog)
{
    log_.push_back("showdialog " + std::string(DialogName(dialog)));
    if (inner_)
        inner_->ShowDialog(dialog);
}

void WindowCallRecord::HideDialog(Dialog dialog)
{
    log_.push_back("hidedialog " + std::string(DialogName(dialog)));
    if (inner_)
        inner_->HideDialog(dialog);
}

void WindowCallRecord::CopyText(std::string_view text)
{
    // A text of several lines still gives one log line, each line feed showing as \x0a.
    log_.push_back("copy " + Escaped(text));
    if (inner_)
        inner_->CopyText(text);
}

std::vector<std::string> WindowCallRecord::TakeLog()
{
    std::vector<std::string> out;
    // The swap leaves the log empty for the next round. Plots() has to be read before this call,
    // since the spectra go with the lines.
    out.swap(log_);
    plots_.clear();
    return out;
}

std::uint64_t WindowCallRecord::Hash(const Grid& values)
{
    // Works on the stored bytes, so 0.0 and -0.0 hash differently although they compare equal.
    return HashBytes(values.data(), sizeof(double) * values.size());
}

std::uint64_t WindowCallRecord::HashBytes(const void* data, std::size_t size, std::uint64_t h)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) {
        // FNV-1a mixes the byte in before multiplying, and the product wraps modulo 2^64. With
        // size 0 the result is h itself, so data hashed in pieces gives the same value as in one
        // run.
        h ^= bytes[k];
        h *= 0x100000001b3ULL;  // FNV prime
    }
    return h;
}

std::string WindowCallRecord::HexFloat(double v)
{
    // The longest finite double, such as -0x1.fffffffffffffp+1023, takes 24 characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

std::string WindowCallRecord::Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
        // characters; they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        // Doubling the backslash keeps a typed \x0a (written \\x0a) distinct from a real line feed
        // (written \x0a).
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

std::string WindowCallRecord::BoxName(TextBox box) { return "Text" + std::to_string(static_cast<int>(box) + 1); }

std::string WindowCallRecord::LabelName(ResultLabel label)
{
    // The numbering starts at 17: the label with value 0 is Label17.
    return "Label" + std::to_string(static_cast<int>(label) + 17);
}

std::string_view WindowCallRecord::ControlName(Control control) { return kControlNames[static_cast<std::size_t>(control)]; }

// Dialog has a single value, so the argument is not looked at.
std::string_view WindowCallRecord::DialogName(Dialog) { return "Form9"; }

}  // namespace tavolin
