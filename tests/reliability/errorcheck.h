#pragma once

#include <string>
#include <string_view>

#include "datafileerror.h"

namespace tavolin {

// True when `text` is valid UTF-8 and holds no control character other than the line break
// and the tab, so that a message box shows it as it is and nothing of it is lost or garbled.
bool IsDisplayableText(std::string_view text);

// What is wrong with a data file parser's error for the file contents `text`, or "" when the
// error is clear: it names `fileName`, says why, and gives a place inside the file (field
// 1..`neededFields`, a line from `firstLine` to the last line of `text`, or the one after
// it when the file ends early), and its message
// names the file and the place. Whether the message is displayable is IsDisplayableText's
// question, asked separately.
std::string DataFileErrorProblems(const DataFileError& error, std::string_view text,
                                  const std::string& fileName, int neededFields, int firstLine);

// The number of lines of `text` as the loaders count them: LF, CRLF and a lone CR each end one.
int LineCount(std::string_view text);

} // namespace tavolin
