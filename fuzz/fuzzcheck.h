#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavolin {

// Stops the fuzz run on a broken property: libFuzzer saves the input that did it as a crash.
inline void Require(bool holds, const std::string& what)
{
    if (holds)
        return;
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n", what.c_str());
    std::abort();
}

// Whether the data-file targets check that error messages are displayable text. Setting
// TAVOLIN_FUZZ_SKIP_MESSAGE_TEXT=1 lets them go on looking for other faults while a raw
// quoted field in the messages is a known, open finding (fuzz/README.md).
inline bool CheckMessageText()
{
    static const bool check = [] {
        const char* skip = std::getenv("TAVOLIN_FUZZ_SKIP_MESSAGE_TEXT");
        return skip == nullptr || std::string(skip) != "1";
    }();
    return check;
}

} // namespace tavolin
