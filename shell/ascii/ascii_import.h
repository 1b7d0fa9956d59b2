// The import of series from ASCII text, variable and fixed formats, into the work's stores.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/app/text_files.h"
#include "shell/ascii/ascii_options.h"
#include "workspace.h"

namespace tarsil {

// The most series a variable-format import fills; the fixed format may fill every column.
inline constexpr int kMaxImportedSeries = kMaxSeriesByStatements;

// Cells of one kind that the import could not read whole: how many, and where the first
// stands (its series' name and its observation's period label).
struct UnreadCells {
  int count = 0;
  std::string series;
  std::string observation;
  std::string cell;  // the first cell's text, blanks around it left out
};

// Labels and period parts holding characters that the work file cannot hold: they are
// stored with "?" in their place. How many, and the first as read and as stored.
struct ReplacedTexts {
  int count = 0;
  std::string read;
  std::string stored;
};

// A code longer than 8 characters, as read and as stored after its cut.
struct CutCode {
  std::string read;
  std::string stored;
};

// What an import did. Unless `outcome` is kImported the work was not changed; a refusal of
// codes lists every refused code in `refusedCodes`, and `code` holds the first as read.
struct AsciiImportResult {
  enum class Outcome {
    kImported,
    kNoData,        // no record with data, or no value read in it
    kInvalidCode,   // the name rule refuses a code
    kRepeatedCode,  // two codes of the import, or a code and a series kept, are one name
    kMatrixCode,    // a code names a matrix
    kScalarCode,    // a code names a scalar
    kCutCodesEqual, // two codes are one name once cut to 8 characters
  };
  struct RefusedCode {
    Outcome reason;
    std::string code;  // as read; for kCutCodesEqual, both codes as read
  };
  Outcome outcome = Outcome::kImported;
  std::string code;
  std::vector<RefusedCode> refusedCodes;  // in the order of the file
  int seriesLeftOut = 0;   // series of the file for which the store had no free column
  int recordsLeftOut = 0;  // records after the last observation of the sample
  int valuesLeftOut = 0;   // values in cells that no code or first record names
  int recordsCut = 0;      // records longer than the import keeps: their tail left out
  UnreadCells textCells;        // no number at their start: read as missing
  UnreadCells outOfRangeCells;  // a number beyond the range of a double: read as missing
  UnreadCells trailingCells;    // a number followed by other characters: the number is read
  UnreadCells pastLineEnd;      // fixed fields that start past the end of their line: missing
  ReplacedTexts replacedTexts;
  std::vector<CutCode> cutCodes;  // in the order of the file
  // With kNoData, what the file held: its records (the code record not counted), those
  // within the sample, and the series cells of those by how they read.
  struct CellsHeld {
    int records = 0;
    int recordsInSample = 0;
    int seriesCells = 0;
    int emptyCells = 0;
    bool codeRecord = false;  // the file's one record is the code record
  } held;
};

// The records of an import's file that the work can use, gathered as the file is read, so
// that the memory held does not grow with the file: the first record, then the data records
// up to the sample's end, each cut to the cells the import reads; of the others, their count.
struct AsciiRecords {
  std::vector<std::string> kept;  // records that are not blank, in the order of the file
  long long recordsBeyond = 0;    // records after the kept ones
  long long valuesCut = 0;  // values in the cells cut from kept records that no code names
  int recordsCut = 0;       // kept records cut short by the most a record may keep
};

// The most bytes a data record keeps of the cells the import reads.
inline constexpr std::size_t kMaxKeptRecordBytes = std::size_t{1} << 16;

// Reads the lines of `lines` to their end into the records an import over first..last keeps;
// `work` and `replace` say which columns the new series take. Nothing in the work changes.
AsciiRecords gatherAsciiRecords(const Workspace& work, const AsciiTransferOptions& options,
                                const std::vector<FixedFieldRecord>& fixedFields,
                                TextLineSource& lines, bool replace, int first, int last);

// Imports gathered records, as importAsciiText does.
AsciiImportResult importAsciiRecords(Workspace& work, const AsciiTransferOptions& options,
                                     const std::vector<FixedFieldRecord>& fixedFields,
                                     const AsciiRecords& records, bool replace, int first,
                                     int last);

// Imports the records of `text` (decoded text, lines ended by LF, CR LF or CR) over the sample
// first..last. Every code is first checked by the name rule and against the names kept; a
// refusal, or a text from which no value is read (labels alone may be appended), leaves the
// work as it was. Then, with `replace`, every series, and the observation labels when the
// options have a label field, are cleared; otherwise new series follow the existing ones.
// Codes are stored in their stored form (upper case, blank-filled); a label field sets the
// work's observation-labels flag.
AsciiImportResult importAsciiText(Workspace& work, const AsciiTransferOptions& options,
                                  const std::vector<FixedFieldRecord>& fixedFields,
                                  std::string_view text, bool replace, int first, int last);

// How a series cell reads: missing (empty, blanks or only "-"), a number read whole, or one
// of the cells not read whole.
enum class CellReading {
  kMissing,
  kNumber,
  kText,        // no number at its start: missing
  kOutOfRange,  // a number beyond the range of a double: missing
  kTrailing,    // a number followed by other characters: the number
};

// The value rule of a series cell. A number too small for a double reads as 0 or the
// nearest double; `value` is 0 when the reading gives no value.
CellReading readCell(std::string_view cell, double& value);

// The same, true when the cell gives a value (kNumber or kTrailing).
bool readCellValue(std::string_view cell, double& value);

}  // namespace tarsil
