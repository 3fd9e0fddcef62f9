#pragma once

#include <string_view>

#include <QString>

#include "layouttable.h"

namespace tavolin {

// A text of the core's tables as Qt holds it.
inline QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The fixed caption of a control by its designer name, from kControlCaptions.
inline QString CaptionOf(std::string_view name)
{
    return FromView(ControlCaptionOf(name));
}

}  // namespace tavolin
