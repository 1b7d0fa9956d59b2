// A series statement with a function and a lag over 4000 observations, run as a selection
// through runStatements on an undated work.
#include <benchmark/benchmark.h>

#include <cmath>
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

}  // namespace
