#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace tavolin {

class PushButton;

// Builders for the controls of the two windows, each named after its designer name (the
// object name), placed in logical pixels and given its font and colours.

enum class LabelBackground {
    Transparent,  // the parent shows through
    Opaque,       // filled with the window's background colour
};

// Sets the colour of a widget's own text (labels, option captions, frame captions, entries).
void SetTextColour(QWidget* widget, const QColor& colour);

// Fills a widget with its own background colour.
void SetBackground(QWidget* widget, const QColor& colour);

// A label sized to its text, its top-left corner at `topLeft`.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint topLeft,
                  const QFont& font, const QColor& colour, LabelBackground background);

// A frame with a caption (a group box) holding an exclusive group of option buttons.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect place,
                     const QFont& font, const QColor& captionColour);

QRadioButton* MakeOption(QWidget* frame, const char* name, const QString& text, QRect place,
                         const QFont& font, const QColor& colour);

// A single-line entry with centred text.
QLineEdit* MakeTextBox(QWidget* parent, const char* name, QRect place, const QFont& font,
                       const QColor& colour);

PushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place,
                       const QFont& font, const QColor& background);

}  // namespace tavolin
