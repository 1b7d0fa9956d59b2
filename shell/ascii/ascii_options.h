// The options of one ASCII transfer and the fixed-format field table, shared by the import,
// the export and their dialogs.
#pragma once

#include <string>
#include <vector>

namespace tarsil {

struct AsciiTransferOptions {
  int importMode = 1;           // 1 import, 0 export
  int dialogAccepted = 0;       // the chooser closed with OK
  int optionsValid = 0;         // a format dialog was accepted
  int variableFormat = 0;       // 1 variable, 0 fixed
  char separator = ',';
  char delimiter = 0;           // 0: none
  int onlyLabelsDelimited = 1;  // 1: only label cells are delimited; 0: labels and series
  int firstRecordCodes = 0;     // the first record holds the series codes
  int labelsField = 0;          // 0 none, 1 first field, 2 third field (after period, individual)
  int decimalComma = 0;         // numbers in the file use "," for the decimal point
  int panelFields = 0;          // records carry a period and an individual field
  int decimals = 2;             // copy of the decimals setting, changeable in the chooser
  std::string fileName = "*.TXT";
  std::string fileTitle;
};

// One field of the fixed format. Start (1-based column) and length are whole numbers.
struct FixedFieldRecord {
  std::string code;  // up to 8 characters: "DENO", "PERI", "INDI" or a series code
  char type = 'N';   // 'A' label, 'N' series, 'P' panel period, 'I' panel individual
  int start = 1;
  int length = 1;
  int seriesIndex = 0;  // export: the series the field writes
};

inline constexpr int kMaxFixedFields = 103;

// Where the cells of a variable-format record stand, the same for the export and the import:
// the panel period and individual cells (when the records carry them), the label cell, then
// the series cells.
struct VariableLayout {
  int periodCells;  // 0 or 2
  int labelCell;    // -1 when there is none
  int seriesStart;  // the first series cell
};

inline VariableLayout variableLayout(const AsciiTransferOptions& options) {
  const int periodCells = options.panelFields != 0 || options.labelsField == 2 ? 2 : 0;
  const int labelCell = options.labelsField != 0 ? periodCells : -1;
  return {periodCells, labelCell, periodCells + (labelCell >= 0 ? 1 : 0)};
}

// What lives between transfers: the options last chosen and the field table.
struct AsciiTransferState {
  AsciiTransferOptions options;
  std::vector<FixedFieldRecord> fixedFieldTable;
};

}  // namespace tarsil
