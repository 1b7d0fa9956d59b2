// The older work-file reader: works kept in files of 56-byte records. Nothing in the
// program loads this library; it is delivered for programs that call its exports.
#pragma once

#include <string>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// Reads the older work file at `path` into the stores and rebuilds the period labels.
// The whole file is checked first: one that cannot be read or breaks the format leaves the
// work as it was. 1 read, 0 failed (after its message).
int Leefichatrabajo(Workspace& work, const std::string& path, WindowHandle owner);

// Period labels of the older format: labels and count from the data type and range text, on
// the axis olderAxisType gives; every series then covers observations 0 to count - 1.
// Always 0.
int Lvarini3(SeriesStore& store);

// The axis a work of this data type and range text is built on. The known types are their
// own; a panel (this format holds no panel description) and every type above read the range's
// form: a year range is annual, year and quarter quarterly, year and month monthly ("1990#1992",
// "1966#2#1967#1", "1995#11#1996#02"), and a range of no such form undated.
int16_t olderAxisType(int dataType, const char* rangeText);

// The observation count Lvarini3 gives a work of this data type and range text; nothing
// is changed.
int olderRangeObservationCount(int dataType, const char* rangeText);

// Empties the series (the observation count stays) and the equation list. Always 0.
int clearSeriesStoreOld(Workspace& work);

// Frees the blocks of the matrices below the count and sets the count to 0. Always 0.
int releaseMatricesOld(Workspace& work);

}  // namespace tarsil
