#pragma once

#include <string>
#include <vector>

namespace tavolin {

// Minimal reader for the small comma-separated data files, written for the
// tests so that they check the shipped files without the program's own loader.
class CommaFile {
public:
    // The whole file as text; throws if it cannot be opened.
    static std::string readAll(const std::string& path);

    // Splits text at every '\n' (a trailing '\r' is dropped from each line).
    // A final line break yields no extra empty line.
    static std::vector<std::string> lines(const std::string& text);

    // Splits at every occurrence of any character of separators; an empty
    // piece between two separators, or after a final one, is kept as "".
    static std::vector<std::string> split(const std::string& text, const std::string& separators = ",");

    // The field as a number; throws unless the whole field is a number.
    static double number(const std::string& field);
};

}
