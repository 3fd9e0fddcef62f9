#pragma once

#include <QDialog>

#include "beamquality.h"

class QLabel;

namespace tavolin {

// The beam-quality dialog: the beam quality of the spectrum last computed, as figures with units. It is
// window-modal to the main window, so the spectrum it describes cannot change or be reset
// while it is open, and it is opened with QDialog::open(), which returns at once.
class BeamQualityDialog : public QDialog {
public:
    explicit BeamQualityDialog(QWidget* parent);

    // Fills in the figures and opens the dialog: lengths in mm Al to 3 decimals, the
    // homogeneity coefficient to 3, energies in keV to 2, and "—" for a figure that does
    // not exist. `conditions` names the inputs of the OK the spectrum belongs to, `dataFiles`
    // the data files it was computed with, each under its heading (BeamQualityView); an empty
    // one is not shown.
    void Show(const BeamQuality& quality, const QString& conditions = QString(),
              const QString& dataFiles = QString());

    QLabel* Hvl1Value;
    QLabel* Hvl2Value;
    QLabel* HomogeneityValue;
    QLabel* MeanEnergyValue;
    QLabel* EffectiveEnergyValue;
    QLabel* ConditionsText;
    QLabel* DataFilesText;
};

}  // namespace tavolin
