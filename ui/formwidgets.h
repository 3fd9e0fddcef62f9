#pragma once

#include <string_view>
#include <vector>

#include <QColor>
#include <QFont>

#include "layouttable.h"

class QWidget;

namespace tavolin {

// The widgets of one window made from its rows of the layout table (layouttable.h), in the
// table's order, each named by its designer name, placed, and given its font, colours and
// caption; then the Tab order of the table. The window looks its widgets up here by name.
class FormWidgets {
public:
    FormWidgets(QWidget* window, const FormLayout& form);

    // The widget of a control of the table, or null for a name not in it (or of another type).
    QWidget* Widget(std::string_view name) const;
    template <class T> T* Get(std::string_view name) const { return dynamic_cast<T*>(Widget(name)); }

    // The text box of each input row, by TextBox; the result box of each result, by ResultLabel.
    QWidget* Box(TextBox box) const;
    QWidget* Result(ResultLabel label) const;

private:
    QWidget* Make(QWidget* window, const ControlLayout& control);
    void SetTabOrder() const;

    const FormLayout& form_;
    std::vector<QWidget*> widgets_; // in the order of form_.controls
};

// A font and a colour of the table as the toolkit holds them.
QFont LayoutFont(const ControlFont& font);
QColor LayoutColour(Rgb rgb);

} // namespace tavolin
