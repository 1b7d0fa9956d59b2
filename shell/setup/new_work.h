// A new, empty work of the chosen data type: emptied stores and the time axis.
#pragma once

#include "workspace.h"

namespace tarsil {

// The last year a period label and the work file can hold (labels keep four-digit years).
inline constexpr int kLastYear = 9999;

// initNewWork (include/services.h) builds the labels through this; exposed for the tests of
// the time axis alone. Writes periodLabels, observationLabels, observationCount and, for
// dated data, the normalised rangeText.
void buildPeriodLabels(Workspace& work);

}  // namespace tarsil
