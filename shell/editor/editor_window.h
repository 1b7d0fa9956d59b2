// The series/matrix editor window ("Mivar"): a fixed grid of 6 x 17 text cells over the
// work, the matrix name box, the position box and the one entry box where typing lands.
// The grid, the boxes and the keyboard focus among them are drawn and kept here, in one
// platform window: a cell never writes into the stores, the entry box commits its text
// into the store position of the current cell when a navigation key is pressed in it.
#pragma once

#include <string>

#include "platform/window.h"
#include "shell/editor/editor_cells.h"
#include "shell/editor/series_editing.h"
#include "shell/work_events.h"
#include "workspace.h"

namespace tarsil {

// The editor's own menu commands.
enum EditorCommand : int {
  kEditorPrint = 2006,
  kEditorDecimals = 2007,
  kEditorDeleteAllSeries = 2008,
  kEditorSaveMatrix = 2009,
  kEditorRestoreScreen = 2010,
  kEditorShowMatrix = 2011,
  kEditorExit = 2021,
  kEditorHelp = 2046,
  kEditorDeleteMatrix = 2064,
  kEditorBlankScreen = 2065,
  kEditorDeleteObservation = 2076,
  kEditorSortSeries = 2077,
};
inline constexpr int kEditorHelpPage = 1126;
// Asked before "Borrar todas las series".
inline constexpr const char* kDeleteAllSeriesQuestion = "¿Desea borrar todas las series?";

class SeriesMatrixEditor final : public WindowProcedure {
 public:
  // Where the keyboard focus is inside the editor: a cell (a grid cell or the name box)
  // or the entry box.
  enum class Focus { kCell, kEntryBox };

  explicit SeriesMatrixEditor(Workspace& work);
  ~SeriesMatrixEditor() override;
  SeriesMatrixEditor(const SeriesMatrixEditor&) = delete;
  SeriesMatrixEditor& operator=(const SeriesMatrixEditor&) = delete;

  // The editor takes the focus after the main menu showed it: sets itself up for the mode.
  void takeFocus();
  // Rewrites the grid's texts from the stores and repaints (fillSeriesGrid/fillMatrixGrid).
  void refillGrid();
  // Before a command reads or writes the work while the editor is shown: the text typed in
  // the entry box goes into the current cell's position, then the cells are committed as
  // closing the editor commits them (codes checked, columns compacted and counted), so that
  // what the grid shows is what the work holds. The matrix editor takes its name box only.
  // false when a code was refused: its message has been shown (unless `showRefusal` is
  // false), the grid brought to the refused code, and the editor stays shown. true when
  // hidden.
  bool commitShownCells(bool showRefusal = true);
  // The matrix editor's elements typed since the working matrix was last stored, shown or
  // blanked: work the user has not kept.
  bool typedMatrixUnsaved() const;
  // Stores such a matrix as "Salvar matriz" does; true when stored or when there is none.
  // false when refused: the refusal is shown and the matrix stays in view.
  bool storeTypedMatrix();
  // Before the matrix editor closes or gives way to the series editor: with such a matrix,
  // asks whether to store it. Yes stores it, No blanks it; false when the user cancelled or
  // the store was refused (the editor stays as it is).
  bool settleTypedMatrix();
  // A command replaced the work (or its series): the grid starts again from the first cell of
  // what the work now holds, and nothing typed for the old one is kept.
  void workChanged(WorkChange change);

  // WindowProcedure
  void onCreate(Window& window) override;
  void onPaint(Window& window, Canvas& canvas) override;
  void onSize(Window& window, Size client) override;
  bool onKeyDown(Window& window, Key key, KeyModifiers modifiers) override;
  void onKeyUp(Window& window, Key key) override;
  void onChar(Window& window, char32_t character) override;
  void onMouseDown(Window& window, MouseButton button, Point at) override;
  void onScroll(Window& window, ScrollBar bar, ScrollAction action, int position) override;
  void onFocus(Window& window, bool gained) override;
  void onCommand(Window& window, int id) override;
  bool onClose(Window& window) override;

