#pragma once

#include <array>
#include <string>
#include <vector>

#include "filtration.h"
#include "inputtable.h"
#include "messages.h"

namespace tavolin {

// The texts of the inputs, indexed by Index(TextBox): the main window's six boxes, then the
// entrance-dose dialog's.
using BoxTexts = std::array<std::string, kInputCount>;

// The inputs as they are at start-up: the main window's boxes with their defaults, the
// optional inputs empty.
BoxTexts DefaultBoxTexts();

// Rectifier types: 1 constant potential, 2 three-phase 12-pulse, 3 single-phase full-wave.
// Any other value is modelled as single-phase full-wave, and takes that type's column and
// reference filtration of the output table.
constexpr int ModelledRectifierType(int type) { return type == 1 || type == 2 ? type : 3; }

// The inputs of one computation, corrected and in the units the model uses.
struct TubeSettings {
    double kVp = 0;         // peak tube voltage, kV, within 30..150
    double angleDeg = 0;    // target angle, degrees
    double cotA = 0;        // cotangent of the target angle (infinite or NaN when undefined)
    FilterLayer inherent{FilterMaterial::Aluminium, 0};  // in its equivalent material, at least 0.1 cm Al
    std::vector<FilterLayer> added;  // the added filters, in the order of their boxes in kInputFields
    double mAs = 0;         // tube current-time product, mAs
    int rectifierType = 1;  // as the option buttons set it
};

// The value a box's setting took, in the box's unit (the filters in mm): what the calculation
// used after correction.
double SettingValue(const TubeSettings& settings, TextBox box);

// The filtration the beam passes: the inherent and the added filters, one layer per material
// with its total thickness, in the order the materials first appear (MergedByMaterial).
std::vector<FilterLayer> UserFiltration(const TubeSettings& settings);

// A box that was out of its limit, or whose text was read only in part: the warning shown,
// and the text the box is rewritten with.
struct InputCorrection {
    TextBox box;
    Message warning;
    std::string text;
};

// The settings read from the boxes, and the corrections made on the way, in the order the
// user sees them (voltage first).
struct CorrectedInputs {
    TubeSettings settings;
    std::vector<InputCorrection> corrections;
};

// Reads the box texts with the text-to-number rule and holds the voltage within 30..150 kV and
// the inherent filtration at 1 mm Al or more. A text the rule reads only in part, or that
// holds no number (an empty mAs box included), is rewritten with the number used, after a
// warning that names the box, the text and the number.
CorrectedInputs CorrectInputs(const BoxTexts& texts, int rectifierType);

}  // namespace tavolin
