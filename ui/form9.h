#pragma once

#include <memory>

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavolin {

class FormWidgets;
class MainWindowModel;
class PushButton;
class RoundedRectangle;

// The measured exposure dialog: a modeless tool window owned by the main window (`owner`), so
// that it stays above it while open and keeps out of the taskbar, in which the user types the
// exposure measured at 1 m from the focus, as exposure in C/kg or R or as air kerma in Gy. A
// view: its clicks, its OK with the entry, Cancel and its closing go to the window model
// (MeasuredDialogModel through MainWindowModel), and the main window draws on it what the model
// says. The main window makes it on its first opening.
class Form9 : public QWidget {
public:
    Form9(MainWindowModel& model, QWidget* owner);
    ~Form9() override;

    QLabel* Label1;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QLineEdit* Text1;
    QLabel* Label6;
    RoundedRectangle* Shape1;
    QLabel* Label4;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label3;
    PushButton* Command1;
    PushButton* Command2;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindowModel& model_;
    std::unique_ptr<FormWidgets> widgets_;
};

}  // namespace tavolin
