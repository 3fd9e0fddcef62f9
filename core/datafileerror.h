#pragma once

#include <string>

namespace tavolin {

// Why a data file could not be loaded, and where. `line` and `field` are 1-based; 0 means
// the failure has no place in the file (it could not be opened, or it is empty).
struct DataFileError {
    std::string file;    // path as it was opened
    std::string reason;  // what is wrong, in Japanese
    int line = 0;        // line of the file
    int field = 0;       // number of the field in the file's numeric stream

    // One message naming the file, the place and what is wrong.
    std::string Message() const;
};

}  // namespace tavolin
