/*
 * Reads files back and builds shell words for the command line tests.
 */
#include "commandrun.h"

#include <fstream>
#include <sstream>

namespace tavolin {

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quote(const std::string& word)
{
    std::string q = "'";
    // A quote mark closes the word, adds an escaped one and reopens it: a'b gives 'a'\''b'.
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace tavolin
