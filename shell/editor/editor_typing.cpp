// The editor's typing rules: where the keyboard focus stands among the cells and the entry
// box, how the keys and the mouse move it, and how the entry box's text is committed into the
// store position of the current cell.
#include "shell/editor/editor_window.h"

#include <algorithm>
#include <string>

#include "shell/editor/matrix_editing.h"
#include "shell/editor/series_editing.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

constexpr int kCaretWidth = 2;  // a bar before the character, which stays readable

}  // namespace

// ----------------------------------------------------------------------------- the focus

bool SeriesMatrixEditor::isHeaderCell(int cell) const {
  return isMatrixEditor(work_) && cell < kGridCellCount && cellRow(cell) == 0;
}

void SeriesMatrixEditor::loseFocus() {
  if (focus_ == Focus::kEntryBox) {
    // Text typed and not committed is dropped.
    entryCaret_ = 0;
    entry_.assign(kEntryBoxWidth, U' ');
    entryTyped_ = false;
  } else if (!isHeaderCell(focusedCell_)) {
    const int first = showsObservationLabels(work_) ? 2 * kCellsPerColumn + 1 : kCellsPerColumn + 1;
    if (focusedCell_ >= first && focusedCell_ < kGridCellCount && cellRow(focusedCell_) != 0) {
      std::string& text = work_.editorCells.text[focusedCell_];
      text = fitCharacters(formatCellText(text, work_.settings.decimalsSetting), kCellWidth);
    }
    markedCell_ = -1;
  }
  if (window_ != nullptr && caretShown_) window_->destroyCaret();
  caretShown_ = false;
}

void SeriesMatrixEditor::focusCell(int cell) {
  loseFocus();
  focus_ = Focus::kCell;
  focusedCell_ = cell;
  if (!isHeaderCell(cell)) {
    markedCell_ = cell < kGridCellCount ? cell : -1;
    if (window_ != nullptr) {
      window_->createCaret(kCaretWidth, charHeight_);
      caretShown_ = true;
    }
  }
  placeCaret();
  if (window_ != nullptr) window_->invalidate();
}

void SeriesMatrixEditor::focusEntryBox() {
  if (focus_ != Focus::kEntryBox) {
    loseFocus();
    focus_ = Focus::kEntryBox;
    if (window_ != nullptr) {
      window_->createCaret(kCaretWidth, charHeight_);
      caretShown_ = true;
    }
  }
  // The current cell stays marked while the user types.
  markedCell_ = currentCell() < kGridCellCount ? currentCell() : -1;
  placeCaret();
  if (window_ != nullptr) window_->invalidate();
}

void SeriesMatrixEditor::placeCaret() {
  if (window_ == nullptr || !caretShown_) return;
  Point at;
  if (focus_ == Focus::kEntryBox) {
    const Rect box = entryBoxPlace();
    at = {box.left + 1 + entryCaret_ * charWidth_, box.top + 1};
  } else {
    const Rect place = cellPlace(focusedCell_);
    const int inset = focusedCell_ == kNameBoxCell ? 1 : 0;
    at = {place.left + inset, place.top + inset};
  }
  window_->setCaretPosition(at);
  window_->showCaret(true);
}

// --------------------------------------------------------------------------------- cells

