#pragma once

#include <functional>

namespace tavolin {

// The look the windows are designed for, the same on every desktop: the Fusion style with
// its own light palette (the controls' colours are fixed, so a dark desktop palette would
// hide black captions), the font substitutions, a Japanese default font for message boxes
// and tool tips, and the application icon. Call once, after the application object exists
// and before any window is built. Qt's font database is built on a second thread meanwhile;
// `meanwhile`, when given, runs on this thread beside it, for other start-up work that needs
// no font.
void SetUpAppearance(const std::function<void()>& meanwhile = {});

}  // namespace tavolin
