/*
 * Turns arbitrary bytes into a quoted JSON literal. JsonString escapes ASCII itself and asks
 * Utf8SequenceLength about each higher byte, copying a valid sequence whole and replacing anything
 * else.
 */
#include "jsontext.h"

#include <cstdio>

namespace tavolin {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t k)
{
    const auto b = static_cast<unsigned char>(s[k]);
    if (b < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // E0 followed by less than A0 would be overlong; ED followed by more than 9F would be a
        // surrogate, from U+D800.
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // F0 90 starts at U+10000, and F4 8F ends at U+10FFFF.
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must precede the loop, which reads up to s[k + n - 1].
    if (k + n > s.size())
        return 0;
    for (std::size_t j = 1; j < n; ++j) {
        const auto t = static_cast<unsigned char>(s[k + j]);
        if (t < (j == 1 ? low : 0x80) || t > (j == 1 ? high : 0xBF))
            return 0;
    }
    return n;
}

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        if (c >= 0x80) {
            // JSON text is UTF-8: a byte of a text typed in another encoding becomes U+FFFD.
            const std::size_t n = Utf8SequenceLength(s, k);
            out += n ? s.substr(k, n) : "\\ufffd";
            // A failure skips one byte only, so E3 81 41 gives two replacements and keeps the "A".
            k += n ? n : 1;
            continue;
        }
        ++k;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

}  // namespace tavolin
