#pragma once

#include <QColor>
#include <QWidget>

namespace tavolin {

// An outline-only rounded rectangle filling the widget (the dialog's `Shape1`), drawn
// behind the controls it groups.
class RoundedRectangle : public QWidget {
public:
    RoundedRectangle(const QColor& border, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor border_;
};

}  // namespace tavolin
