// The editor grid's cell scheme and the texts its cells show.
#include "shell/editor/editor_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixed_text.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

constexpr int kBlankValueWidth = 29;  // what a blank value cell holds before it is cut

// Grid columns left of the first series column: the period column, plus the labels column when it
// is shown. cellSeries subtracts this, and positionText writes "Etiquetas" for any column below
// it.
int labelsColumns(const Workspace& work) { return showsObservationLabels(work) ? 2 : 1; }

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The text centred in a line of `width` characters (an odd blank goes to the right).
std::string centred(std::string_view line, int width) {
  // Width is counted in code points, so a multibyte character takes one place; a text wider than
  // width gives left 0 and is cut by fitCharacters. Example: "Etiquetas" (9) in 12 gets 1 blank on
  // the left and 2 on the right.
  const std::string_view text = trimmedText(line);
  const int length = std::min(static_cast<int>(toCharacters(text).size()), width);
  const int left = (width - length) / 2;
  return fitCharacters(blanks(left) + std::string(text), width);
}

std::string formatted(const char* pattern, int value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string periodLabel(const SeriesStore& store, int t) {
  if (t < 0 || t >= kMaxObservations || store.periodLabels == nullptr) return {};
  return std::string(fieldText(store.periodLabels[t], kPeriodLabelSize));
}

std::string observationLabel(const SeriesStore& store, int t) {
  if (t < 0 || t >= kMaxObservations || store.observationLabels == nullptr) return {};
  return std::string(fieldText(store.observationLabels[t], kObservationLabelSize));
}

std::string entryValue(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%20.10f", value);
  return text;
}

}  // namespace

bool isMatrixEditor(const Workspace& work) { return work.settings.editorMode != 0; }

bool showsObservationLabels(const Workspace& work) {
  return !isMatrixEditor(work) && work.settings.observationLabelsFlag != 0;
}

int firstEditableCellOf(const Workspace& work) {
  // Cell 17 is the code header of the first series column, which can be edited. With labels, cell
  // 17 is the labels header and editing starts at the first label, 18; in the matrix editor 17 is
  // a column number and 18 the first element.
  return !isMatrixEditor(work) && !showsObservationLabels(work) ? kCellsPerColumn
                                                                 : kCellsPerColumn + 1;
}

int visibleStoreColumns(const Workspace& work) {
  return showsObservationLabels(work) ? kGridColumns - 1 : kGridColumns;
}

CellRole cellRole(const Workspace& work, int cell) {
  // The two boxes are tested first because their indexes lie past the grid: 102 would otherwise
  // read as row 0 of a seventh column.
  if (cell == kNameBoxCell) return CellRole::kNameBox;
  if (cell == kPositionBoxCell) return CellRole::kPositionBox;
  const int row = cellRow(cell);
  if (cell == 0) return CellRole::kCorner;
  if (isMatrixEditor(work)) {
    if (cell < kCellsPerColumn) return CellRole::kRowNumber;
    return row == 0 ? CellRole::kColumnNumber : CellRole::kElement;
  }
  if (cell < kCellsPerColumn) return CellRole::kPeriod;
  // With labels, column 1 (cells 17..33) belongs to the labels and the series start in column 2.
  if (showsObservationLabels(work) && cell < 2 * kCellsPerColumn)
    return row == 0 ? CellRole::kLabelsHeader : CellRole::kLabel;
  return row == 0 ? CellRole::kCode : CellRole::kValue;
}

// Data row 1 maps to rowOffset: cell 20 (column 1, row 3) with rowOffset 100 gives observation
// 102. The matrix editor uses it for the element row.
int cellObservation(int cell, GridView view) { return view.rowOffset + cellRow(cell) - 1; }

int cellSeries(const Workspace& work, int cell, GridView view) {
  // Example: cell 37 is column 2, row 3; with columnOffset 10 it is series 11 without labels and
  // series 10 with them.
  return view.columnOffset + cellColumn(cell) - labelsColumns(work);
}

int cellMatrixColumn(int cell, GridView view) { return view.columnOffset + cellColumn(cell) - 1; }

bool isValuePosition(const Workspace& work, int cell) {
  // 35 is column 2, row 1, the first value beside the labels; 18 is column 1, row 1. Header rows
  // and the boxes past the grid are excluded.
  const int first = showsObservationLabels(work) ? 2 * kCellsPerColumn + 1 : kCellsPerColumn + 1;
  return cell >= first && cell < kGridCellCount && cellRow(cell) != 0;
}

