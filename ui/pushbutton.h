#pragma once

#include <QPushButton>

namespace tavolin {

// A push button that Return and Enter press when it has the focus, as Space does. It is
// never a default button: a window's Enter key presses only the focused button.
class PushButton : public QPushButton {
public:
    PushButton(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavolin
