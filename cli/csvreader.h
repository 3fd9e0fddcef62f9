#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "csv.h"

namespace tavolin {

// Reads CSV records one at a time, by the rules of ParseCsv, from a file or from text in
// memory. It holds one record and a fixed buffer at a time, so a file of any size is read in
// memory bounded by its longest record; a record longer than kMaxRecordBytes is an error, as is
// a failed read (with the system's reason), never the end of the file.
class CsvReader {
public:
    static constexpr std::size_t kMaxRecordBytes = 16 * 1024 * 1024;

    enum class Status { Record, End, Error };

    // Reads the file open as `fd`, which the reader does not close.
    explicit CsvReader(int fd);
    // Reads `text`, which must outlive the reader.
    explicit CsvReader(std::string_view text);

    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next record that is not an empty line; on Error, Error() says why and where.
    Status Next(CsvRecord& record);
    const std::string& Error() const { return error_; }

private:
    // The next byte, or nothing at the end of the input or on a failed read (then failed_).
    std::optional<char> Get();
    std::optional<char> Peek();
    bool Fill();

    int fd_ = -1;
    std::string_view text_;
    char buffer_[65536];
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool atEnd_ = false;
    bool started_ = false;
    bool failed_ = false;
    int readErrno_ = 0;
    int line_ = 1;
    std::string error_;
};

}  // namespace tavolin
