// The series editor on a full work (100 series x 4000 observations), on the headless platform:
// refilling and painting the page in view, paging through the work, and a column of 4000
// values typed cell by cell and then committed as a command does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "shell/editor/series_editing.h"
#include "tests/editor/editor_test_work.h"

namespace tarsil {
namespace {

using testing::EditorWork;

// An undated work of 4000 observations with all 100 series present everywhere.
void fillWork(EditorWork& w) {
  SeriesStore& store = w.work.seriesStore;
  for (int j = 0; j < kMaxSeries; ++j) {
    char code[kNameFieldSize];
    std::snprintf(code, sizeof code, "S%d", j + 1);
    writeNameField(store.seriesNames[j], code);
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][j] = t * 0.5 + j;
      store.presence[t][j] = 1;
    }
  }
  store.seriesCount = kMaxSeries;
}

// The grid's texts rebuilt from the stores (what every part that changes series asks for),
// then the window painted: only the 102 cells in view are touched.
void BM_RefillAndPaintVisiblePage(benchmark::State& state) {
  EditorWork w(kUndated, "", 0);
  fillWork(w);
  w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 2000);
  for (auto _ : state) {
    fillSeriesGrid(w.work, w.work.mainWindow);
    RecordingCanvas canvas = w.headless().paint();
    benchmark::DoNotOptimize(canvas);
  }
}
BENCHMARK(BM_RefillAndPaintVisiblePage)->Unit(benchmark::kMicrosecond);

// Re Pág / Av Pág through the work: each page commits the cells (codes checked, no compaction),
// moves 16 rows and refills.
void BM_PageDownThroughTheWork(benchmark::State& state) {
  EditorWork w(kUndated, "", 0);
  fillWork(w);
  int pages = 0;
  for (auto _ : state) {
    if (++pages == 200) {
      w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kThumbPosition, 0);
      pages = 0;
    }
    w.editor.onScroll(*w.window, ScrollBar::kVertical, ScrollAction::kPageDown, 0);
    benchmark::DoNotOptimize(w.editor.view());
  }
}
BENCHMARK(BM_PageDownThroughTheWork)->Unit(benchmark::kMicrosecond);

// A new series' column of 4000 values typed by keyboard: code, then each value and Enter (the
// grid pages down by itself every 16 rows); timed with the typing.
void BM_TypeAColumnOf4000Values(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    EditorWork w(kUndated, "", 0);
    fillWork(w);
    w.work.seriesStore.seriesCount = kMaxSeries - 1;
    writeNameField(w.work.seriesStore.seriesNames[kMaxSeries - 1], "");
    w.editor.onScroll(*w.window, ScrollBar::kHorizontal, ScrollAction::kThumbPosition, 95);
    w.click(5 * 17);  // the code cell of the last column: series 100
    state.ResumeTiming();
    w.enter("NUEVA");
    for (int t = 0; t < kMaxObservations; ++t) w.enter(std::to_string(t));
    benchmark::DoNotOptimize(w.work.seriesStore.values[kMaxObservations - 1][kMaxSeries - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kMaxObservations);
}
BENCHMARK(BM_TypeAColumnOf4000Values)->Unit(benchmark::kMillisecond);

// The commit a command runs on the full work after such a column: codes checked, series
// counted, compaction of the columns.
void BM_CommitAfterTypedColumn(benchmark::State& state) {
  EditorWork w(kUndated, "", 0);
  fillWork(w);
  std::string message;
  for (auto _ : state) {
    const int result = commitSeriesCells(w.work, 1, message);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CommitAfterTypedColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarsil
