/*
 * Builds child controls owned by their parent and colours them by changing a copy of the widget's
 * palette and setting it back, so the other roles stay as they were. The builders set the object
 * name and font first, then colours and place. None of them calls show, so a control added to a
 * parent already visible stays hidden until the caller shows it.
 */
#include "widgetlook.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "pushbutton.h"

namespace tavolin {

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // The Disabled group is left out, so a disabled widget keeps its greyed text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Which of these three roles draws the text depends on the widget's class and style.
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour)
{
    // Buttons, option buttons among them, fill with the Button role, other widgets with
    // the Window role.
    QPalette palette = widget->palette();
    // With no group given, setColor covers all three groups, so the background stays the same when
    // disabled.
    palette.setColor(QPalette::Window, colour);
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QPoint topLeft,
                  const QFont& font, const QColor& colour, LabelBackground background)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    SetTextColour(label, colour);
    label->setAutoFillBackground(background == LabelBackground::Opaque);
    label->move(topLeft);
    // Comes after the font and format, which decide the size; a later change of text does not
    // resize the label.
    label->adjustSize();
    return label;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, QRect place,
                     const QFont& font, const QColor& captionColour)
{
    // The font comes before the caption: a caption is measured as soon as it is set.
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFont(font);
    frame->setTitle(caption);
    SetTextColour(frame, captionColour);
    frame->setGeometry(place);
    return frame;
}

QRadioButton* MakeOption(QWidget* frame, const char* name, const QString& text, QRect place,
                         const QFont& font, const QColor& colour)
{
    // Radio buttons with the same parent exclude each other, so the frame passed here defines the
    // group.
    auto* option = new QRadioButton(text, frame);
    option->setObjectName(QString::fromLatin1(name));
    option->setFont(font);
    SetTextColour(option, colour);
    option->setGeometry(place);
    return option;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, QRect place, const QFont& font,
                       const QColor& colour)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(font);
    SetTextColour(box, colour);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(place);
    return box;
}

PushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place,
                       const QFont& font, const QColor& background)
{
    auto* button = new PushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(font);
    QPalette palette = button->palette();
    // Only the Button role changes; the caption keeps the colour the palette already had.
    palette.setColor(QPalette::Button, background);
    button->setPalette(palette);
    button->setGeometry(place);
    return button;
}

}  // namespace tavolin
