// The native text-to-number rule for the comparison with the WebAssembly module: reads one
// text per line, hex-encoded (so that any byte, line breaks among them, can be given), and
// writes the bits of each number as 16 hex digits, a line each.
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "textnumber.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string text;
        for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
            const int hi = HexDigit(line[k]);
            const int lo = HexDigit(line[k + 1]);
            if (hi < 0 || lo < 0) {
                std::cerr << "not lower-case hex: " << line << '\n';
                return 2;
            }
            text.push_back(static_cast<char>(hi * 16 + lo));
        }
        const double v = tavolin::TextToNumber(text);
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char out[17];
        for (int k = 0; k < 16; ++k)
            out[k] = "0123456789abcdef"[(bits >> (60 - 4 * k)) & 15];
        out[16] = '\0';
        std::cout << out << '\n';
    }
    return 0;
}
