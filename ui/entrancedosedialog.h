#pragma once

#include <array>
#include <functional>

#include <QDialog>

#include "entrancedoseview.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavolin {

// The entrance-dose dialog: the entrance surface air kerma and dose of the spectrum on the chart, for a
// focus-skin distance, a field size and, if measured, the HVL1. Window-modal to the main window,
// like the beam-quality dialog, so the OK it describes cannot change while it is open. It draws
// what `compute` gives for its entries and computes nothing itself.
class EntranceDoseDialog : public QDialog {
public:
    using Compute = std::function<EntranceDoseView(const EntranceDoseEntries&)>;

    EntranceDoseDialog(QWidget* parent, Compute compute);

    // Opens the dialog with the entries as last left and the figures for them.
    void Show();

    // Recomputes with the entries as they stand.
    void Recompute();

    std::array<QLineEdit*, std::tuple_size_v<EntranceDoseEntries>> Entries{};  // the entrance-dose rows of kInputFields
    std::array<QLabel*, CountOf(FigureKind::EntranceDose)> Values{};         // the entrance-dose rows of kFigures
    QLabel* ConditionsText;
    QLabel* WarningsText;
    QPushButton* ComputeButton;

private:
    Compute compute_;
};

}  // namespace tavolin
