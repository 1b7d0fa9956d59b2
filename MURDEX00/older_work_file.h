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

// Period labels of the older format: labels and count from the data type and range text (a
// panel and the types above on their range's form, or undated); every series then covers
// observations 0 to count - 1. The range text is not changed. Always 0.
int Lvarini3(SeriesStore& store);

// The axis a work of this data type and range text is built on. A known type reads its own
// form, each number from its positions with blanks on either side, a blank or 0 taking its
// default ("1990#1995", "1966#2#1967#1", "1995#1 #1995#12", "1990#0", or blank); a panel
// (this format holds no panel description) and every type above read the range's form, with
// a start year: a year range is annual, year and quarter quarterly, year and month monthly.
// A range that runs backwards, has a sub-period beyond the year's count (quarter 5, month 13),
// a letter or a control character in a number, or no such form is undated.
int16_t olderAxisType(int dataType, const char* rangeText);

// Whether the work opens undated because its data type cannot read its range: every dated
// type whose range olderAxisType reads as no axis, except a blank range where the type has no
// form of its own.
bool olderRangeUnreadable(int dataType, const char* rangeText);

// The observation count a work of this data type and range text is opened with, on the axis
// olderAxisType gives; nothing is changed.
int olderRangeObservationCount(int dataType, const char* rangeText);

// Empties the series (the observation count stays) and the equation list. Always 0.
int clearSeriesStoreOld(Workspace& work);

// Frees the blocks of the matrices below the count and sets the count to 0. Always 0.
int releaseMatricesOld(Workspace& work);

}  // namespace tarsil
