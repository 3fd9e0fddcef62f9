#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace tavolin {

// One record of a CSV file, with the line it starts on.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// Splits CSV text (RFC 4180: commas, CRLF or LF record ends, fields in double quotes may hold
// commas, line breaks and doubled quotes) into records. Lines that are entirely empty are
// skipped. Nothing on success, else the reason and line of an unterminated quote or of text
// after a closing quote.
std::optional<Message> ParseCsv(std::string_view text, std::vector<CsvRecord>& records);

// The reasons a CSV record is refused, for the line (from 1) they are found on; every CSV reader
// gives the same ones.
Message CsvUnclosedQuote(int line);
Message CsvTextAfterQuote(int line);
std::string CsvUnclosedQuoteText(int line);
std::string CsvTextAfterQuoteText(int line);

// A field as CSV writes it: quoted when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// A text field (an echoed input, a warning) as the output writes it, so that any reader shows
// it as the text it is: a control character, or a byte that is not part of valid UTF-8, is
// written as \xNN, and a text a spreadsheet would take for a formula (starting with =, +, -
// or @, and not a number) gets a leading apostrophe. Then as CsvField.
std::string CsvTextField(std::string_view text);

}  // namespace tavolin