std::string formatCellValue(int decimals, double value) {
  const int n = std::clamp(decimals, 0, 6);
  char text[400];
  std::snprintf(text, sizeof text, "%12.*f", n, value);
  const std::string_view whole(text);
  const std::size_t point = whole.find('.');
  const std::size_t integerPart = point == std::string_view::npos ? whole.size() : point;
  if (whole.size() <= kCellWidth) return text;
  // Only decimals are lost here: 123456789.5 with 4 decimals prints as "123456789.5000" (14
  // characters) and its first 12, "123456789.50", are kept. The integer part counts up to the
  // point, sign included, or the whole text when there is no point.
  if (integerPart <= kCellWidth) return std::string(whole.substr(0, kCellWidth));
  // The integer part alone does not fit: the most digits an exponent form fits in 12.
  for (int precision = 6; precision >= 0; --precision) {
    std::snprintf(text, sizeof text, "%.*E", precision, value);
    if (std::strlen(text) <= kCellWidth) break;
  }
  return fitCharacters(blanks(kCellWidth - static_cast<int>(std::strlen(text))) + text,
                       kCellWidth);
}

std::string formatCellText(std::string_view text, int decimals) {
  if (isAllBlank(text)) return blanks(kBlankValueWidth);
  return formatCellValue(decimals, readTypedNumber(text));
}

bool isAllBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool isNamedColumn(const SeriesStore& store, int column) {
  // Out-of-range columns count as unnamed, so callers can pass unchecked cellSeries results.
  if (column < 0 || column >= kMaxSeries) return false;
  return !isAllBlank(fieldText(store.seriesNames[column], kNameFieldSize));
}

std::string seriesCellText(Workspace& work, int cell, GridView view, int width) {
  SeriesStore& store = work.seriesStore;
  const int row = cellRow(cell);
  std::string text;
  switch (cellRole(work, cell)) {
    case CellRole::kCorner:
      text = store.dataType == kUndated ? "Observac.     " : " Periodo      ";
      break;
    case CellRole::kPeriod:
      text = periodLabel(store, view.rowOffset + cell - 1);
      break;
    case CellRole::kLabelsHeader:
      text = "Etiquetas           ";
      break;
    case CellRole::kLabel:
      text = observationLabel(store, view.rowOffset + cell - (kCellsPerColumn + 1));
      break;
    case CellRole::kValue: {
      const int t = view.rowOffset + row - 1;
      const int s = cellSeries(work, cell, view);
      if (t >= 0 && t < kMaxObservations && s >= 0 && s < kMaxSeries &&
          store.values != nullptr && isNamedColumn(store, s) && store.presence[t][s] == 1)
        text = formatCellValue(work.settings.decimalsSetting, store.values[t][s]);
      break;
    }
    case CellRole::kCode: {
      // The codes are normalised in the store each time a code cell is drawn, which is why this
      // function takes a non-const work.
      normaliseSeriesCodes(store);
      const int s = cellSeries(work, cell, view);
      if (s >= 0 && s < kMaxSeries) text = fieldText(store.seriesNames[s], kNameFieldSize);
      break;
    }
    default:
      break;
  }
  std::string line = fitCharacters(text, width);
  // The corner and period cells, and the labels header when labels are shown, are centred;
  // editable cells keep their left alignment.
  if (cell < firstEditableCellOf(work)) line = centred(line, width);
  return line;
}

std::string matrixCellText(const Workspace& work, int cell, GridView view, int width) {
  const WorkingMatrix& matrix = work.workingMatrix;
  std::string text;
  switch (cellRole(work, cell)) {
    case CellRole::kRowNumber:
      // Row numbers are 1-based: with rowOffset 0, cell 1 shows 1 while its elements use matrix
      // row 0.
      text = formatted("   %3d     ", view.rowOffset + cell);
      break;
    case CellRole::kColumnNumber:
      text = formatted("    %2d     ", cellColumn(cell) + view.columnOffset);
      break;
    case CellRole::kNameBox:
      text = fieldText(matrix.name, sizeof matrix.name);
      break;
    case CellRole::kElement: {
      const int i = cellObservation(cell, view);
      const int j = cellMatrixColumn(cell, view);
      // Element (i, j) is entry i * 40 + j; it is shown only when its presence entry is exactly 1.
      if (i >= 0 && i < kMatrixSide && j >= 0 && j < kMatrixSide && matrix.present != nullptr &&
          matrix.present[i * kMatrixSide + j] == 1)
        text = formatCellValue(work.settings.decimalsSetting, matrix.values[i * kMatrixSide + j]);
      break;
    }
    default:
      break;
  }
  std::string line = fitCharacters(text, width);
  if (cell < kGridCellCount && cell < firstEditableCellOf(work)) line = centred(line, width);
  return line;
}

