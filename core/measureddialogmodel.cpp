/*
 * Keeps the unit and shown state of the measured-exposure dialog and passes its outcome to
 * Module1. Opening resets the unit to C/kg; later unit clicks change the one that OK hands over
 * with the entry. Cancelling or closing sets the exposure source to 2, the output table. Trimming
 * decodes UTF-8 by hand, so that wide spaces such as U+3000 go as well.
 */
#include "measureddialogmodel.h"

#include <array>
#include <cstdint>

#include "module1.h"
#include "window.h"

namespace tavolin {

namespace {

// The code point of the UTF-8 sequence at `at` and its length, or none when there is none.
std::optional<std::pair<char32_t, std::size_t>> CodePointAt(std::string_view s, std::size_t at)
{
    const auto b = static_cast<unsigned char>(s[at]);
    // The lead byte gives the length; a continuation byte (0x80 to 0xBF) cannot start a sequence
    // and gives 0.
    const std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
    if (n == 0 || at + n > s.size())
        return std::nullopt;
    // The shift leaves the lead byte's payload bits: for E3 80 80, n is 3, the mask 0x0f and c
    // starts at 3, ending as 0x3000.
    char32_t c = n == 1 ? b : b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[at + k]);
        if ((t & 0xc0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (t & 0x3f);
    }
    return std::pair{c, n};
}

bool IsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

}  // namespace

MeasuredDialogModel::MeasuredDialogModel(Module1& module1, Window& window) : module1_(module1), window_(window) {}

void MeasuredDialogModel::Open()
{
    window_.SetControlText(Control::Form9Text1, "");
    // SelectUnit sets only the unit and its label, so the option has to be checked separately to
    // agree with them.
    window_.SetChecked(Control::Form9Option1);
    SelectUnit(MeasuredUnit::CoulombPerKg);
    window_.ShowDialog(Dialog::Form9);
    shown_ = true;
}

void MeasuredDialogModel::SelectUnit(MeasuredUnit unit)
{
    unit_ = unit;
    window_.SetControlText(Control::Form9Label6, MeasuredUnitName(unit));
}

std::optional<std::string> MeasuredDialogModel::Ok(std::string_view entry)
{
    std::optional<std::string> accepted;
    // Module1 gets the entry untrimmed; trimming shapes only the returned text.
    if (module1_.AcceptMeasuredExposure(entry, unit_))
        accepted = TrimmedEntry(entry) + " " + std::string(MeasuredUnitName(unit_));
    window_.HideDialog(Dialog::Form9);
    shown_ = false;
    return accepted;
}

void MeasuredDialogModel::Cancel()
{
    module1_.ExposureSource = 2;
    window_.HideDialog(Dialog::Form9);
    shown_ = false;
}

void MeasuredDialogModel::Closed()
{
    module1_.ExposureSource = 2;
    shown_ = false;
}

std::string TrimmedEntry(std::string_view entry)
{
    std::size_t begin = 0;
    while (begin < entry.size()) {
        const auto c = CodePointAt(entry, begin);
        if (!c || !IsWhiteSpace(c->first))
            break;
        begin += c->second;
    }
    // The end of the last code point that is not white space.
    std::size_t end = begin;
    // Scans forward because sequences are decoded from their lead byte. White space inside stays:
    // "1 2 " ends at 3 and gives "1 2". An entry of white space alone skips the loop and gives an
    // empty string.
    for (std::size_t at = begin; at < entry.size();) {
        const auto c = CodePointAt(entry, at);
        // A byte that does not decode counts as one visible character, so the scan always
        // advances.
        const std::size_t n = c ? c->second : 1;
        if (!c || !IsWhiteSpace(c->first))
            end = at + n;
        at += n;
    }
    return std::string(entry.substr(begin, end - begin));
}

}  // namespace tavolin
