// Lookups of the editor's names in the stores. Names are compared without the blanks that
// pad their fields, so a 12-character field and an 8-character name box text meet.
#pragma once

#include <string_view>

#include "workspace.h"

namespace tarsil {

// The slot of the matrix (below the table's count), the scalar (below scalarCount) or the
// named series column (below seriesCount) of that name; -1 when none.
int findMatrixSlot(const Workspace& work, std::string_view name);
int findScalarSlot(const Workspace& work, std::string_view name);
int findSeriesColumn(const Workspace& work, std::string_view name);

}  // namespace tarsil
