/*
 * Reads CSV records one by one from a file descriptor or from text in memory. Next takes its bytes
 * through Peek and Get, which call Fill when the buffer is used up, so a record may span several
 * buffers. Both return nothing at the end of the input and also after a failed read; failed_ tells
 * the two apart, and Next checks it before it takes a stop for the end. line_ runs on across
 * calls, so that errors name the line in the whole input.
 */
#include "csvreader.h"
#include "csv.h"
#include "messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavolin {

CsvReader::CsvReader(int fd) : fd_(fd) {}

// fd_ stays at -1 here, and a negative descriptor is what makes Fill take from text_ instead of
// reading.
CsvReader::CsvReader(std::string_view text) : text_(text) {}

// Overwrites the buffer from its start, so it may run only once pos_ has reached size_; unread
// bytes would be lost. True means that at least one new byte is there.
bool CsvReader::Fill()
{
    // Both states are final: after the end or a failure no further read is tried, and later calls
    // get the same answer.
    if (atEnd_ || failed_)
        return false;
    if (fd_ < 0) {
        // Text in memory: handed out in pieces of the buffer's size, as a file would be.
        const std::size_t n = std::min(sizeof buffer_, text_.size());
        if (n == 0) {
            atEnd_ = true;
            return false;
        }
        std::memcpy(buffer_, text_.data(), n);
        text_.remove_prefix(n);
        pos_ = 0;
        size_ = n;
        return true;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
            pos_ = 0;
            size_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            atEnd_ = true;
            return false;
        }
        // A signal that interrupts the read before any byte arrived is no failure, so the read is
        // tried again.
        if (errno == EINTR)
            continue;
        // Kept at once, because later library calls may change errno before Next builds its
        // message.
        readErrno_ = errno;
        failed_ = true;
        return false;
    }
}

std::optional<char> CsvReader::Peek()
{
    if (pos_ >= size_ && !Fill())
        return std::nullopt;
    return buffer_[pos_];
}

std::optional<char> CsvReader::Get()
{
    const auto c = Peek();
    if (c)
        ++pos_;
    return c;
}

CsvReader::Status CsvReader::Next(CsvRecord& record)
{
    if (!started_) {
        started_ = true;
        // A UTF-8 byte-order mark before the header.
        if (Peek() && size_ - pos_ >= 3 && std::memcmp(buffer_ + pos_, "\xEF\xBB\xBF", 3) == 0)
            pos_ += 3;
    }
    const auto fail = [&](const std::string& why) {
        error_ = why;
        return Status::Error;
    };
    const auto readFailed = [&] {
        return fail(Message(MessageCode::CsvLineNotRead,
                            {Arg("line", std::to_string(line_)), Arg("reason", std::strerror(readErrno_))})
                        .Japanese());
    };
    for (;;) {
        // Empty lines are skipped here at once, without making a record of each.
        for (auto c = Peek(); c && (*c == '\n' || *c == '\r'); c = Peek()) {
            Get();
            if (*c == '\r' && Peek() == '\n')
                Get();
            ++line_;
        }
        // Set before the fields are read, since a quoted field with line breaks moves line_ on;
        // the record keeps the line it starts on.
        record.line = line_;
        record.fields.clear();
        // Counts the field bytes of the whole record, so many short fields reach the limit just as
        // one long field does. Separators and enclosing quotes are not counted.
        std::size_t bytes = 0;
        bool quoted = false;  // a field in quotes, so that a lone "" is a record and not a blank line
        bool recordEnd = false;
        if (!Peek()) {
            if (failed_)
                return readFailed();
            return Status::End;
        }
        while (!recordEnd) {
            std::string field;
            const auto add = [&](char c) {
                field.push_back(c);
                return ++bytes <= kMaxRecordBytes;
            };
            const auto tooLong = [&] {
                return fail(Message(MessageCode::CsvRecordTooLong,
                                    {Arg("line", std::to_string(record.line)),
                                     Arg("limit", std::to_string(kMaxRecordBytes / (1024 * 1024)))})
                                .Japanese());
            };
            if (Peek() == '"') {
                // An unclosed quote is noticed only at the end of the input, when line_ may be far
                // past it, so the line of the opening quote is kept for the error.
                const int quoteLine = line_;
                quoted = true;
                Get();
                for (;;) {
                    const auto c = Get();
                    if (!c) {
                        if (failed_)
                            return readFailed();
                        return fail(CsvUnclosedQuoteText(quoteLine));
                    }
                    if (*c == '"') {
                        if (Peek() == '"') {
                            Get();
                            if (!add('"'))
                                return tooLong();
                            continue;
                        }
                        break;
                    }
                    // LF, CRLF and a lone CR each end a line, as between the records.
                    if (*c == '\n' || (*c == '\r' && Peek() != '\n'))
                        ++line_;
                    if (!add(*c))
                        return tooLong();
                }
                const auto next = Peek();
                if (next && *next != ',' && *next != '\n' && *next != '\r')
                    return fail(CsvTextAfterQuoteText(line_));
            } else {
                // A stretch of the buffer at a time, up to the next separator.
                while (Peek()) {
                    std::size_t end = pos_;
                    while (end < size_ && buffer_[end] != ',' && buffer_[end] != '\n' && buffer_[end] != '\r')
                        ++end;
                    field.append(buffer_ + pos_, end - pos_);
                    bytes += end - pos_;
                    pos_ = end;
                    if (bytes > kMaxRecordBytes)
                        return tooLong();
                    // Stopping before size_ means a separator was found. Otherwise the buffer ran
                    // out, and the field may go on in the next one, which Peek loads.
                    if (end < size_)
                        break;
                }
            }
            // A failed read leaves the loops above just as the end of the input does. Without this
            // check a record cut off in the middle would be handed out as a whole one.
            if (failed_)
                return readFailed();
            record.fields.push_back(std::move(field));
            const auto sep = Get();
            if (!sep) {
                if (failed_)
                    return readFailed();
                recordEnd = true;
            } else if (*sep == ',') {
                // A comma is followed by one more field even when the input ends there, so `a,`
                // gives the two fields a and an empty one.
                if (!Peek()) {
                    if (failed_)
                        return readFailed();
                    record.fields.emplace_back();
                    recordEnd = true;
                }
            } else {
                if (*sep == '\r' && Peek() == '\n')
                    Get();
                ++line_;
                recordEnd = true;
            }
        }
        const bool blank = record.fields.size() == 1 && record.fields[0].empty() && !quoted;
        if (!blank)
            return Status::Record;
    }
}

}  // namespace tavolin
