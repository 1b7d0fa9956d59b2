// A series statement with a function and a lag over 4000 observations, run as a selection
// through runStatements on an undated work; and the recursive SER with a lag in its rest over
// 4000 observations, on an annual work against a panel of 200 individuals over 20 years in
// both storage orders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void BM_SeriesStatementWithLogAndLag(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = kMaxObservations;
  std::snprintf(store.seriesNames[0], kNameFieldSize, "%-12s", "Y");
  store.seriesCount = 1;
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][0] = 1.0 + std::sin(t * 0.01) * 0.5 + t * 0.001;
    store.presence[t][0] = 1;
  }
  const std::string text = "SER X = LOG(Y(-1)) + Y * 2\n";
  for (auto _ : state) {
    runStatements(*work, kNoWindow, 0, text, 0, kMaxObservations - 1);
    benchmark::DoNotOptimize(store.values[kMaxObservations - 1][1]);
  }
  if (work->statementState.statementRunFailed != 0) state.SkipWithError("the run failed");
}
BENCHMARK(BM_SeriesStatementWithLogAndLag)->Unit(benchmark::kMicrosecond);

void addBenchSeries(SeriesStore& store, const char* name, double (*value)(int)) {
  const int column = store.seriesCount++;
  std::snprintf(store.seriesNames[column], kNameFieldSize, "%-12s", name);
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][column] = value(t);
    store.presence[t][column] = 1;
  }
  store.firstObservation[column] = 0;
  store.lastObservation[column] = kMaxObservations - 1;
}

// SER C = C(-1) * 0.5 + INV(-1) over 4000 observations: 0 an annual work (1000-4999), 1 a
// panel of 200 individuals over 1935-1954 stored individual by individual, 2 the same panel
// stored period by period.
void BM_RecursiveSeriesWithALagInTheRest(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  if (state.range(0) == 0) {
    store.dataType = kAnnual;
    std::snprintf(store.rangeText, sizeof store.rangeText, "1000#4999");
  } else {
    store.dataType = kPanel;
    PanelStructure& panel = work->panelStructure;
    resetPanelStructure(panel);
    panel.count = 200;
    panel.periodKind = 1;
    panel.firstConcept = state.range(0) == 1 ? 1 : 0;
    std::snprintf(store.rangeText, sizeof store.rangeText, "1935#1954");
  }
  initNewWork(*work, kNoWindow);
  if (store.observationCount != kMaxObservations) state.SkipWithError("not 4000 observations");
  addBenchSeries(store, "INV", [](int t) { return 100.0 + std::sin(t * 0.01) * 50.0; });
  addBenchSeries(store, "C", [](int t) { return 1.0 + t * 0.001; });
  const std::string text = "SER C = C(-1) * 0.5 + INV(-1)\n";
  for (auto _ : state) {
    runStatements(*work, kNoWindow, 0, text, 0, kMaxObservations - 1);
    benchmark::DoNotOptimize(store.values[kMaxObservations - 1][1]);
  }
  if (work->statementState.statementRunFailed != 0) state.SkipWithError("the run failed");
}
BENCHMARK(BM_RecursiveSeriesWithALagInTheRest)
    ->ArgName("dated0_panel1_panelByPeriod2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
