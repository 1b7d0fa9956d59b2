// The refill of the series editor's grid that every part changing series calls, kept in the
// base shell library so that any build links it: codes and observation labels are brought
// into their standard form, then the editor (when the program has one) refills its grid.
#pragma once

#include <functional>

#include "workspace.h"

namespace tarsil {

// Leading blanks moved to the end (the length kept), blank-filled to 12 characters.
void normaliseName(char (&field)[kNameFieldSize]);
// An observation label alike, counted in characters (its field holds UTF-8).
void normaliseLabel(char (&field)[kObservationLabelSize]);
void normaliseSeriesCodes(SeriesStore& store);
void normaliseObservationLabels(SeriesStore& store);

// The editor's refill, run by fillSeriesGrid; an empty function when there is no editor.
void setSeriesGridRefill(std::function<void()> refill);

}  // namespace tarsil
