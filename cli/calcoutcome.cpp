/*
 * Copies the texts, the rectifier type and the measured value into one request and computes it on
 * `tables`.
 */
#include "calcoutcome.h"

namespace tavolin {

CalcOutcome RunCalculation(const CalcOptions& options, const DataFileSet& tables)
{
    FreshOkRequest request;
    request.texts = options.texts;
    request.rectifierType = options.rectifier;
    request.measured = options.measured;
    request.unit = options.unit;
    return ComputeFreshOk(request, tables);
}

}  // namespace tavolin
