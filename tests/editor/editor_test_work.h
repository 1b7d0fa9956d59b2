// A work and the series/matrix editor on the headless platform, driven as a user drives it.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/editor/editor_window.h"
#include "services.h"
#include "shell/setup/text_fields.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil::testing {

struct EditorWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
  Workspace& work = *owned;
  SeriesMatrixEditor editor{work};
  std::unique_ptr<Window> window;

  // A work of `dataType` over the range text ("1995#1#2000#4" for quarters; undated: 4000).
  explicit EditorWork(int dataType = kQuarterly, const std::string& range = "1995#1#2000#4",
                      int mode = 0) {
    createWorkStores(work, kNoWindow);
    initWorkSession(work);
    work.seriesStore.dataType = static_cast<int16_t>(dataType);
    writeField(work.seriesStore.rangeText, kRangeTextSize, range);
    if (dataType == kUndated) work.seriesStore.observationCount = kMaxObservations;
    initNewWork(work, kNoWindow);
    work.settings.editorMode = mode;
    WindowSpec spec;
    spec.className = "Mivar";
    spec.place = {0, 0, 640, 450};
    spec.topLevel = false;
    spec.verticalScrollBar = spec.horizontalScrollBar = true;
    window = createWindow(spec, editor);
    open(mode);
  }

  HeadlessWindow& headless() { return *static_cast<HeadlessWindow*>(window.get()); }

  // The main menu's editor command: mode, shown, focus.
  void open(int mode) {
    work.settings.editorMode = mode;
    window->show(true);
    editor.onFocus(*window, true);
  }

  // A key, with Shift held around it when asked: Shift goes down and up as keys of their own,
  // where the keyboard focus is at the time.
  void press(Key key, bool shift = false) {
    if (shift) editor.onKeyDown(*window, Key::kShift, {true, false});
    if (!editor.onKeyDown(*window, key, {shift, false})) {
      if (key == Key::kEscape) editor.onChar(*window, 27);
      if (key == Key::kBackspace) editor.onChar(*window, 8);
    }
    if (shift) editor.onKeyUp(*window, Key::kShift);
  }
  void type(std::string_view text) {
    for (const char c : text) editor.onChar(*window, static_cast<unsigned char>(c));
  }
  // Types the text into the current cell and commits it with Enter.
  void enter(std::string_view text) {
    press(Key::kEscape);
    type(text);
    press(Key::kReturn);
  }
  void click(int cell) {
    const Rect place = editor.cellPlace(cell);
    editor.onMouseDown(*window, MouseButton::kLeft, {place.left + 2, place.top + 2});
  }
  void command(int id) { editor.onCommand(*window, id); }

  // Series j named `code` with values on observations 0.. (NaN-free; `missing` skips one).
  void addSeries(const std::string& code, const std::vector<double>& values, int missing = -1) {
    SeriesStore& store = work.seriesStore;
    const int j = store.seriesCount++;
    writeNameField(store.seriesNames[j], code);
    for (int t = 0; t < static_cast<int>(values.size()); ++t) {
      store.values[t][j] = values[static_cast<std::size_t>(t)];
      store.presence[t][j] = t == missing ? 0 : 1;
    }
  }
  // Matrix slot k named `name` (blank-filled to 12) with a block of rows x cols values
  // 0, 1, 2, ... plus `base`; counted in the table.
  double* addMatrix(const std::string& name, int rows, int cols, double base = 0) {
    const int k = work.matrixTable.count++;
    double* values = allocateMatrixBlock(work, k);
    for (int e = 0; e < rows * cols; ++e) values[e] = base + e;
    MatrixEntry& entry = work.matrixTable.entries[k];
    std::snprintf(entry.name, sizeof entry.name, "%-12.12s", name.c_str());
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    return values;
  }
  std::string code(int j) const {
    std::string text(fieldText(work.seriesStore.seriesNames[j], kNameFieldSize));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool present(int t, int j) const { return work.seriesStore.presence[t][j] == 1; }
  double value(int t, int j) const { return work.seriesStore.values[t][j]; }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : platform.messages) texts.push_back(m.text);
    return texts;
  }
  std::string lastMessage() const {
    return platform.messages.empty() ? std::string() : platform.messages.back().text;
  }
};

}  // namespace tarsil::testing
