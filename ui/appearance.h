#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QList>

#include "helperthread.h"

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
// Set up in three steps around the application object, so that the fonts are ready when the
// first window asks for them.
class Appearance {
public:
    // Installs the font substitutions and starts a helper thread that reads fontconfig's
    // configuration and font caches (some ten milliseconds of start-up) and then, as soon as
    // an application object has connected to the display, builds Qt's font database from
    // fontconfig's font list and finds the design families in it. Comes best before the
    // application object, whose construction then overlaps all of that.
    Appearance();
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;
    ~Appearance();

    // Once the application object exists and before any window is built: sets the style
    // and its palette, starts decoding the icon on another helper thread, runs `meanwhile`
    // (other start-up work that needs no font), then waits for the fonts and makes the
    // Japanese font the application's default.
    void SetUp(const std::function<void()>& meanwhile = {});

    // Waits for the icon and makes it the application's. Call after SetUp, before the first
    // window shows.
    void SetIcon();

private:
    // Set when the Appearance ends, so that a font helper still waiting for an application
    // object gives up.
    bool ended_ = false;
    HelperThread fonts_;
    QList<QImage> iconImages_;
    std::unique_ptr<HelperThread> images_;
};

// All three steps at once, where the application object exists already.
void SetUpAppearance();

}  // namespace tavolin
