// The import of series from ASCII text, variable and fixed formats, into the work's stores.
#pragma once

#include <string_view>
#include <vector>

#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

// Imports the records of `text` (whole decoded text, lines ended by "\n") over the sample
// first..last. With `replace` every series, and the observation labels when the options
// have a label field, are cleared first; otherwise new series follow the existing ones.
// The caller has read the whole file before: nothing here can fail half-way.
void importAsciiText(Workspace& work, const AsciiTransferOptions& options,
                     const std::vector<FixedFieldRecord>& fixedFields, std::string_view text,
                     bool replace, int first, int last);

// The value rule of a series cell: false for a missing cell (empty, blanks, only "-", or
// no leading number); else the value of its leading decimal number.
bool readCellValue(std::string_view cell, double& value);

}  // namespace tarsil
