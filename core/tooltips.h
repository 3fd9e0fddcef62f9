#pragma once

#include <array>
#include <string_view>

namespace tavolin {

// The tool tips that never change, by the designer name of their control, for the desktop
// windows and the page alike. Those that say what is in force (the exposure options', the
// chart's) are the window model's (mainwindowmodel.h).
struct StaticToolTip {
    std::string_view control;  // "Command2", "Form9.Command2"
    std::string_view text;
};

inline constexpr std::array<StaticToolTip, 2> kStaticToolTips{{
    {"Command2", "  -- bye -- "},
    {"Form9.Command2", " やめます "},
}};

// The tool tip of a control; empty for a control that has none of these.
constexpr std::string_view StaticToolTipOf(std::string_view control)
{
    for (const StaticToolTip& t : kStaticToolTips)
        if (t.control == control)
            return t.text;
    return {};
}

}  // namespace tavolin
