#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin {

// Reads the numeric fields of a data file one after another, whatever the line structure.
// Fields are separated by commas or line breaks (LF, CRLF or CR), with optional blanks
// around them; the text between two separators is one field.
class FieldReader {
public:
    enum class Status { Ok, End, Empty, NotANumber, Overflow };

    // `text` must outlive the reader. `firstLine` is the file line `text` starts on.
    FieldReader(std::string_view text, int firstLine);

    // Reads the next field into `value`. End: the text is used up. Empty: the field holds
    // nothing but blanks (`value` is 0). NotANumber: the field holds something other than one
    // number; Overflow: its number is beyond double range.
    Status Next(double& value);

    // Whether the field last read was the last of its line: a line break or the end of the
    // text follows it.
    bool EndsLine() const { return endsLine_; }
    // What follows the field last read on its line, without the separator after the field.
    std::string_view RestOfLine() const;
    // Whether nothing but blanks and line breaks follows the field last read.
    bool OnlyBlankLinesFollow() const;

    // Line of the field last read, 1-based.
    int Line() const { return fieldLine_; }
    // The text of the field last read, without the blanks around it.
    std::string_view FieldText() const { return fieldText_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_;
    int fieldLine_;
    std::string_view fieldText_;
    bool endsLine_ = false;
};

// Drops a UTF-8 byte-order mark at the start of a file's text.
std::string_view SkipByteOrderMark(std::string_view text);

}  // namespace tavolin
