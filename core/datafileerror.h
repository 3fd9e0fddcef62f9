#pragma once

#include <string>

#include "messages.h"

namespace tavolin {

// Why a data file could not be loaded, and where. `line` and `field` are 1-based; 0 means
// the failure has no place in the file (it could not be opened, or it is empty).
struct DataFileError {
    std::string file;         // path as it was opened
    tavolin::Message reason;  // what is wrong
    int line = 0;             // line of the file
    int field = 0;            // number of the field in the file's numeric stream

    // One message naming the file, the place and what is wrong, in Japanese.
    std::string Message() const;
    // The same in English.
    std::string English() const;
    // The stable code of what is wrong (file_cannot_open, field_empty, ...).
    std::string_view Code() const { return reason.Key(); }
};

}  // namespace tavolin
