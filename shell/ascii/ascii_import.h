// The import of series from ASCII text, variable and fixed formats, into the work's stores.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

// The most series a variable-format import fills; the fixed format may fill every column.
inline constexpr int kMaxImportedSeries = kMaxSeriesByStatements;

// What an import did. Unless `outcome` is kImported the work was not changed, and `code`
// holds the refused code as read.
struct AsciiImportResult {
  enum class Outcome {
    kImported,
    kNoData,        // no record with data, or nothing to store in it
    kInvalidCode,   // the name rule refuses a code
    kRepeatedCode,  // two codes of the import, or a code and a series kept, are one name
    kMatrixCode,    // a code names a matrix
    kScalarCode,    // a code names a scalar
  };
  Outcome outcome = Outcome::kImported;
  std::string code;
  int seriesLeftOut = 0;   // series of the file for which the store had no free column
  int recordsLeftOut = 0;  // records after the last observation of the sample
  int valuesLeftOut = 0;   // values in cells that no code or first record names
};

// Imports the records of `text` (whole decoded text, lines ended by "\n") over the sample
// first..last. Every code is first checked by the name rule and against the names kept; a
// refusal, or a text without data, leaves the work as it was. Then, with `replace`, every
// series, and the observation labels when the options have a label field, are cleared;
// otherwise new series follow the existing ones. Codes are stored in their stored form
// (upper case, blank-filled); a label field sets the work's observation-labels flag.
AsciiImportResult importAsciiText(Workspace& work, const AsciiTransferOptions& options,
                                  const std::vector<FixedFieldRecord>& fixedFields,
                                  std::string_view text, bool replace, int first, int last);

// The value rule of a series cell: false for a missing cell (empty, blanks, only "-", or
// no leading number); else the value of its leading decimal number.
bool readCellValue(std::string_view cell, double& value);

}  // namespace tarsil
