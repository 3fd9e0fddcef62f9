/*
 * Builds the one-line text of a data file error, with one shared routine joining file, place and
 * reason in the language asked for.
 */
#include "datafileerror.h"

namespace tavolin {

namespace {

// The frame of the message around the reason, in one language.
std::string Framed(const DataFileError& e, bool japanese)
{
    const auto text = [japanese](const tavolin::Message& m) { return japanese ? m.Japanese() : m.English(); };
    std::string m = text(tavolin::Message(MessageCode::DataFileCannotLoad, {Arg("file", e.file)}));
    if (e.line > 0) {
        m += text(tavolin::Message(MessageCode::DataFilePlaceLine, {Arg("line", std::to_string(e.line))}));
        if (e.field > 0)
            m += text(tavolin::Message(MessageCode::DataFilePlaceField, {Arg("field", std::to_string(e.field))}));
    }
    return m + text(tavolin::Message(MessageCode::DataFileReason, {Arg("reason", text(e.reason))}));
}

}  // namespace

std::string DataFileError::Message() const { return Framed(*this, true); }

std::string DataFileError::English() const { return Framed(*this, false); }

}  // namespace tavolin
