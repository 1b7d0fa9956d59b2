// The series/matrix editor window: layout, painting, the keyboard and mouse rules of the
// cells and the entry box, scrolling and the editor's menu commands.
#include "shell/editor/editor_window.h"

#include <algorithm>
#include <cmath>

#include "platform/message_box.h"
#include "platform/platform.h"
#include "services.h"
#include "shell/app/main_window.h"
#include "shell/editor/matrix_editing.h"
#include "shell/editor/series_editing.h"
#include "shell/setup/text_fields.h"

namespace tarsil {

// Handlers in other subsystems that a build may lack: the command then shows "No ensamblada".
int showSeriesDialog(Workspace& work, WindowHandle owner, int first, int last, int kind)
    __attribute__((weak));
int chooseEditorDecimals(Workspace& work, WindowHandle owner) __attribute__((weak));

namespace {

SeriesMatrixEditor* currentEditor = nullptr;

// The layout in the pixels of a font 8 pixels wide and 16 high; scaled to the real font.
constexpr int kCellX = 4;
constexpr int kCellStepX = 103;
constexpr int kHeaderRowY = 65;
constexpr int kRowY = 70;
constexpr int kRowStepY = 20;
constexpr int kCellPixelWidth = 100;
constexpr int kCellPixelHeight = 16;
constexpr Rect kNameLabel{1, 10, 151, 30};
constexpr Rect kNameBox{152, 10, 222, 30};
constexpr Rect kPositionBox{1, 35, 181, 55};
constexpr Rect kEntryBox{182, 35, 352, 55};
constexpr int kListingKind = 2;
constexpr int kCaretWidth = 2;  // a bar before the character, which stays readable
constexpr char kNameLabelText[] = "Código matriz.......:";

bool inside(const Rect& r, Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

SeriesMatrixEditor* seriesMatrixEditor() { return currentEditor; }

int fillMatrixGrid(Workspace&, WindowHandle) {
  if (currentEditor != nullptr) currentEditor->refillGrid();
  return 0;
}

SeriesMatrixEditor::SeriesMatrixEditor(Workspace& work) : work_(work) {
  currentEditor = this;
  // Series changed elsewhere (a statement, the element list, an import): the entry box shows
  // the current cell as it now stands.
  setSeriesGridRefill([this] {
    refillGrid();
    refreshEntryBox();
  });
  entry_.assign(kEntryBoxWidth, U' ');
}

SeriesMatrixEditor::~SeriesMatrixEditor() {
  if (currentEditor == this) {
    currentEditor = nullptr;
    setSeriesGridRefill({});
  }
}

std::string SeriesMatrixEditor::entryText() const { return fromCharacters(entry_); }

WindowHandle SeriesMatrixEditor::owner() const {
  return window_ != nullptr ? window_->handle() : work_.mainWindow;
}

// ------------------------------------------------------------------------------- layout

Rect SeriesMatrixEditor::scaled(int x, int y, int width, int height) const {
  const double sx = std::max(charWidth_, 8) / 8.0;
  const double sy = std::max(charHeight_, 16) / 16.0;
  const int left = static_cast<int>(std::lround(x * sx));
  const int top = static_cast<int>(std::lround(y * sy));
  return {left, top, left + static_cast<int>(std::lround(width * sx)),
          top + static_cast<int>(std::lround(height * sy))};
}

Rect SeriesMatrixEditor::cellPlace(int cell) const {
  if (cell == kNameBoxCell)
    return scaled(kNameBox.left, kNameBox.top, kNameBox.right - kNameBox.left,
                  kNameBox.bottom - kNameBox.top);
  if (cell == kPositionBoxCell)
    return scaled(kPositionBox.left, kPositionBox.top, kPositionBox.right - kPositionBox.left,
                  kPositionBox.bottom - kPositionBox.top);
  const int row = cellRow(cell);
  const int y = row == 0 ? kHeaderRowY : kRowY + kRowStepY * row;
  return scaled(kCellX + kCellStepX * cellColumn(cell), y, kCellPixelWidth, kCellPixelHeight);
}

Rect SeriesMatrixEditor::entryBoxPlace() const {
  return scaled(kEntryBox.left, kEntryBox.top, kEntryBox.right - kEntryBox.left,
                kEntryBox.bottom - kEntryBox.top);
}

int SeriesMatrixEditor::cellAt(Point at) const {
  const bool matrix = isMatrixEditor(work_);
  if (matrix && inside(cellPlace(kNameBoxCell), at)) return kNameBoxCell;
  if (inside(cellPlace(kPositionBoxCell), at)) return kPositionBoxCell;
  for (int cell = matrix ? 1 : 0; cell < kGridCellCount; ++cell)
    if (inside(cellPlace(cell), at)) return cell;
  return -1;
}

// ------------------------------------------------------------------------ window events

void SeriesMatrixEditor::onCreate(Window& window) {
  window_ = &window;
  const TextMetrics metrics = window.textMetrics();
  if (metrics.averageCharWidth > 0) charWidth_ = metrics.averageCharWidth;
  if (metrics.height > 0) charHeight_ = metrics.height;
  view_ = {};
  window.setScrollRange(ScrollBar::kVertical, 0, kLastRowOffset);
  window.setScrollRange(ScrollBar::kHorizontal, 0, kLastColumnOffset);
  window.setScrollPosition(ScrollBar::kVertical, 0);
  window.setScrollPosition(ScrollBar::kHorizontal, 0);
  fillCellTexts();
}

void SeriesMatrixEditor::onPaint(Window&, Canvas& canvas) {
  const bool matrix = isMatrixEditor(work_);
  canvas.setFont(FontKind::kFixed);
  canvas.setTextColour(kBlack);
  canvas.setTransparentText(true);
  canvas.setPen(Pen{});
  const auto box = [&](const Rect& place, std::string_view text, bool bordered) {
    canvas.fillRect(place, kWhite);
    if (bordered) {
      canvas.setBrush(Brush{kWhite, true});
      canvas.rectangle(place);
    }
    const int inset = bordered ? 1 : 0;
    canvas.textOut(place.left + inset, place.top + inset, text);
  };
  if (matrix) {
    // The label's 21 characters do not fit its box in the grid's fixed font: it takes the
    // system font, as a static label does.
    canvas.setFont(FontKind::kSystem);
    box(scaled(kNameLabel.left, kNameLabel.top, kNameLabel.right - kNameLabel.left,
               kNameLabel.bottom - kNameLabel.top),
        kNameLabelText, true);
    canvas.setFont(FontKind::kFixed);
    work_.editorCells.text[kNameBoxCell] = matrixCellText(work_, kNameBoxCell, view_,
                                                          kNameBoxWidth);
    box(cellPlace(kNameBoxCell), work_.editorCells.text[kNameBoxCell], true);
  }
  work_.editorCells.text[kPositionBoxCell] =
      fitCharacters(positionText(work_, currentCell(), view_), kPositionBoxWidth);
  box(cellPlace(kPositionBoxCell), work_.editorCells.text[kPositionBoxCell], true);
  box(entryBoxPlace(), entryText(), true);
  // Only the 102 cells in view are drawn, whatever the size of the work.
  for (int cell = matrix ? 1 : 0; cell < kGridCellCount; ++cell) {
    std::string& text = work_.editorCells.text[cell];
    text = matrix ? matrixCellText(work_, cell, view_) : seriesCellText(work_, cell, view_);
    box(cellPlace(cell), text, cell == markedCell_);
  }
}

void SeriesMatrixEditor::onSize(Window& window, Size) {
  // The grid keeps its 16 rows and 5 columns and its current cell at any size.
  window.invalidate();
}

bool SeriesMatrixEditor::onKeyDown(Window&, Key key, KeyModifiers) {
  work_.editorCells.firstEditableCell = firstEditableCellOf(work_);
  switch (key) {
    case Key::kShift:
    case Key::kTab:
    case Key::kReturn:
    case Key::kUp:
    case Key::kDown:
    case Key::kPageUp:
    case Key::kPageDown:
    case Key::kHome:
    case Key::kEnd:
    case Key::kLeft:
    case Key::kRight:
    case Key::kDelete:
      break;
    default:
      return false;  // Backspace, Escape and the characters arrive as characters
  }
  // Shift counts only where it is pressed and released: a cell notes it, the entry box
  // ignores it, so Shift+Tab typed in the entry box commits and moves forward.
  if (focus_ == Focus::kEntryBox) entryKeyDown(key);
  else cellKeyDown(focusedCell_, key);
  return true;
}

void SeriesMatrixEditor::onKeyUp(Window&, Key key) {
  if (key == Key::kShift && focus_ == Focus::kCell) shiftDown_ = false;
}

void SeriesMatrixEditor::onChar(Window&, char32_t character) {
  work_.editorCells.firstEditableCell = firstEditableCellOf(work_);
  if (focus_ == Focus::kEntryBox) entryChar(character);
  else cellChar(focusedCell_, character);
}

void SeriesMatrixEditor::onMouseDown(Window& window, MouseButton button, Point at) {
  if (button != MouseButton::kLeft) return;
  work_.editorCells.firstEditableCell = firstEditableCellOf(work_);
  window.setFocus();
  if (inside(entryBoxPlace(), at)) {
    entryClick(at);
    return;
  }
  const int cell = cellAt(at);
  if (cell >= 0 && cell < kGridCellCount) cellClick(cell);
  else if (cell == kNameBoxCell) cellClick(cell);
}

void SeriesMatrixEditor::onScroll(Window&, ScrollBar bar, ScrollAction action, int position) {
  work_.editorCells.firstEditableCell = firstEditableCellOf(work_);
  if (bar == ScrollBar::kHorizontal) scrollHorizontally(action, position);
  else scrollVertically(action, position);
  // The keyboard focus comes back to the current cell, unless typing goes on in a box.
  if (focus_ == Focus::kCell && focusedCell_ != kNameBoxCell) focusCell(currentCell());
}

void SeriesMatrixEditor::onFocus(Window&, bool gained) {
  if (!gained) return;
  if (!setUp_ || setUpMode_ != work_.settings.editorMode) takeFocus();
  else placeCaret();
}

void SeriesMatrixEditor::onCommand(Window&, int id) {
  work_.editorCells.firstEditableCell = firstEditableCellOf(work_);
  runCommand(id);
  if (window_ == nullptr || !window_->isVisible()) return;
  // Every command, and every dialog it opened, gives the keyboard back to the grid.
  window_->setFocus();
  if (focus_ == Focus::kEntryBox) focusEntryBox();
  else focusCell(isMatrixEditor(work_) && currentCell() == kNameBoxCell ? kNameBoxCell
                                                                        : currentCell());
}

bool SeriesMatrixEditor::onClose(Window&) {
  closeEditor();
  return false;  // the editor is hidden, never destroyed
}

// ----------------------------------------------------------------------------- the focus

void SeriesMatrixEditor::takeFocus() {
  setUp_ = true;
  setUpMode_ = work_.settings.editorMode;
  const bool matrix = isMatrixEditor(work_);
  const int first = firstEditableCellOf(work_);
  work_.editorCells.firstEditableCell = first;
  if (window_ != nullptr) {
    window_->setMenu(matrix ? "MENU3B" : "MENU3");
    window_->setScrollRange(ScrollBar::kHorizontal, 0, kMaxSeries - visibleStoreColumns(work_));
    if (!matrix) {
      const bool undated = work_.seriesStore.dataType == kUndated;
      window_->enableMenuItem(kEditorDeleteObservation, undated);
      window_->enableMenuItem(kEditorSortSeries, undated);
      window_->setScrollPosition(ScrollBar::kVertical, view_.rowOffset);
    }
  }
  markedCell_ = -1;
  work_.editorCells.currentCell = matrix ? kNameBoxCell : first;
  focusCell(currentCell());
  refillGrid();
  refreshEntryBox();
}

bool SeriesMatrixEditor::isHeaderCell(int cell) const {
  return isMatrixEditor(work_) && cell < kGridCellCount && cellRow(cell) == 0;
}

void SeriesMatrixEditor::loseFocus() {
  if (focus_ == Focus::kEntryBox) {
    // Text typed and not committed is dropped.
    entryCaret_ = 0;
    entry_.assign(kEntryBoxWidth, U' ');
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
  // Typing in a cell begins entry in the entry box, at its caret.
  if (character == 8 || character == 27 || (character >= 32 && character <= 125)) {
    if (character >= 32) shiftDown_ = false;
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
  } else if (character < 32 || character > 125) {
    return;
  } else {
    const bool number = isValuePosition(work_, currentCell());
    const bool kept = (character >= U'0' && character <= U'9') || character == U'.' ||
                      character == U'-';
    if (!number || kept) entry_[static_cast<std::size_t>(entryCaret_)] = character;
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
  const std::string text = fromCharacters(entry_);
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
        if (s >= 0 && s < kMaxSeries) writeNameField(store.seriesNames[s], first(kNameLength));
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
        store.presence[t][s] = missing ? 0 : 1;
        store.values[t][s] = missing ? 0.0 : readTypedNumber(text);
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
        matrix.values[i * kMatrixSide + j] = absent ? 0.0 : readTypedNumber(text);
      }
    }
  }
  return true;
}

// ------------------------------------------------------------------------------ scrolling

void SeriesMatrixEditor::commitForScroll() {
  std::string message;  // a refusal shows at the next command
  if (isMatrixEditor(work_)) commitMatrixCells(work_, message, 0);
  else commitSeriesCells(work_, 0, message);
}

void SeriesMatrixEditor::scrollHorizontally(ScrollAction action, int position) {
  if (action == ScrollAction::kThumbTrack) {
    // The grid moves when the thumb is released; meanwhile the thumb follows the pointer.
    if (window_ != nullptr) window_->setScrollPosition(ScrollBar::kHorizontal, position);
    return;
  }
  commitForScroll();
  const int page = visibleStoreColumns(work_);
  int offset = view_.columnOffset;
  switch (action) {
    case ScrollAction::kLineUp: offset -= 1; break;
    case ScrollAction::kLineDown: offset += 1; break;
    case ScrollAction::kPageUp: offset -= page; break;
    case ScrollAction::kPageDown: offset += page; break;
    case ScrollAction::kThumbPosition: offset = position; break;
    default: break;
  }
  view_.columnOffset = std::clamp(offset, 0, kMaxSeries - page);
  if (window_ != nullptr) window_->setScrollPosition(ScrollBar::kHorizontal, view_.columnOffset);
  work_.editorCells.currentCell = firstEditableCellOf(work_);
  refillGrid();
  refreshEntryBox();
}

void SeriesMatrixEditor::scrollVertically(ScrollAction action, int position) {
  commitForScroll();
  int offset = view_.rowOffset;
  switch (action) {
    case ScrollAction::kLineUp: offset -= 1; break;
    case ScrollAction::kLineDown: offset += 1; break;
    case ScrollAction::kPageUp: offset -= kGridRows; break;
    case ScrollAction::kPageDown: offset += kGridRows; break;
    case ScrollAction::kThumbTrack:
    case ScrollAction::kThumbPosition: offset = position; break;
    default: break;
  }
  view_.rowOffset = std::clamp(offset, 0, kLastRowOffset);
  if (window_ != nullptr) window_->setScrollPosition(ScrollBar::kVertical, view_.rowOffset);
  refillGrid();
  refreshEntryBox();
}

// ------------------------------------------------------------------------------- commands

void SeriesMatrixEditor::showEditorMessage(const std::string& message) {
  showMessage(owner(), message, "Proceso cancelado", MessageIcon::kInformation,
              MessageButtons::kOk);
}

bool SeriesMatrixEditor::commitForCommand(bool nameRequired) {
  std::string message;
  const int accepted = isMatrixEditor(work_)
                           ? commitMatrixCells(work_, message, nameRequired ? 1 : 0)
                           : commitSeriesCells(work_, 1, message);
  if (accepted == 0) {
    showEditorMessage(message);
    refillGrid();
    return false;
  }
  return true;
}

void SeriesMatrixEditor::fillCellTexts() {
  const bool matrix = isMatrixEditor(work_);
  for (int cell = 0; cell < kGridCellCount; ++cell)
    work_.editorCells.text[cell] =
        matrix ? matrixCellText(work_, cell, view_) : seriesCellText(work_, cell, view_);
  work_.editorCells.text[kNameBoxCell] =
      matrix ? matrixCellText(work_, kNameBoxCell, view_, kNameBoxWidth) : std::string();
  work_.editorCells.text[kPositionBoxCell] =
      fitCharacters(positionText(work_, currentCell(), view_), kPositionBoxWidth);
}

void SeriesMatrixEditor::refillGrid() {
  fillCellTexts();
  invalidateAll();
}

void SeriesMatrixEditor::invalidateAll() {
  if (window_ != nullptr) window_->invalidate();
}

void SeriesMatrixEditor::resetView() {
  view_ = {};
  work_.editorCells.currentCell = firstEditableCellOf(work_);
  if (window_ != nullptr) {
    window_->setScrollPosition(ScrollBar::kHorizontal, 0);
    window_->setScrollPosition(ScrollBar::kVertical, 0);
  }
  refillGrid();
  refreshEntryBox();
}

void SeriesMatrixEditor::afterMatrixOperation() {
  entryCaret_ = 0;
  view_ = {};
  if (window_ != nullptr) {
    window_->setScrollPosition(ScrollBar::kHorizontal, 0);
    window_->setScrollPosition(ScrollBar::kVertical, 0);
  }
  work_.editorCells.currentCell = kNameBoxCell;
  focusCell(kNameBoxCell);
  refillGrid();
  refreshEntryBox();
}

void SeriesMatrixEditor::closeEditor() {
  if (!isMatrixEditor(work_)) {
    std::string message;
    if (commitSeriesCells(work_, 1, message) == 0) {
      showEditorMessage(message);
      refillGrid();
      return;  // the editor stays open
    }
    resetView();
    entry_.assign(kEntryBoxWidth, U' ');
    recomputeObservationBounds(work_);
  } else {
    blankWorkingMatrix(work_);
    afterMatrixOperation();
  }
  focusCell(firstEditableCellOf(work_));
  for (std::string& text : work_.editorCells.text) std::fill(text.begin(), text.end(), ' ');
  setUp_ = false;
  EditControl* edit = statementEdit();
  if (edit != nullptr) edit->show(true);
  if (window_ != nullptr) window_->show(false);
  if (edit != nullptr) edit->setFocus();
}

void SeriesMatrixEditor::deleteObservationCommand() {
  const int cell = currentCell();
  // A code cell names no observation: nothing is deleted from there.
  if (cell > kLastGridCell || cellRow(cell) == 0) return;
  const int t = view_.rowOffset + cellRow(cell) - 1;
  const MessageAnswer answer =
      showMessage(owner(), "¿Está seguro de desear eliminar la presente observación?", "Aviso",
                  MessageIcon::kStop, MessageButtons::kOkCancel);
  if (answer == MessageAnswer::kOk || answer == MessageAnswer::kYes) removeObservation(work_, t);
}

void SeriesMatrixEditor::runCommand(int id) {
  const bool matrix = isMatrixEditor(work_);
  std::string message;
  switch (id) {
    case kEditorPrint:
      if (!matrix) {
        if (!commitForCommand(false)) return;
        recomputeObservationBounds(work_);
        recomputeSample(work_);
      }
      if (showSeriesDialog != nullptr)
        showSeriesDialog(work_, owner(), work_.settings.sampleFirst, work_.settings.sampleLast,
                         kListingKind);
      else
        showNotAssembled(owner());
      if (!matrix) resetView();
      return;
    case kEditorDecimals:
      if (!commitForCommand(false)) return;
      if (chooseEditorDecimals != nullptr) chooseEditorDecimals(work_, owner());
      else showNotAssembled(owner());
      resetView();
      return;
    case kEditorDeleteAllSeries:
    case kEditorDeleteMatrix:
      if (!matrix) {
        for (std::string& text : work_.editorCells.text) std::fill(text.begin(), text.end(), ' ');
        work_.editorCells.currentCell = firstEditableCellOf(work_);
        clearAllSeriesData(work_);
        commitSeriesCells(work_, 1, message);
        resetView();
      } else if (deleteMatrix(work_, message) == 0) {
        showEditorMessage(message);
        refillGrid();
      } else {
        afterMatrixOperation();
      }
      return;
    case kEditorSaveMatrix:
      if (!matrix) return;
      if (saveMatrix(work_, message) == 0) {
        showEditorMessage(message);
        refillGrid();
      } else {
        afterMatrixOperation();
      }
      return;
    case kEditorRestoreScreen:
      if (!commitForCommand(true)) return;
      resetView();
      return;
    case kEditorShowMatrix: {
      if (!matrix) return;
      // The typed name outlives the blanking of the screen.
      const std::string name =
          readMatrixName(fieldText(work_.workingMatrix.name, sizeof work_.workingMatrix.name));
      blankWorkingMatrix(work_);
      std::copy(name.begin(), name.end(), work_.workingMatrix.name);
      if (showMatrix(work_, message) == 0) {
        showEditorMessage(message);
        afterMatrixOperation();
      } else {
        afterMatrixOperation();
      }
      return;
    }
    case kEditorExit:
    case kIdCancel:
      closeEditor();
      return;
    case kEditorHelp:
      if (!commitForCommand(false)) return;
      showHelpPage(work_, owner(), kEditorHelpPage);
      resetView();
      return;
    case kEditorBlankScreen:
      if (!matrix) return;
      blankWorkingMatrix(work_);
      afterMatrixOperation();
      return;
    case kEditorDeleteObservation:
      if (matrix || work_.seriesStore.dataType != kUndated) return;
      if (!commitForCommand(false)) return;
      deleteObservationCommand();
      resetView();
      return;
    case kEditorSortSeries: {
      if (matrix || work_.seriesStore.dataType != kUndated) return;
      if (!commitForCommand(false)) return;
      SortSeriesDialog dialog(work_);
      runDialog(owner(), kSortDialog, dialog);
      resetView();
      return;
    }
    default:
      return;
  }
}

}  // namespace tarsil
