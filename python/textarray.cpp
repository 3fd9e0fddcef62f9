/*
 * Counts and decodes UTF-8 for numpy's fixed-width text arrays.
 */
#include "textarray.h"

namespace tavolin {

std::size_t CodePoints(std::string_view utf8)
{
    std::size_t n = 0;
    // Continuation bytes look like 10xxxxxx, so counting the other bytes counts characters.
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void WriteUcs4(std::string_view utf8, std::uint32_t* out)
{
    // The texts come from Python str objects, so they are valid UTF-8.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // For the bytes C3 A9, the lead leaves 3, and 3 << 6 | 0x29 gives E9, the letter é.
        std::uint32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t j = 1; j < length && i + j < utf8.size(); ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3F);
        *out++ = cp;
        i += length;
    }
}

}  // namespace tavolin
