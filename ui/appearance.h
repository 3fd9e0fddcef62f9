#pragma once

namespace tavolin {

// The look the windows are designed for, the same on every desktop: Qt's classic Windows
// style with its own light palette (the controls' colours are fixed, so a dark desktop
// palette would hide black captions), the font substitutions, a Japanese default font for
// message boxes and tool tips, and the application icon. The classic style draws the controls
// the forms were laid out for: a frame's caption interrupts its etched border (trailing blanks
// in a caption widen the gap), text boxes are sunken, and a button is filled flat with its
// background colour inside a raised bevel. It draws them with plain lines and fills, which
// costs the first paint less than a style of gradients and images.
//
// Call once the application object exists and before any window is built or shown.
void SetUpAppearance();

}  // namespace tavolin
