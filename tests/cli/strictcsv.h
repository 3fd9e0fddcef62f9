#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// One record of a CSV text, with the line it starts on (1-based).
struct StrictCsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// How the records of a CSV text end.
enum class CsvLineEnds {
    // As a program writes CSV: every record, the last too, ends with CRLF; a quote, CR or LF
    // anywhere but inside a quoted field is an error.
    CrLf,
    // As a user's file may come: LF, CRLF or a lone CR ends a record (and counts as one line,
    // inside a quoted field too), the last may end without one, a UTF-8 byte-order mark at the
    // start is dropped, a line that is entirely empty is no record, and a quote inside an
    // unquoted field is an ordinary character.
    Any,
};

// Reads CSV by RFC 4180, written for checking the program's CSV from outside: a field that
// starts with a double quote runs to the closing quote, holds commas, line breaks and doubled
// quotes, and must be followed by a comma or the record's end. Returns the error with its line
// ("3: unterminated quote"), or nothing when `records` holds the whole text.
std::optional<std::string> ReadStrictCsv(std::string_view text, CsvLineEnds ends,
                                         std::vector<StrictCsvRecord>& records);

}  // namespace tavolin
