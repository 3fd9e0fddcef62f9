/*
 * Turns JSON text into a tree of JsonValue nodes and refuses doubtful input instead of repairing
 * it. ReadJson clears the result, checks the whole text as UTF-8 and only then lets a Reader walk
 * it from front to back. The reading methods share one position: on success each leaves it just
 * past what it read, so the next can start there. A false return passes straight up through the
 * recursion to ReadJson, which hands back the stored message.
 */
#include "jsonvalue.h"

#include <charconv>
#include <cstdint>

namespace tavolin {

namespace {

// Appends code point `c` as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For example U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A recursive-descent reader over one text; `error` is set at the first fault.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool Document(JsonValue& v)
    {
        Blanks();
        if (!Value(v, 0))
            return false;
        Blanks();
        return pos_ == text_.size() || Fail("text after the value");
    }

    std::string error;

private:
    // The outermost value has depth 0, so 65 nested arrays are read and a value inside the 65th is
    // refused. The limit bounds the recursion of Value, Object and Array, and with it the stack.
    static constexpr int kMaxDepth = 64;

    // Returns false so that a caller can report and leave in one statement. Callers must return at
    // once on false, since a second call would overwrite the first message.
    bool Fail(const char* why)
    {
        error = "offset " + std::to_string(pos_) + ": " + why;
        return false;
    }

    void Blanks()
    {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    bool Literal(std::string_view word)
    {
        // substr stops at the end of the text, so a cut-off "tru" simply compares unequal. Letters
        // after a full match, as in "truex", are left for the caller, which finds no separator or
        // end there.
        if (text_.substr(pos_, word.size()) != word)
            return Fail("unknown literal");
        pos_ += word.size();
        return true;
    }

    // Expects a fresh `v`, because strings and children are appended to what it holds. The first
    // character alone picks the branch; on failure `v` may be partly filled.
    bool Value(JsonValue& v, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nested too deeply");
        if (pos_ >= text_.size())
            return Fail("a value is missing");
        const char c = text_[pos_];
        if (c == '{')
            return Object(v, depth);
        if (c == '[')
            return Array(v, depth);
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = JsonValue::Kind::Null;
            return Literal("null");
        }
        // Anything unrecognised ends up here too, so a stray character is reported by Number as
        // "not a value".
        return Number(v);
    }

    bool Object(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Object;
        ++pos_;
        Blanks();
        // The empty object is accepted only here, before the loop. After a comma the loop insists
        // on a key, so {"a":1,} fails.
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            Blanks();
            if (pos_ >= text_.size() || text_[pos_] != '"')
                return Fail("a key is missing");
            std::string key;
            if (!String(key))
                return false;
            if (v.Find(key))
                return Fail("a key given twice");
            Blanks();
            if (pos_ >= text_.size() || text_[pos_] != ':')
                return Fail("':' is missing");
            ++pos_;
            Blanks();
            JsonValue member;
            if (!Value(member, depth + 1))
                return false;
            member.key = std::move(key);
            v.members.push_back(std::move(member));
            Blanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return Fail("',' or '}' is missing");
        }
    }

    bool Array(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Array;
        ++pos_;
        Blanks();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            Blanks();
            JsonValue item;
            // In [1,] the closing bracket arrives here as the start of a value and is refused.
            if (!Value(item, depth + 1))
                return false;
            v.items.push_back(std::move(item));
            Blanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return Fail("',' or ']' is missing");
        }
    }

    bool Hex4(std::uint32_t& c)
    {
        // Checked once up front so that the loop can read four characters without looking for the
        // end.
        if (pos_ + 4 > text_.size())
            return Fail("\\u needs four hex digits");
        c = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = text_[pos_++];
            c <<= 4;
            if (IsDigit(h))
                c |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                c |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                c |= static_cast<std::uint32_t>(h - 'A' + 10);
            else
                return Fail("\\u needs four hex digits");
        }
        return true;
    }

    // Starts on the opening quote and appends the decoded text to `out`, ending past the closing
    // quote.
    bool String(std::string& out)
    {
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size())
                return Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and pass
            // for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("a raw control character in a string");
            if (c != '\\') {
                // Multi-byte characters are copied byte by byte. ReadJson has already checked
                // them, and none of their bytes can equal a quote or backslash.
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return Fail("unterminated escape");
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!Hex4(cp))
                    return false;
                // A low surrogate is valid only as the second half of a pair, which the branch
                // below consumes, so one met here has no partner.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return Fail("a lone low surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (text_.substr(pos_, 2) != "\\u")
                        return Fail("a lone high surrogate");
                    pos_ += 2;
                    if (!Hex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return Fail("a lone high surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return Fail("an unknown escape");
            }
        }
    }

    bool Number(JsonValue& v)
    {
        const std::size_t start = pos_;
        // Skips a run of digits and tells whether there was at least one.
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-')
            ++pos_;
        // A leading zero stands alone: in "012" the number ends after the 0, and the caller then
        // fails on the 1.
        if (pos_ < text_.size() && text_[pos_] == '0')
            ++pos_;
        else if (!digits())
            return Fail("not a value");
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits())
                return Fail("no digit after '.'");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (!digits())
                return Fail("no digit in the exponent");
        }
        v.kind = JsonValue::Kind::Number;
        v.text = std::string(text_.substr(start, pos_ - start));
        // The grammar has been checked by now, so this only converts. A value such as 1e400 does
        // not fit a double and sets `ec`; the text as written stays in v.text.
        const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), v.number);
        if (ec != std::errc() || end != v.text.data() + v.text.size())
            return Fail("a number out of range");
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const
{
    // Values other than objects have no members and give null. The pointer refers into `members`
    // and is good only until that vector changes.
    for (const JsonValue& member : members)
        if (member.key == name)
            return &member;
    return nullptr;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t k = 0; k < text.size();) {
        const auto b = static_cast<unsigned char>(text[k]);
        std::size_t n = 0;
        std::uint32_t c = 0, min = 0;
        if (b < 0x80) {
            ++k;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 only code
        // points past the limit, so they fall through to the refusal.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3, c = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // k + n is the index of the last continuation byte, so a sequence cut off by the end is
        // refused before it is read.
        if (k + n >= text.size())
            return false;
        for (std::size_t j = 1; j <= n; ++j) {
            const auto t = static_cast<unsigned char>(text[k + j]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // `min` catches overlong forms that the lead byte lets through: E0 80 AF decodes to 0x2F,
        // below 0x800.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        k += n + 1;
    }
    return true;
}

std::optional<std::string> ReadJson(std::string_view text, JsonValue& value)
{
    // Without the reset, members from an earlier read would remain and be taken for duplicate
    // keys.
    value = JsonValue();
    if (!IsValidUtf8(text))
        return "the text is not valid UTF-8";
    Reader reader(text);
    if (!reader.Document(value))
        return reader.error;
    return std::nullopt;
}

}  // namespace tavolin
