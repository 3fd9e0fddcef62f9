#pragma once

#include <string>

namespace tavolin {

// A text as a JSON string literal, valid UTF-8 whatever the text holds: quotes, backslashes and
// control characters are escaped, and a byte that is not part of valid UTF-8 (a text typed in
// another encoding) becomes U+FFFD.
std::string JsonString(const std::string& s);

}  // namespace tavolin