  // What the editor holds now (for tests and the benchmark).
  GridView view() const { return view_; }
  int currentCell() const { return work_.editorCells.currentCell; }
  Focus focus() const { return focus_; }
  int focusedCell() const { return focusedCell_; }
  int markedCell() const { return markedCell_; }
  std::string entryText() const;
  int entryCaret() const { return entryCaret_; }
  // Shift was pressed in a cell and not yet released there: Tab among the cells goes back.
  bool shiftDown() const { return shiftDown_; }
  // The text a cell shows (as its last paint or refill left it).
  const std::string& cellText(int cell) const { return work_.editorCells.text[cell]; }
  // Places in the editor's client area, in pixels.
  Rect cellPlace(int cell) const;
  Rect entryBoxPlace() const;
  Window* window() const { return window_; }

 private:
  // Cells.
  void cellKeyDown(int cell, Key key);
  void cellChar(int cell, char32_t character);
  void cellClick(int cell);
  void moveTo(int cell);
  // The entry box.
  void entryKeyDown(Key key);
  void entryChar(char32_t character);
  void entryClick(Point at);
  bool commitEntryText();
  void refreshEntryBox();
  // Focus among the cells and the entry box.
  void focusCell(int cell);
  void focusEntryBox();
  void loseFocus();
  void placeCaret();
  bool isHeaderCell(int cell) const;
  // The editor.
  void scrollHorizontally(ScrollAction action, int position);
  void scrollVertically(ScrollAction action, int position);
  // The farthest offsets a scroll reaches: the store's, or the matrix editor's 40 x 40 layout.
  // Asked at every scroll: kept inline.
  int layoutColumns() const { return work_.settings.editorMode != 0 ? kMatrixSide : kMaxSeries; }
  int lastColumnOffset() const { return layoutColumns() - visibleStoreColumns(work_); }
  int lastRowOffset() const {
    return work_.settings.editorMode != 0 ? kMatrixSide - kGridRows : kLastRowOffset;
  }
  void commitTypedEntry();
  // Before a command: the entry box's typed text, then the cells; false when refused (the
  // message shown unless asked not to, and the refused code or name selected).
  bool commitForCommand(bool nameRequired, bool showRefusal = true);
  // Brings the grid to the code a commit refused and makes its cell current.
  void selectRefusedCode(const CodeRefusal& refusal);
  void selectNameBox();
  // The editor's window takes the keyboard from whatever had it (a scroll bar, the main
  // window), when it is shown.
  void takeKeyboard();
  void commitForScroll();
  void resetView();
  void afterMatrixOperation();
  void closeEditor();
  void deleteObservationCommand();
  void runCommand(int id);
  void showEditorMessage(const std::string& message);
  void fillCellTexts();
  void invalidateAll();
  WindowHandle owner() const;
  int cellAt(Point at) const;
  Rect scaled(int x, int y, int width, int height) const;

  Workspace& work_;
  Window* window_ = nullptr;
  GridView view_;
  Focus focus_ = Focus::kCell;
  int focusedCell_ = kCellsPerColumn;
  int markedCell_ = -1;     // the cell whose focus mark shows; -1 none
  bool setUp_ = false;      // takeFocus ran since the editor was last shown
  int setUpMode_ = -1;      // the mode it ran for
  std::u32string entry_;    // the entry box's one line
  int entryCaret_ = 0;
  bool entryTyped_ = false;  // the user changed the entry box since it was last filled
  int typedCodeColumn_ = -1;  // the store column whose code was last typed
  bool matrixTyped_ = false;  // an element typed since the working matrix was last kept
  bool caretShown_ = false;
  bool shiftDown_ = false;
  int charWidth_ = 8;
  int charHeight_ = 16;
  int workListener_ = 0;
};

// The editor of this run (nullptr when none exists).
SeriesMatrixEditor* seriesMatrixEditor();

// The matrix editor's grid refill: the name box and the element cells from the working
// matrix; repaints.
int fillMatrixGrid(Workspace& work, WindowHandle owner);

}  // namespace tarsil
