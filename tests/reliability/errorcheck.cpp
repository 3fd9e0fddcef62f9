/*
 * Judges the errors a data file parser returns, not the parsing itself. One function walks a byte
 * string and accepts or refuses it as showable text. Another holds an error against the input that
 * caused it and returns a list of complaints, taking the highest allowed line number from the line
 * counter. No state is kept between calls.
 */
#include "errorcheck.h"

namespace tavolin {

bool IsDisplayableText(std::string_view text)
{
    std::size_t k = 0;
    while (k < text.size()) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
                return false;
            ++k;
            continue;
        }
        // Lead byte: the sequence length and the smallest code point it may encode (no
        // overlong forms), as UTF-8 defines them.
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, which also keeps the reads of text[k
        // + j] below in bounds.
        if (k + length > text.size())
            return false;
        for (std::size_t j = 1; j < length; ++j) {
            const auto d = static_cast<unsigned char>(text[k + j]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // E0 80 80 passes the byte checks but decodes to 0, below its least value 0x800, so it
        // fails here.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // C1 controls, U+0080..U+009F.
        if (cp < 0xA0)
            return false;
        k += length;
    }
    return true;
}

int LineCount(std::string_view text)
{
    int lines = 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // In CRLF the CR is skipped and the LF counts, so "a\r\nb\rc" has 3 lines. Empty text has
        // 1, and a break at the very end opens one more.
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')))
            ++lines;
    }
    return lines;
}

std::string DataFileErrorProblems(const DataFileError& error, std::string_view text,
                                  const std::string& fileName, int neededFields, int firstLine)
{
    std::string problems;
    // Collects complaints instead of stopping at the first, so one result shows every check that
    // failed.
    const auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
    if (error.file != fileName)
        add("names the file \"" + error.file + "\" instead of \"" + fileName + "\"");
    if (error.reason.Japanese().empty() || error.reason.English().empty())
        add("gives no reason");
    if (error.field < 1 || error.field > neededFields)
        add("field " + std::to_string(error.field) + " is outside 1.." + std::to_string(neededFields));
    // A file that ends too early may be reported on the line after its last, where the next
    // field would have been.
    const bool endsEarly = error.reason.Code() == MessageCode::FileEndsEarly;
    // For "a\nb" the limit is 2, or 3 when the file ends early.
    const int lastLine = LineCount(text) + (endsEarly ? 1 : 0);
    if (error.line < firstLine || error.line > lastLine)
        add("line " + std::to_string(error.line) + " is outside " + std::to_string(firstLine) + ".." +
            std::to_string(lastLine));
    const std::string message = error.Message();
    if (message.find(fileName) == std::string::npos)
        add("the message does not name the file");
    if (message.find(std::to_string(error.line) + " 行目") == std::string::npos ||
        message.find("第 " + std::to_string(error.field) + " 項目") == std::string::npos)
        add("the message does not give the line and the field");
    return problems;
}

} // namespace tavolin
