#pragma once

#include <functional>

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavolin {

class Module1;
class PushButton;
class RoundedRectangle;

// The measured exposure dialog: a modeless tool window without owner in which the user
// types the exposure measured at 1 m from the focus, as exposure in C/kg or R or as air
// kerma in Gy. Its OK hands the text to the core, which stores it in C/kg; anything the
// core refuses, Cancel and closing the window all return the main window to the output
// table. It is made on its first opening and afterwards only hidden and shown again.
class Form9 : public QWidget {
public:
    // `backToOutputData` selects "平均的出力データを利用" in the main window, which sets
    // ExposureSource = 2 as its click does. `accepted` follows an OK whose value the core
    // stored, with the entry and its unit as the user gave them ("2", "R").
    using AcceptedFunction = std::function<void(const QString& entry, const QString& unit)>;
    Form9(Module1& model, std::function<void()> backToOutputData, AcceptedFunction accepted);

    // The opening from the main window, after it has set ExposureSource = 1: empties the
    // entry, selects C/kg and shows the dialog with the focus on OK.
    void Open();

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
    void SetUnitLabel(const QString& unit);
    void Command1Click();
    void Command2Click();

    Module1& model_;
    std::function<void()> backToOutputData_;
    AcceptedFunction accepted_;
};

}  // namespace tavolin
