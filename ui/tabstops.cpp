/*
 * Matches each button's focus policy to its checked state, once at the call and again on every
 * toggle.
 */
#include "tabstops.h"

#include <QRadioButton>

namespace tavolin {

namespace {

void SetPolicy(QRadioButton* button)
{
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

void KeepOneTabStop(std::initializer_list<QRadioButton*> group)
{
    KeepOneTabStop(std::span<QRadioButton* const>(group.begin(), group.size()));
}

void KeepOneTabStop(std::span<QRadioButton* const> group)
{
    for (QRadioButton* button : group) {
        SetPolicy(button);
        // With the button as context object, the connection ends when the button is destroyed.
        QObject::connect(button, &QAbstractButton::toggled, button, [button] { SetPolicy(button); });
    }
}

}  // namespace tavolin
