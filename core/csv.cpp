/*
 * Reads CSV text into records of fields and prepares single fields for writing. Reading is one
 * forward pass in which position and line counter advance together, so records and errors can name
 * their line. Writing has two levels: one only quotes, the other first makes control characters
 * and malformed bytes visible and marks leading formula signs, then hands over to the quoting.
 */
#include "csv.h"

#include "fieldreader.h"
#include "jsontext.h"

namespace tavolin {

Message CsvUnclosedQuote(int line) { return Message(MessageCode::CsvUnclosedQuote, {Arg("line", std::to_string(line))}); }

Message CsvTextAfterQuote(int line) { return Message(MessageCode::CsvTextAfterQuote, {Arg("line", std::to_string(line))}); }

std::string CsvUnclosedQuoteText(int line) { return CsvUnclosedQuote(line).Japanese(); }

std::string CsvTextAfterQuoteText(int line) { return CsvTextAfterQuote(line).Japanese(); }

// Appends to the vector and stops at the first error, so records read before it stay there. A
// final line break adds no record, but a comma at the very end gives one more empty field: "a,"
// has two.
std::optional<Message> ParseCsv(std::string_view text, std::vector<CsvRecord>& records)
{
    text = SkipByteOrderMark(text);
    std::size_t pos = 0;
    int line = 1;
    while (pos < text.size()) {
        CsvRecord record;
        record.line = line;
        bool recordEnd = false;
        bool quoted = false;  // a field in quotes, so that a lone "" is a record and not a blank line
        while (!recordEnd) {
            std::string field;
            if (pos < text.size() && text[pos] == '"') {
                // Kept apart from the running count, which moves on with breaks inside the quotes,
                // so the message names the line where the quote was opened.
                const int quoteLine = line;
                quoted = true;
                ++pos;
                for (;;) {
                    if (pos >= text.size()) {
                        return CsvUnclosedQuote(quoteLine);
                    }
                    const char c = text[pos++];
                    if (c == '"') {
                        // A doubled quote stands for one quote character and a single one closes
                        // the field: "a""b" yields a"b.
                        if (pos < text.size() && text[pos] == '"') {
                            field.push_back('"');
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    // LF, CRLF and a lone CR each end a line, as between the records.
                    if (c == '\n' || (c == '\r' && (pos >= text.size() || text[pos] != '\n')))
                        ++line;
                    field.push_back(c);
                }
                // Just a comma, a line end or the end of the text may follow a closing quote; even
                // a blank is refused.
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
                    return CsvTextAfterQuote(line);
                }
            } else {
                // A quote that does not open the field is ordinary text here, so ab"c stays as it
                // is.
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
                    field.push_back(text[pos++]);
            }
            record.fields.push_back(std::move(field));
            if (pos >= text.size()) {
                recordEnd = true;
            } else if (text[pos] == ',') {
                ++pos;
            } else {
                if (text[pos] == '\r')
                    ++pos;
                if (pos < text.size() && text[pos] == '\n')
                    ++pos;
                ++line;
                recordEnd = true;
            }
        }
        // A dropped blank line has still been counted, so later line numbers match the text. A
        // line of spaces is not blank in this sense.
        const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !quoted;
        if (!blank)
            records.push_back(std::move(record));
    }
    return std::nullopt;
}

// Doubles inner quotes so that ParseCsv gets the same text back: a"b is written "a""b".
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string q = "\"";
    for (const char c : text) {
        if (c == '"')
            q.push_back('"');
        q.push_back(c);
    }
    return q + "\"";
}

}  // namespace tavolin

namespace tavolin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `s`, blanks around it aside, is one number in decimal or E notation.
bool IsPlainNumber(std::string_view s)
{
    const auto b = s.find_first_not_of(" ");
    if (b == std::string_view::npos)
        return false;
    s = s.substr(b, s.find_last_not_of(" ") - b + 1);
    std::size_t k = 0;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        ++k;
    std::size_t digits = 0;
    for (; k < s.size() && IsDigit(s[k]); ++k)
        ++digits;
    if (k < s.size() && s[k] == '.')
        for (++k; k < s.size() && IsDigit(s[k]); ++k)
            ++digits;
    // Digits count on both sides of the point, so "5." and ".5" pass while "." and "+" do not.
    if (digits == 0)
        return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        const std::size_t start = k;
        for (; k < s.size() && IsDigit(s[k]); ++k) {
        }
        if (k == start)
            return false;
    }
    return k == s.size();
}

}  // namespace

std::string CsvTextField(std::string_view text)
{
    std::string s;
    for (std::size_t k = 0; k < text.size();) {
        const auto c = static_cast<unsigned char>(text[k]);
        const std::size_t n = Utf8SequenceLength(text, k);
        // The last case covers U+0080 to U+009F, encoded as C2 80 to C2 9F; n == 2 is tested first
        // so that the second byte is there to read.
        const bool control =
            c < 0x20 || c == 0x7F || (c == 0xC2 && n == 2 && static_cast<unsigned char>(text[k + 1]) < 0xA0);
        if (n == 0 || control) {
            static const char* hex = "0123456789ABCDEF";
            s += "\\x";
            s.push_back(hex[c >> 4]);
            s.push_back(hex[c & 0xF]);
            // Only one byte is consumed, so the next one is judged on its own. A tab comes out as
            // \x09.
            ++k;
        } else {
            s.append(text.substr(k, n));
            k += n;
        }
    }
    // Control characters are escaped above, so a tab or CR can no longer start a formula.
    if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@') && !IsPlainNumber(s))
        s.insert(s.begin(), '\'');
    // Quoting comes last so that the apostrophe ends up inside the quotes: =A,B becomes "'=A,B",
    // while -5 is a number and stays bare.
    return CsvField(s);
}

}  // namespace tavolin