void SeriesMatrixEditor::cellKeyDown(int cell, Key key) {
  if (isHeaderCell(cell)) return;  // a matrix header ignores every key
  const int first = firstEditableCellOf(work_);
  const int current = currentCell();
  int next = current;
  enum class Scroll { kNone, kLeft, kRight, kUp, kDown } scroll = Scroll::kNone;
  switch (key) {
    case Key::kTab:
      if (current == kNameBoxCell) {
        next = first;
      } else if (!shiftDown_) {
        next = current + kCellsPerColumn;
        if (next > kLastGridCell) {
          next = first;
          scroll = Scroll::kRight;
        }
      } else {
        next = current - kCellsPerColumn;
        if (next < first) {
          next = kLastGridCell;
          scroll = Scroll::kLeft;
        }
      }
      break;
    case Key::kReturn:
    case Key::kDown:
      if (current == kNameBoxCell) {
        next = first;
      } else {
        next = current + 1;
        // Down never leaves its column: past row 16 the grid pages down to row 1.
        if (cellRow(next) == 0 && cellColumn(next) >= 1) {
          next -= kGridRows;
          scroll = Scroll::kDown;
        }
      }
      break;
    case Key::kUp:
      next = current == kNameBoxCell ? first : current - 1;
      if (next < first) next = kLastGridCell;
      break;
    case Key::kPageUp:
      next = first;
      scroll = Scroll::kUp;
      break;
    case Key::kPageDown:
      next = first;
      scroll = Scroll::kDown;
      break;
    case Key::kHome:
      next = first;
      break;
    case Key::kEnd:
      next = kLastGridCell;
      break;
    case Key::kLeft:
    case Key::kRight:
    case Key::kDelete:
      entryKeyDown(key);
      focusEntryBox();
      refreshEntryBox();
      return;
    case Key::kShift:
      shiftDown_ = true;
      return;
    default:
      focusCell(current);
      return;
  }
  work_.editorCells.currentCell = next;
  switch (scroll) {
    case Scroll::kLeft: scrollHorizontally(ScrollAction::kPageUp, 0); break;
    case Scroll::kRight: scrollHorizontally(ScrollAction::kPageDown, 0); break;
    case Scroll::kUp: scrollVertically(ScrollAction::kPageUp, 0); break;
    case Scroll::kDown: scrollVertically(ScrollAction::kPageDown, 0); break;
    case Scroll::kNone: break;
  }
  refreshEntryBox();
  focusCell(currentCell());
}

void SeriesMatrixEditor::cellChar(int, char32_t character) {
  // Typing in a cell begins entry in the entry box. A character typed there is a fresh entry:
  // it replaces the cell's text the box holds (a value right-aligned in the box would
  // otherwise run on into the typed digits), and the cell keeps its value until the entry is
  // committed. Editing inside the box, entered by a click or an arrow, overtypes.
  if (character == 8 || character == 27 || (character >= 32 && character <= 125)) {
    if (character >= 32) {
      shiftDown_ = false;
      entry_.assign(kEntryBoxWidth, U' ');
      entryCaret_ = 0;
    }
    entryChar(character);
    focusEntryBox();
  }
}

void SeriesMatrixEditor::cellClick(int cell) {
  if (cell < firstEditableCellOf(work_)) return;  // periods, the labels header
  work_.editorCells.currentCell = cell;
  focusCell(cell);
  refreshEntryBox();
}

void SeriesMatrixEditor::refreshEntryBox() {
  bool outside = false;
  const std::string text = entryTextOfCell(work_, currentCell(), view_, outside);
  if (outside) return;
  std::u32string line = toCharacters(text);
  line.resize(kEntryBoxWidth, U' ');
  entry_ = line;
  entryTyped_ = false;
  if (window_ != nullptr) window_->invalidate();
}

// ----------------------------------------------------------------------------- entry box

void SeriesMatrixEditor::entryKeyDown(Key key) {
  switch (key) {
    case Key::kTab:
    case Key::kReturn:
    case Key::kPageUp:
    case Key::kPageDown:
    case Key::kEnd:
    case Key::kHome:
    case Key::kUp:
    case Key::kDown:
      if (!commitEntryText()) return;
      entry_.assign(kEntryBoxWidth, U' ');
      entryTyped_ = false;
      entryCaret_ = 0;
      if (window_ != nullptr) window_->invalidate();
      cellKeyDown(currentCell(), key);
      focusCell(currentCell());
      return;
    case Key::kLeft:
      entryCaret_ = std::max(entryCaret_ - 1, 0);
      break;
    case Key::kRight:
      entryCaret_ = std::min(entryCaret_ + 1, kEntryBoxWidth - 1);
      break;
    case Key::kDelete:
      if (entryCaret_ >= 0 && entryCaret_ < kEntryBoxWidth) {
        entry_.erase(static_cast<std::size_t>(entryCaret_), 1);
        entry_.push_back(U' ');
        entryTyped_ = true;
      }
      break;
    default:
      return;
  }
  placeCaret();
  if (window_ != nullptr) window_->invalidate();
}

