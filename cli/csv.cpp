/*
 * Splits a whole CSV text into records, and quotes single fields for writing. ParseCsv moves one
 * position through the text and counts lines on the way, so that each record and each error can
 * name its line. It stops at the first malformed quote; records completed before that stay in the
 * output vector.
 */
#include "csv.h"

#include "fieldreader.h"

namespace tavolin {

std::optional<std::string> ParseCsv(std::string_view text, std::vector<CsvRecord>& records)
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
                const int quoteLine = line;
                quoted = true;
                ++pos;
                for (;;) {
                    if (pos >= text.size()) {
                        return std::to_string(quoteLine) + " 行目: 引用符 \" が閉じていません";
                    }
                    const char c = text[pos++];
                    if (c == '"') {
                        // A doubled quote stands for one quote and the field goes on; a single one
                        // closes it. So "a""b" reads as a"b.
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
                // Only a separator or the end may follow the closing quote, so "a"b is refused
                // rather than joined to ab.
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r') {
                    return std::to_string(line) + " 行目: 閉じた引用符の後に文字があります";
                }
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
                    field.push_back(text[pos++]);
            }
            record.fields.push_back(std::move(field));
            if (pos >= text.size()) {
                recordEnd = true;
            } else if (text[pos] == ',') {
                // The record stays open after a comma, so a text ending in `a,` still gets a
                // second, empty field.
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
        const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !quoted;
        if (!blank)
            records.push_back(std::move(record));
    }
    return std::nullopt;
}

std::string CsvField(std::string_view text)
{
    // Text without separators, quotes or line breaks goes out unchanged. Otherwise inner quotes
    // are doubled, as ParseCsv expects.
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
