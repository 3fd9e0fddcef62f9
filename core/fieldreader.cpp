/*
 * Splits a text into fields at commas and line breaks and turns each into a double or a status
 * that says why not. Next moves pos_ past a field and its separator and records the field's line,
 * its text and whether it ended the line; the other methods answer from that state. The views
 * handed out point into the caller's text.
 */
#include "fieldreader.h"

#include <cmath>

#include "textnumber.h"

namespace tavolin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `s` is exactly one number: [sign] digits [. digits] [E|e [sign] digits], the
// mantissa having at least one digit before or after the point.
bool IsNumber(std::string_view s)
{
    std::size_t k = 0;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        ++k;
    std::size_t digits = 0;
    while (k < s.size() && IsDigit(s[k])) {
        ++k;
        ++digits;
    }
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && IsDigit(s[k])) {
            ++k;
            ++digits;
        }
    }
    // Refuses ".", "+" and "e5", while "5." and ".5" pass.
    if (digits == 0)
        return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        std::size_t expDigits = 0;
        while (k < s.size() && IsDigit(s[k])) {
            ++k;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over refuses the field, so "12abc" and "0x10" fail.
    return k == s.size();
}

}  // namespace

FieldReader::FieldReader(std::string_view text, int firstLine)
    : text_(text), line_(firstLine), fieldLine_(firstLine)
{
}

FieldReader::Status FieldReader::Next(double& value)
{
    if (pos_ >= text_.size())
        return Status::End;
    // Taken before the separator is consumed: a line break raises line_, which then belongs to the
    // next field.
    fieldLine_ = line_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r')
        ++pos_;
    std::string_view field = text_.substr(start, pos_ - start);
    endsLine_ = pos_ >= text_.size() || text_[pos_] != ',';
    if (pos_ < text_.size()) {
        const char sep = text_[pos_++];
        // CRLF is one break; taken as two, it would yield an extra empty field and count the line
        // twice.
        if (sep == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
        if (sep != ',')
            ++line_;
    }
    while (!field.empty() && IsBlank(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && IsBlank(field.back()))
        field.remove_suffix(1);
    fieldText_ = field;

    if (field.empty()) {
        value = 0.0;
        return Status::Empty;
    }
    if (!IsNumber(field))
        return Status::NotANumber;
    value = TextToNumber(field);
    if (!std::isfinite(value))
        return Status::Overflow;
    return Status::Ok;
}

std::string_view FieldReader::RestOfLine() const
{
    // pos_ already stands on the next line here, so the search below would return that line's
    // text.
    if (endsLine_)
        return {};
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    return text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
}

// A comma counts as content, so a line of bare commas gives false.
bool FieldReader::OnlyBlankLinesFollow() const
{
    return text_.find_first_not_of(" \t\r\n", pos_) == std::string_view::npos;
}

std::string_view SkipByteOrderMark(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

}  // namespace tavolin
