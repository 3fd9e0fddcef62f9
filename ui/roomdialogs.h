#pragma once

class QAction;
class QWidget;

namespace tavolin {

class ExamTableDialog;
class MainWindowModel;
class Module1;
class QaComparisonDialog;

// The chart menu's entries for a room: its exam table with the entrance dose of each exam, and
// its QA measurements against the model. Both are enabled always, since neither works on the
// spectrum on the chart; both compute with the data files in use. Each dialog is made at its
// first opening, a child of the main window.
class RoomDialogs {
public:
    // Appends the two entries to `chart`'s context menu; the dialogs belong to `owner`.
    RoomDialogs(QWidget* chart, QWidget* owner, const Module1& module1, const MainWindowModel& model);

    RoomDialogs(const RoomDialogs&) = delete;
    RoomDialogs& operator=(const RoomDialogs&) = delete;

    QAction* ExamTableAction;
    QAction* QaAction;

    // Null before the first opening.
    ExamTableDialog* ExamDialog() const { return exams_; }
    QaComparisonDialog* QaDialog() const { return qa_; }

private:
    void ShowExamTable();
    void ShowQa();

    QWidget* owner_;
    const Module1& module1_;
    const MainWindowModel& model_;
    ExamTableDialog* exams_ = nullptr;
    QaComparisonDialog* qa_ = nullptr;
};

}  // namespace tavolin
