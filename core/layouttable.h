#pragma once

#include <array>
#include <string_view>

#include "inputtable.h"

namespace tavolin {

// The layout of the main window as both front ends build it, in twips from the window's client
// area (15 to a pixel). So far the rows of the six inputs and the options: the windows place
// them from here, and the page takes their captions from here; the rest of the controls are
// still laid out by each front end.

// One input row: its caption label (centred on its text), the box and the unit label, with the
// caption and unit from the input table.
struct InputRowLayout {
    TextBox box;
    std::string_view captionName;  // designer name of the caption label
    int captionLeft, top;          // the caption's and the unit's top
    int boxTop, boxHeight;         // the box is kBoxLeft..kBoxLeft + kBoxWidth wide
    bool blueBox;                  // the target angle's box is blue, the others dark blue
    std::string_view unitName;     // designer name of the unit label
    int unitLeft;
};
inline constexpr int kInputBoxLeft = 3480;
inline constexpr int kInputBoxWidth = 975;

// From the top of the panel down.
inline constexpr std::array<InputRowLayout, kTextBoxCount> kInputRows{{
    {TextBox::Text5, "Label1(0)", 1560, 2520, 2400, 420, true, "Label5", 4560},
    {TextBox::Text2, "Label2(1)", 1245, 3000, 2880, 390, false, "Label7", 4560},
    {TextBox::Text3, "Label3", 1200, 3480, 3360, 405, false, "Label8", 4515},
    {TextBox::Text4, "Label4", 1680, 3960, 3840, 405, false, "Label9", 4515},
    {TextBox::Text1, "Label1(1)", 2160, 4440, 4320, 405, false, "Label6", 4545},
    {TextBox::Text6, "Label1(3)", 1590, 4920, 4800, 405, false, "Label16", 4500},
}};

// The option buttons whose captions are the input table's names of a choice, by designer name.
struct OptionCaption {
    std::string_view name;
    std::string_view caption;
};
inline constexpr std::array<OptionCaption, 5> kOptionCaptions{{
    {"Option7", kRectifierNames[1]},
    {"Option8", kRectifierNames[2]},
    {"Option9", kRectifierNames[3]},
    {"Option4", kExposureSourceNames[1]},
    {"Option5", kExposureSourceNames[2]},
}};

}  // namespace tavolin
