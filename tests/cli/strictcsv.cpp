/*
 * Splits CSV text into records of unquoted field values in one forward pass, stopping at the first
 * error with its line number. The `ends` argument picks between two grammars: CsvLineEnds::Any
 * tolerates a byte order mark, mixed line ends, blank lines and a missing final line end, while
 * otherwise CRLF must close each record. Records read before an error stay in `records`.
 */
#include "strictcsv.h"

namespace tavolin {

std::optional<std::string> ReadStrictCsv(std::string_view text, CsvLineEnds ends,
                                         std::vector<StrictCsvRecord>& records)
{
    records.clear();
    const bool any = ends == CsvLineEnds::Any;
    if (any && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // The length of the line end at `k`, 0 for none.
    const auto lineEnd = [&](std::size_t k) -> std::size_t {
        if (k >= text.size())
            return 0;
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            return 2;
        // CR LF was tested first, so it counts as one line end, not two. Outside Any, a lone CR or
        // LF gives 0.
        return any && (text[k] == '\r' || text[k] == '\n') ? 1 : 0;
    };
    int line = 1;
    // Captures `line` by reference, so the message names the line reached when it is called.
    const auto fail = [&line](const char* why) { return std::to_string(line) + ": " + why; };
    std::size_t pos = 0;
    while (pos < text.size()) {
        StrictCsvRecord record{line, {}};
        bool blank = true;  // so far one unquoted empty field
        for (;;) {
            std::string field;
            if (text[pos] == '"') {
                blank = false;
                ++pos;
                for (;;) {
                    if (pos >= text.size())
                        return fail("unterminated quote");
                    if (text[pos] == '"') {
                        // A doubled quote stands for one: "a""b" yields a"b.
                        if (pos + 1 < text.size() && text[pos + 1] == '"') {
                            field += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    // Line ends inside quotes are kept as written but still advance the count, so
                    // later records get their true line.
                    if (const std::size_t n = lineEnd(pos)) {
                        field.append(text.substr(pos, n));
                        pos += n;
                        ++line;
                        continue;
                    }
                    field += text[pos++];
                }
            } else {
                while (pos < text.size() && text[pos] != ',' && lineEnd(pos) == 0) {
                    if (!any && (text[pos] == '"' || text[pos] == '\r' || text[pos] == '\n'))
                        return fail("quote or line break in an unquoted field");
                    field += text[pos++];
                }
                blank = blank && field.empty();
            }
            record.fields.push_back(std::move(field));
            if (pos >= text.size()) {
                if (!any)
                    return fail("the last record does not end with CRLF");
                break;
            }
            if (text[pos] == ',') {
                blank = false;
                ++pos;
                // A comma at the very end still opens an empty field, so `a,` has two. Leaving
                // here also keeps the next pass from reading text[pos] beyond the end.
                if (pos >= text.size()) {
                    if (!any)
                        return fail("the last record does not end with CRLF");
                    record.fields.emplace_back();
                    break;
                }
                continue;
            }
            const std::size_t n = lineEnd(pos);
            // Reached only after a quoted field, as in "a"b; an unquoted one stops just at a
            // comma, a line end or the end of the text.
            if (n == 0)
                return fail("text after a closing quote");
            pos += n;
            ++line;
            break;
        }
        // Under Any an empty line is dropped, but a line holding just "" is kept as one empty
        // field.
        if (!(any && blank))
            records.push_back(std::move(record));
    }
    return std::nullopt;
}

}  // namespace tavolin
