#pragma once

#include <array>
#include <string>
#include <vector>

#include "calculation.h"
#include "patientdose.h"

namespace tavolin {

// What the entrance-dose dialogs of the window and the page show for the OK whose spectrum is
// on the chart: the entrance-dose figures of kFigures as captions, formatted values and units,
// the warnings, or why there is no dose. The dialogs only draw it.

// The dialog's entries as typed, in the order of the entrance-dose inputs of kInputFields (the
// rows after the main window's boxes); an empty entry is none.
using EntranceDoseEntries = std::array<std::string, kInputCount - kTextBoxCount>;

struct EntranceDoseRow {
    std::string key;
    std::string caption;
    std::string value;
    std::string unit;
};

struct EntranceDoseView {
    std::vector<EntranceDoseRow> rows;   // empty when refused
    std::vector<std::string> warnings;
    std::string refusal;
    std::string conditions;  // the OK's inputs as a person reads them
};

// The entrance dose of the OK computed from `ok` (its record's inputs) with the entries.
EntranceDoseView ComputeEntranceDoseView(const OkInputs& ok, const EntranceDoseEntries& entries,
                                         const DataFileSet& tables);

}  // namespace tavolin
