#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin {

// A text as a JSON string literal, valid UTF-8 whatever the text holds: quotes, backslashes and
// control characters are escaped, and a byte that is not part of valid UTF-8 (a text typed in
// another encoding) becomes U+FFFD.
std::string JsonString(const std::string& s);

// The length of the valid UTF-8 sequence that starts at byte `k` of `s`, or 0 when none does
// (a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t k);

}  // namespace tavolin
