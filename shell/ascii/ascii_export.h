// The export of the work's series to ASCII text, variable and fixed formats.
#pragma once

#include <string>
#include <vector>

#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

// A value as the export writes it: "%18.<d>f" for 0 to 5 decimals, "%18.6f" otherwise; a
// missing value (present 0) is 18 blanks. Wider than 18 only when the value needs it.
std::string formatExportValue(double value, int decimals, int present);

// Builds the whole export text over first..last, every line ended by "\n". false when a
// value's integer part does not fit its field: `tooWideSeries` then names the series and
// `text` is to be discarded.
bool buildAsciiExport(const Workspace& work, const AsciiTransferOptions& options,
                      const std::vector<FixedFieldRecord>& fixedFields, int first, int last,
                      std::string& text, std::string& tooWideSeries);

}  // namespace tarsil
