// The series/matrix editor's grid: the cell index scheme, the role and store position of
// each cell, and the texts the cells, the position box and the entry box show. Plain
// functions over the work; the editor window paints what they return.
#pragma once

#include <string>
#include <string_view>

#include "shell/series_grid.h"
#include "shell/typed_number.h"
#include "workspace.h"

namespace tarsil {

// The grid: 6 columns of 17 cells (a header row and 16 data rows); index = column * 17 + row.
inline constexpr int kGridRows = 16;
inline constexpr int kGridColumns = 5;
inline constexpr int kCellsPerColumn = kGridRows + 1;
inline constexpr int kGridCellCount = kCellsPerColumn * (kGridColumns + 1);  // 102
inline constexpr int kLastGridCell = kGridCellCount - 1;                     // 101
inline constexpr int kNameBoxCell = 102;
inline constexpr int kPositionBoxCell = 103;
// The matrix editor's layout inside the working matrix: element (i, j) is entry i * 40 + j.
inline constexpr int kMatrixSide = 40;
// Characters of one line: a grid cell, the matrix name box, the position box, the entry box.
inline constexpr int kCellWidth = 12;
inline constexpr int kNameBoxWidth = 8;
inline constexpr int kPositionBoxWidth = 22;
inline constexpr int kEntryBoxWidth = 21;
// Scroll ranges: the first row and the first series (or matrix column) the grid can show.
inline constexpr int kLastRowOffset = kMaxObservations - kGridRows;  // 3984
inline constexpr int kLastColumnOffset = kMaxSeries - kGridColumns;  // 95

// The scroll position of the grid: the store column shown in data column 1 and the
// observation (or matrix row) shown in data row 1.
struct GridView {
  int columnOffset = 0;
  int rowOffset = 0;
};

enum class CellRole {
  kCorner,        // cell 0
  kPeriod,        // column 0 of the series editor
  kLabelsHeader,  // cell 17 with observation labels
  kLabel,         // cells 18..33 with observation labels
  kCode,          // header row of a series column
  kValue,         // data row of a series column
  kRowNumber,     // column 0 of the matrix editor
  kColumnNumber,  // header row of a matrix column
  kElement,       // data row of a matrix column
  kNameBox,
  kPositionBox,
};

inline int cellRow(int cell) { return cell % kCellsPerColumn; }
inline int cellColumn(int cell) { return cell / kCellsPerColumn; }

bool isMatrixEditor(const Workspace& work);
// The series editor of a work that carries observation labels (one column fewer of series).
bool showsObservationLabels(const Workspace& work);
// 17 in the series editor without observation labels, else 18.
int firstEditableCellOf(const Workspace& work);
// Store columns the grid shows: 5, or 4 beside the observation labels.
int visibleStoreColumns(const Workspace& work);
CellRole cellRole(const Workspace& work, int cell);

// Store positions of a grid cell (may lie outside the stores; callers check).
int cellObservation(int cell, GridView view);
int cellSeries(const Workspace& work, int cell, GridView view);
int cellMatrixColumn(int cell, GridView view);
// The entry box writes numbers here (value and element cells); anywhere else it writes text.
bool isValuePosition(const Workspace& work, int cell);

// A value in a cell: "%12.Nf" with N = decimals. Integer digits are never cut: a number
// whose integer part does not fit 12 characters is written in exponent form.
std::string formatCellValue(int decimals, double value);
// The text of a value cell losing the focus: 29 blanks when it is all blank, else the
// number it reads as, formatted as formatCellValue.
std::string formatCellText(std::string_view text, int decimals);
bool isAllBlank(std::string_view text);

// A series column is named when its code is neither empty nor all blanks.
bool isNamedColumn(const SeriesStore& store, int column);

// What a cell shows, one line of `width` characters. The series editor's code cells
// normalise the stored codes first, as the grid does.
std::string seriesCellText(Workspace& work, int cell, GridView view, int width = kCellWidth);
std::string matrixCellText(const Workspace& work, int cell, GridView view,
                           int width = kCellWidth);
std::string positionText(const Workspace& work, int currentCell, GridView view);
// The full text of the current cell for the entry box; `outsideStore` when the cell's
// position lies outside the stores (the entry box is then left as it is).
std::string entryTextOfCell(const Workspace& work, int currentCell, GridView view,
                            bool& outsideStore);

// The first `width` characters (code points; a UTF-8 sequence is never cut), blank-filled
// to `width` characters.
std::string fitCharacters(std::string_view text, int width);
// The text's characters one by one (invalid bytes read as themselves), and back.
std::u32string toCharacters(std::string_view text);
std::string fromCharacters(std::u32string_view text);
// Writes the text into a name field: whole characters up to 12 bytes, blank-filled to 12.
void writeNameField(char (&field)[kNameFieldSize], std::string_view text);
// Writes the text into an observation label: its first 12 characters, blank-filled to 12.
void writeLabelField(char (&field)[kObservationLabelSize], std::string_view text);

}  // namespace tarsil
