#pragma once

#include <pybind11/pybind11.h>

namespace tavolin {

// Adds the room calibration and the entrance dose to the module: backscatter_factor, and the
// Calculator methods fit_filtration, room_output_table, qa_comparison, patient_dose and
// exam_table. Called by the module's initialisation after Calculator is defined.
void RegisterPatientDose(pybind11::module_& m);

}  // namespace tavolin
