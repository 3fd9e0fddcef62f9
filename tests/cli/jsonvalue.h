#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin {

// One value of a JSON text, as ReadJson found it.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's value (UTF-8), or a number as it was written
    std::vector<JsonValue> items;
    std::vector<JsonValue> members;  // of an object, in the order written
    std::string key;                 // of a member: its name

    // The member called `name` of an object, or null.
    const JsonValue* Find(std::string_view name) const;
};

// Reads one JSON text by RFC 8259, written for checking the program's JSON from outside and
// strict where readers may differ: the text must be valid UTF-8, strings hold no raw control
// character and only the standard escapes (a \u surrogate must be one of a pair), numbers have
// no leading zero, "+", bare "." or NaN, an object names a key once, and nothing but blanks
// follows the value. Returns the error with its byte offset, or nothing.
std::optional<std::string> ReadJson(std::string_view text, JsonValue& value);

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace tavolin
