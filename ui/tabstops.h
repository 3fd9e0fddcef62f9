#pragma once

#include <initializer_list>
#include <span>

class QRadioButton;

namespace tavolin {

// Makes an exclusive group of option buttons one stop of the Tab key: only the selected
// button takes the focus by Tab; the arrow keys still move within the group, and a mouse
// click still focuses any of them.
void KeepOneTabStop(std::initializer_list<QRadioButton*> group);
void KeepOneTabStop(std::span<QRadioButton* const> group);

}  // namespace tavolin
