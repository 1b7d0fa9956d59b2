// The series/matrix editor window: layout, painting, the window's events, scrolling and the
// editor's menu commands. The typing rules of the cells and the entry box are in
// editor_typing.cpp.
#include "shell/editor/editor_window.h"

#include <algorithm>
#include <cmath>

#include "platform/message_box.h"
#include "platform/platform.h"
#include "services.h"
#include "shell/app/main_window.h"
#include "shell/editor/editor_services.h"
#include "shell/editor/matrix_editing.h"
#include "shell/editor/series_editing.h"
#include "shell/setup/text_fields.h"

namespace tarsil {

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
  workListener_ = listenToWorkChanges([this](WorkChange change) { workChanged(change); });
  // A matrix typed here and never stored is counted by every question asked before the work
  // is replaced or the program ends.
  work_.heldEdits.unsaved = [this] { return typedMatrixUnsaved(); };
  work_.heldEdits.keep = [this] { return storeTypedMatrix(); };
  entry_.assign(kEntryBoxWidth, U' ');
  entryTyped_ = false;
}

SeriesMatrixEditor::~SeriesMatrixEditor() {
  stopListeningToWorkChanges(workListener_);
  work_.heldEdits = {};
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
  // The keyboard comes back to the current cell, as after a key move: not to the scroll
  // bar, nor to the entry box showing a cell the grid may have left.
  takeKeyboard();
  const bool fromEntryBox = focus_ == Focus::kEntryBox;
  focusCell(currentCell());
  if (fromEntryBox) refreshEntryBox();  // leaving the box blanked it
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

void SeriesMatrixEditor::takeFocus() {
  setUp_ = true;
  setUpMode_ = work_.settings.editorMode;
  const bool matrix = isMatrixEditor(work_);
  const int first = firstEditableCellOf(work_);
  work_.editorCells.firstEditableCell = first;
  // Shown afresh or switched from the other editor, the grid starts at the top left: the
  // other editor's offsets mean nothing here.
  view_ = {};
  if (window_ != nullptr) {
    window_->setMenu(matrix ? "MENU3B" : "MENU3");
    window_->setScrollRange(ScrollBar::kHorizontal, 0, lastColumnOffset());
    window_->setScrollRange(ScrollBar::kVertical, 0, lastRowOffset());
    window_->setScrollPosition(ScrollBar::kHorizontal, 0);
    window_->setScrollPosition(ScrollBar::kVertical, 0);
    if (!matrix) {
      const bool undated = work_.seriesStore.dataType == kUndated;
      window_->enableMenuItem(kEditorDeleteObservation, undated);
      window_->enableMenuItem(kEditorSortSeries, undated);
    }
  }
  markedCell_ = -1;
  work_.editorCells.currentCell = matrix ? kNameBoxCell : first;
  focusCell(currentCell());
  refillGrid();
  refreshEntryBox();
}

// ------------------------------------------------------------------------------ scrolling

void SeriesMatrixEditor::commitForScroll() {
  // A scroll is no change of focus: what was typed in the entry box is taken first, as Page
  // Down takes it.
  commitTypedEntry();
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
  view_.columnOffset = std::clamp(offset, 0, layoutColumns() - page);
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
  view_.rowOffset = std::clamp(offset, 0, lastRowOffset());
  if (window_ != nullptr) window_->setScrollPosition(ScrollBar::kVertical, view_.rowOffset);
  refillGrid();
  refreshEntryBox();
}

// ------------------------------------------------------------------------------- commands

void SeriesMatrixEditor::showEditorMessage(const std::string& message) {
  showMessage(owner(), message, "Proceso cancelado", MessageIcon::kInformation,
              MessageButtons::kOk);
}

void SeriesMatrixEditor::commitTypedEntry() {
  // What the user typed in the entry box counts as if Return had been pressed, but the
  // current cell stays: the text goes into its store position and the cell takes the focus.
  // A box only filled from its cell writes nothing back, and neither does a blank one (after
  // Escape, or the text erased): only the user's own Enter, Tab or arrow stores a blank,
  // which makes a value missing or deletes a series with its code.
  if (!entryTyped_) return;
  if (!isAllBlank(entryText())) commitEntryText();
  entry_.assign(kEntryBoxWidth, U' ');
  entryTyped_ = false;
  entryCaret_ = 0;
  focusCell(currentCell());
}

bool SeriesMatrixEditor::commitForCommand(bool nameRequired, bool showRefusal) {
  commitTypedEntry();
  std::string message;
  CodeRefusal refusal;
  const bool matrix = isMatrixEditor(work_);
  const int accepted = matrix ? commitMatrixCells(work_, message, nameRequired ? 1 : 0)
                              : commitSeriesCells(work_, 1, message, &refusal);
  if (accepted == 0) {
    if (!showRefusal) {
      refillGrid();
      return false;
    }
    showEditorMessage(message);
    if (matrix) selectNameBox();
    else selectRefusedCode(refusal);
    return false;
  }
  if (!matrix) typedCodeColumn_ = -1;  // the columns may have moved
  return true;
}

void SeriesMatrixEditor::selectRefusedCode(const CodeRefusal& refusal) {
  // Of two columns with one name, the one whose code was typed last is the one to mend.
  const int s = refusal.sameAs >= 0 && refusal.column != typedCodeColumn_ ? refusal.sameAs
                                                                          : refusal.column;
  if (s < 0 || s >= kMaxSeries) {
    refillGrid();
    return;
  }
  // The grid moves only as far as it must to show the column.
  const int page = visibleStoreColumns(work_);
  int offset = view_.columnOffset;
  if (s < offset) offset = s;
  else if (s >= offset + page) offset = s - page + 1;
  view_.columnOffset = std::clamp(offset, 0, kMaxSeries - page);
  if (window_ != nullptr) window_->setScrollPosition(ScrollBar::kHorizontal, view_.columnOffset);
  const int firstSeriesColumn = showsObservationLabels(work_) ? 2 : 1;
  work_.editorCells.currentCell = (s - view_.columnOffset + firstSeriesColumn) * kCellsPerColumn;
  refillGrid();
  takeKeyboard();
  focusCell(currentCell());
  refreshEntryBox();
}

void SeriesMatrixEditor::selectNameBox() {
  work_.editorCells.currentCell = kNameBoxCell;
  refillGrid();
  takeKeyboard();
  focusCell(kNameBoxCell);
  refreshEntryBox();
}

void SeriesMatrixEditor::takeKeyboard() {
  if (window_ != nullptr && window_->isVisible()) window_->setFocus();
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

bool SeriesMatrixEditor::commitShownCells(bool showRefusal) {
  if (window_ == nullptr || !window_->isVisible()) return true;
  if (!commitForCommand(false, showRefusal)) return false;
  if (!isMatrixEditor(work_)) recomputeObservationBounds(work_);
  // Compaction may have moved columns: the grid and the entry box show them where they now
  // are.
  refillGrid();
  refreshEntryBox();
  return true;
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
  // Every road here stored, showed or blanked the working matrix.
  matrixTyped_ = false;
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
    if (!commitForCommand(false)) return;  // the editor stays open; nothing typed is lost
    resetView();
    entry_.assign(kEntryBoxWidth, U' ');
    entryTyped_ = false;
    recomputeObservationBounds(work_);
  } else {
    commitTypedEntry();
    if (!settleTypedMatrix()) return;  // the editor stays open with the matrix
    blankWorkingMatrix(work_);
    afterMatrixOperation();
  }
  focusCell(firstEditableCellOf(work_));
  for (std::string& text : work_.editorCells.text) std::fill(text.begin(), text.end(), ' ');
  setUp_ = false;
  EditControl* edit = statementEdit();
  if (MainWindow* shell = mainWindow()) shell->showStatementText(true);
  else if (edit != nullptr) edit->show(true);
  if (window_ != nullptr) window_->show(false);
  if (edit != nullptr) edit->setFocus();
}

bool SeriesMatrixEditor::typedMatrixUnsaved() const {
  if (!matrixTyped_ || work_.workingMatrix.present == nullptr) return false;
  // Elements typed and erased again leave nothing to keep.
  const int32_t* present = work_.workingMatrix.present;
  return std::any_of(present, present + kMatrixSide * kMatrixSide,
                     [](int32_t flag) { return flag == 1; });
}

bool SeriesMatrixEditor::storeTypedMatrix() {
  if (!typedMatrixUnsaved()) return true;
  std::string message;
  if (saveMatrix(work_, message) == 0) {
    showEditorMessage(message);
    selectNameBox();
    return false;
  }
  afterMatrixOperation();
  return true;
}

bool SeriesMatrixEditor::settleTypedMatrix() {
  if (!isMatrixEditor(work_) || !typedMatrixUnsaved()) return true;
  const MessageAnswer answer = showMessage(owner(), "¿Desea salvar la matriz?", "Aviso",
                                           MessageIcon::kQuestion, MessageButtons::kYesNoCancel);
  if (answer == MessageAnswer::kYes) return storeTypedMatrix();
  if (answer != MessageAnswer::kNo) {
    refillGrid();  // the grid shows the elements the entry box has just handed over
    return false;
  }
  blankWorkingMatrix(work_);
  entry_.assign(kEntryBoxWidth, U' ');
  entryTyped_ = false;
  afterMatrixOperation();
  return true;
}

void SeriesMatrixEditor::workChanged(WorkChange change) {
  // The question before the command counted a typed matrix, and the user let it go with the
  // old work: it is never carried into the new one. An import keeps the matrices, and so it.
  if (change == WorkChange::kWork) {
    blankWorkingMatrix(work_);
    matrixTyped_ = false;
  }
  // The command committed what the entry box held; nothing in it belongs to the new work.
  entry_.assign(kEntryBoxWidth, U' ');
  entryTyped_ = false;
  entryCaret_ = 0;
  typedCodeColumn_ = -1;
  view_ = {};
  if (window_ == nullptr || !window_->isVisible()) {
    setUp_ = false;  // shown again, it sets itself up for the work it then finds
    return;
  }
  // Offsets, thumbs, menus for the data type, current cell and both boxes, drawn at once.
  takeFocus();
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
  // Every command of either editor finds what was typed in the entry box in its place, as if
  // Return had been pressed.
  commitTypedEntry();
  switch (id) {
    case kEditorPrint:
      if (!matrix) {
        if (!commitForCommand(false)) return;
        recomputeObservationBounds(work_);
        recomputeSample(work_);
      }
      if (const auto seriesDialog = editorServices().showSeriesDialog)
        seriesDialog(work_, owner(), work_.settings.sampleFirst, work_.settings.sampleLast,
                     kListingKind);
      else
        showNotAssembled(owner());
      if (!matrix) resetView();
      return;
    case kEditorDecimals:
      if (!commitForCommand(false)) return;
      if (const auto decimalsDialog = editorServices().chooseEditorDecimals)
        decimalsDialog(work_, owner());
      else
        showNotAssembled(owner());
      resetView();
      return;
    case kEditorDeleteAllSeries:
    case kEditorDeleteMatrix:
      if (!matrix) {
        // Nothing brings the series back: the user confirms first, No the default.
        if (holdsSeriesData(work_) &&
            showMessage(owner(), kDeleteAllSeriesQuestion, "Aviso", MessageIcon::kQuestion,
                        MessageButtons::kYesNoDefaultNo) != MessageAnswer::kYes) {
          refillGrid();
          return;
        }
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
