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

// Why an export was not built.
struct AsciiExportRefusal {
  enum class Kind {
    kNone,
    kTooWide,    // a value's integer part does not fit its field; `what` is the series
    kSeparator,  // a cell that is not delimited holds the separator (free format: a blank or
                 // a tab); `what` says which cell
    kDelimiter,  // a delimited cell holds the delimiter; `what` says which cell
    kEmpty,      // in free format a label or period cell is empty and would vanish on import;
                 // `what` says which ("La etiqueta de 2 está vacía")
  };
  Kind kind = Kind::kNone;
  std::string what;  // the series name, or "la serie X" / "la etiqueta de P" for a cell
};

// Builds the whole export text over first..last, every line ended by "\n". false when the
// text could not be read back with the same options, or a value does not fit: `refusal`
// says why, and `text` is to be discarded.
bool buildAsciiExport(const Workspace& work, const AsciiTransferOptions& options,
                      const std::vector<FixedFieldRecord>& fixedFields, int first, int last,
                      std::string& text, AsciiExportRefusal& refusal);

// The same; `tooWideSeries` names the series of a value too wide (else the refused cell).
bool buildAsciiExport(const Workspace& work, const AsciiTransferOptions& options,
                      const std::vector<FixedFieldRecord>& fixedFields, int first, int last,
                      std::string& text, std::string& tooWideSeries);

}  // namespace tarsil
