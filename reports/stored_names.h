// Finding the work's objects by their stored names: 12 characters, blank-padded, compared whole.
#pragma once

#include <string_view>

#include "workspace.h"

namespace tarsil {

// True when the stored field holds `name` (12 characters or fewer) padded with blanks.
bool sameStoredName(const char* stored, std::string_view name);
// The column of the first series of that name among the store's count, or -1.
int firstSeriesColumn(const SeriesStore& store, std::string_view name);
// The slot of the first matrix of that name among the table's count, or -1.
int firstMatrixSlot(const MatrixTable& table, std::string_view name);

}  // namespace tarsil