void SeriesMatrixEditor::entryChar(char32_t character) {
  if (entryCaret_ >= kEntryBoxWidth - 1 || entryCaret_ < 0) entryCaret_ = 0;
  if (character == 8) {
    if (entryCaret_ > 0) {
      --entryCaret_;
      entryKeyDown(Key::kDelete);
    }
  } else if (character == 27) {
    entry_.assign(kEntryBoxWidth, U' ');
    entryCaret_ = 0;
    entryTyped_ = true;
  } else if (character < 32 || character > 125) {
    return;
  } else {
    const bool number = isValuePosition(work_, currentCell());
    // A comma is the decimal mark as much as a point.
    const bool kept = (character >= U'0' && character <= U'9') || character == U'.' ||
                      character == U',' || character == U'-';
    if (!number || kept) {
      entry_[static_cast<std::size_t>(entryCaret_)] = character;
      entryTyped_ = true;
    }
    if (++entryCaret_ > kEntryBoxWidth - 1) entryCaret_ = 0;
  }
  placeCaret();
  if (window_ != nullptr) window_->invalidate();
}

void SeriesMatrixEditor::entryClick(Point at) {
  focusEntryBox();
  const Rect box = entryBoxPlace();
  entryCaret_ = std::clamp((at.x - box.left - 1) / std::max(charWidth_, 1), 0, kEntryBoxWidth - 1);
  placeCaret();
}

bool SeriesMatrixEditor::commitEntryText() {
  // The box shows a value cut to its width and ten decimals: written back untouched it would
  // change the value (and make an engine's series the user's), so only typing is stored.
  if (!entryTyped_) return true;
  const std::string text = fromCharacters(entry_);
  // At a value position a comma typed as the decimal mark reads as the point.
  std::string number = text;
  std::replace(number.begin(), number.end(), ',', '.');
  const std::u32string characters = entry_;
  const int cell = currentCell();
  const int row = cellRow(cell);
  const auto first = [&characters](int count) {
    return fromCharacters(std::u32string_view(characters).substr(0, static_cast<std::size_t>(count)));
  };
  if (!isMatrixEditor(work_)) {
    SeriesStore& store = work_.seriesStore;
    switch (cellRole(work_, cell)) {
      case CellRole::kCode: {
        const int s = cellSeries(work_, cell, view_);
        // Taken as typed: the codes are checked before the editor scrolls or runs a command.
        if (s >= 0 && s < kMaxSeries) {
          typedCodeColumn_ = s;
          // A series the user names is the user's data, and the name it leaves is no one's.
          forgetEngineOutputSeries(work_, std::string_view(store.seriesNames[s], kNameLength));
          writeNameField(store.seriesNames[s], first(kNameLength));
          forgetEngineOutputSeries(work_, std::string_view(store.seriesNames[s], kNameLength));
        }
        break;
      }
      case CellRole::kLabel: {
        const int t = cellObservation(cell, view_);
        if (t >= 0 && t < kMaxObservations) writeLabelField(store.observationLabels[t], first(kLabelLength));
        break;
      }
      case CellRole::kValue: {
        const int t = cellObservation(cell, view_);
        const int s = cellSeries(work_, cell, view_);
        if (t < 0 || t >= kMaxObservations || s < 0 || s >= kMaxSeries) return false;
        const bool missing = !isNamedColumn(store, s) ||
                             isAllBlank(fieldText(store.periodLabels[t], kPeriodLabelSize)) ||
                             isAllBlank(text);
        widenHeldRows(store, s, t);
        // A value typed into a series makes it the user's data.
        forgetEngineOutputSeries(work_, std::string_view(store.seriesNames[s], kNameLength));
        store.presence[t][s] = missing ? 0 : 1;
        store.values[t][s] = missing ? 0.0 : readTypedNumber(number);
        break;
      }
      default:
        break;
    }
  } else {
    WorkingMatrix& matrix = work_.workingMatrix;
    if (cell == kNameBoxCell) {
      const std::string name = cutCharacters(first(kNameBoxWidth), kNameBoxWidth, kNameBoxWidth);
      std::fill(std::begin(matrix.name), std::end(matrix.name), '\0');
      std::copy(name.begin(), name.end(), matrix.name);
    } else if (cell > kGridRows && cell < kGridCellCount && row != 0) {
      const int i = cellObservation(cell, view_);
      const int j = cellMatrixColumn(cell, view_);
      if (i >= 0 && i < kMatrixSide && j >= 0 && j < kMatrixSide) {
        const bool absent = isAllBlank(text);
        matrix.present[i * kMatrixSide + j] = absent ? 0 : 1;
        matrix.values[i * kMatrixSide + j] = absent ? 0.0 : readTypedNumber(number);
        matrixTyped_ = true;
      }
    }
  }
  return true;
}

}  // namespace tarsil
