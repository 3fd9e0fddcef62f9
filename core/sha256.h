#pragma once

#include <string>
#include <string_view>

namespace tavolin {

// The SHA-256 digest of `data` (FIPS 180-4) as 64 lower-case hex digits: what a QA record
// keeps to say exactly which data file a result came from.
std::string Sha256Hex(std::string_view data);

}  // namespace tavolin
