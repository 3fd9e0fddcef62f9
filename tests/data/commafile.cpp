/*
 * Turns a data file into numbers in separate steps: the file becomes one string, the string is cut
 * into lines or fields, and a field is converted to a double. The functions share no state, and
 * empty pieces are kept so that callers can detect them.
 */
#include "commafile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavolin {

std::string CommaFile::readAll(const std::string& path)
{
    // Binary mode keeps '\r' visible to callers on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> CommaFile::lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

std::vector<std::string> CommaFile::split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The text "1,,2," gives "1", "", "2", "", and an empty text gives one empty field.
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

double CommaFile::number(const std::string& field)
{
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(field, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stod stops at the first unusable character: "12abc" uses 2 of 5 and is refused.
    if (used == 0 || used != field.size())
        throw std::runtime_error("not a number: '" + field + "'");
    return value;
}

}
