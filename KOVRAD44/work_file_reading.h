// Pieces of the TR2 reader that the older reader shares.
#pragma once

#include <string>
#include <vector>

#include "workspace.h"

namespace tarsil::workfile {

// The whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes);

// Blocks for matrix slots 0..count-1, taken from the work where a slot has one and
// allocated otherwise; false (the work untouched) when an allocation fails.
bool takeMatrixBlocks(Workspace& work, int count, std::vector<MatrixHandle>& blocks);

}  // namespace tarsil::workfile
