#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calculation.h"

namespace tavolin {

class Module1;
class Window;

// What the measured-exposure dialog (Form9) decides, without a toolkit: the unit in force,
// whether it is shown, and what its OK, Cancel and closing do to Module1. The main window's
// model (mainwindowmodel.h) owns it and hands it the dialog's events; it draws on the same
// Window as the main window.
class MeasuredDialogModel {
public:
    MeasuredDialogModel(Module1& module1, Window& window);

    // The opening from the main window: an empty entry, the unit C/kg, the dialog shown.
    void Open();

    // A click on one of the unit options: the unit label beside the entry follows.
    void SelectUnit(MeasuredUnit unit);

    // The dialog's OK with the entry as it stands: a value Module1 accepts is stored in C/kg and
    // selects the measured source, and the entry comes back trimmed, with its unit ("2 R");
    // anything else selects the output table and gives nothing. The dialog hides either way.
    std::optional<std::string> Ok(std::string_view entry);

    // Cancel: the output table is in force again and the dialog hides.
    void Cancel();

    // The window system closed the dialog: the same as Cancel, but the dialog has hidden itself.
    void Closed();

    bool Shown() const { return shown_; }
    MeasuredUnit Unit() const { return unit_; }

private:
    Module1& module1_;
    Window& window_;
    MeasuredUnit unit_ = MeasuredUnit::CoulombPerKg;
    bool shown_ = false;
};

// The entry without the white space around it that a person does not see as part of it: tab to
// carriage return, the space, U+0085 and the Unicode space, line and paragraph separators (the
// Unicode White_Space characters). Text that is not UTF-8 is kept as it is.
std::string TrimmedEntry(std::string_view entry);

}  // namespace tavolin