std::string positionText(const Workspace& work, int currentCell, GridView view) {
  const int row = cellRow(currentCell);
  if (isMatrixEditor(work)) {
    if (currentCell == kNameBoxCell) return "Código...:";
    char text[32];
    // Row and column are given 1-based, matching the row and column numbers the grid shows.
    std::snprintf(text, sizeof text, "%3d;%3d", row + view.rowOffset,
                  cellColumn(currentCell) + view.columnOffset);
    return std::string(trimmedText(text));
  }
  const SeriesStore& store = work.seriesStore;
  std::string text;
  if (row == 0) text = "Código: ";
  else text = std::string(trimmedText(periodLabel(store, view.rowOffset + row - 1))) + "; ";
  // The labels column is the grid's, whatever the series scrolled beside it.
  const int s = cellSeries(work, currentCell, view);
  if (cellColumn(currentCell) < labelsColumns(work)) text += "Etiquetas";
  else if (s >= 0 && s < kMaxSeries) text += fitCharacters(fieldText(store.seriesNames[s], kNameFieldSize),
                                                 kNameLength);
  return text;
}

std::string entryTextOfCell(const Workspace& work, int currentCell, GridView view,
                            bool& outsideStore) {
  outsideStore = false;
  const int first = firstEditableCellOf(work);
  int cell = currentCell;
  if (!isMatrixEditor(work)) {
    const SeriesStore& store = work.seriesStore;
    // The name and position boxes have no entry text of their own, so they read as the first
    // editable cell.
    if (cell > kLastGridCell) cell = first;
    switch (cellRole(work, cell)) {
      case CellRole::kLabel:
        return observationLabel(store, cellObservation(cell, view));
      case CellRole::kValue: {
        const int t = cellObservation(cell, view);
        const int s = cellSeries(work, cell, view);
        if (t < 0 || t >= kMaxObservations || s < 0 || s >= kMaxSeries) {
          // Only here is outsideStore set; a cell inside the store with no value returns an empty
          // text with outsideStore false.
          outsideStore = true;
          return {};
        }
        if (store.presence == nullptr || store.presence[t][s] != 1) return {};
        return entryValue(store.values[t][s]);
      }
      case CellRole::kCode: {
        const int s = cellSeries(work, cell, view);
        if (s < 0 || s >= kMaxSeries) return {};
        std::string code(store.seriesNames[s], 9);
        std::replace(code.begin(), code.end(), '\0', ' ');
        return std::string(cutCharacters(code, 9, 9));
      }
      default:
        return {};
    }
  }
  const WorkingMatrix& matrix = work.workingMatrix;
  // In the matrix editor anything past the name box or before the first editable cell falls back
  // to that first cell.
  if (cell > kNameBoxCell || cell < first) cell = first;
  switch (cellRole(work, cell)) {
    case CellRole::kNameBox:
      return std::string(fieldText(matrix.name, sizeof matrix.name));
    case CellRole::kElement: {
      const int i = cellObservation(cell, view);
      const int j = cellMatrixColumn(cell, view);
      if (i < 0 || i >= kMatrixSide || j < 0 || j >= kMatrixSide || matrix.present == nullptr ||
          matrix.present[i * kMatrixSide + j] != 1)
        return {};
      return entryValue(matrix.values[i * kMatrixSide + j]);
    }
    default:
      return {};
  }
}

std::u32string toCharacters(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Length from the lead byte: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four; any
    // other lead byte is invalid.
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3
                                  : (byte >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F
                                                                               : byte & 0x07;
    // Valid only if the sequence fits in the text and each following byte is 10xxxxxx. Example: C3
    // A9 gives (0x03 << 6) | 0x29 = U+00E9.
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // On failure only the lead byte is consumed and decoding restarts at the next byte, so a lone
    // byte 0xE9 becomes U+00E9 and fromCharacters writes it back as two bytes.
    if (!valid) {
      out += static_cast<char32_t>(byte);  // a stray byte stands for itself
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string fromCharacters(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string fitCharacters(std::string_view text, int width) {
  std::u32string characters = toCharacters(text);
  characters.resize(static_cast<std::size_t>(std::max(width, 0)), U' ');
  return fromCharacters(characters);
}

void writeNameField(char (&field)[kNameFieldSize], std::string_view text) {
  const std::string kept = cutCharacters(text, kNameLength, kNameLength);
  // The field is filled with kNameLength blanks, the kept text is copied over its start and byte
  // kNameLength becomes the terminator, so the field always holds kNameLength characters.
  std::memset(field, ' ', kNameLength);
  std::memcpy(field, kept.data(), kept.size());
  field[kNameLength] = '\0';
}

void writeLabelField(char (&field)[kObservationLabelSize], std::string_view text) {
  setTextField(field, kObservationLabelSize, text, kLabelLength);
  padFieldToCharacters(field, kObservationLabelSize, kLabelLength);
}

}  // namespace tarsil
