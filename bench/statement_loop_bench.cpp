// Statements in a REPITE loop, run as a selection through runStatements on an undated work of
// 11 series x 4000 observations. Each benchmark runs its loop with 1 pass and with many: the
// cost of one pass is (time(n) - time(1)) / (n - 1).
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

// P, W, X and X1 .. X8, every observation present.
std::unique_ptr<Workspace> makeWork() {
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = kMaxObservations;
  initNewWork(*work, kNoWindow);
  const char* names[] = {"P", "W", "X", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8"};
  int j = 0;
  for (const char* name : names) {
    std::snprintf(store.seriesNames[j], kNameFieldSize, "%-12s", name);
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][j] = 1.0 + std::sin(t * 0.01 + j) * 0.5 + t * 0.001;
      store.presence[t][j] = 1;
    }
    ++j;
  }
  store.seriesCount = static_cast<uint16_t>(j);
  return work;
}

void runLoop(benchmark::State& state, const std::string& body, const std::string& before = "") {
  HeadlessPlatform platform;
  auto work = makeWork();
  const int passes = static_cast<int>(state.range(0));
  const std::string text = before + "REPITE I DESDE 1 HASTA " + std::to_string(passes) + "\n" +
                           body + "\nFINREPITE\n";
  for (auto _ : state) {
    // The headless platform records every cursor change; the record is not the run's cost.
    platform.cursors.clear();
    runStatements(*work, kNoWindow, 0, text, 0, kMaxObservations - 1);
    benchmark::DoNotOptimize(work->seriesStore.values[kMaxObservations - 1][0]);
  }
  if (work->statementState.statementRunFailed != 0) state.SkipWithError("the run failed");
  state.SetItemsProcessed(state.iterations() * passes);  // loop passes per second
}

void BM_LoopScalarStatement(benchmark::State& state) {
  runLoop(state, "ESC S = S + I * 2", "ESC S = 0\n");
}
BENCHMARK(BM_LoopScalarStatement)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor under one pass of the scalar statements: one double added in a C++ loop, the
// statement's sum written by hand.
void BM_ScalarSumByHand(benchmark::State& state) {
  const int passes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double s = 0.0;
    for (int i = 1; i <= passes; ++i) {
      s = s + i * 2.0;
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(BM_ScalarSumByHand)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoopSeriesStatement(benchmark::State& state) {
  runLoop(state, "SER Z = LOG(P) * 2 + X1(-1)");
}
BENCHMARK(BM_LoopSeriesStatement)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Floors under one pass of BM_LoopSeriesStatement, measured on the same machine in the same
// minute (its speed varies from day to day): the library's log10 over P's 4000 observations,
// and the whole statement written by hand as one loop down the store. The hand-written loop's
// column is checked, bit for bit, against the one the statement stores.
constexpr int kP = 0;
constexpr int kX1 = 3;
constexpr int kZ = 11;

void BM_Log10OfOneSeries(benchmark::State& state) {
  auto work = makeWork();
  SeriesStore& store = work->seriesStore;
  for (auto _ : state) {
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][kZ] = std::log10(store.values[t][kP]);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Log10OfOneSeries)->Unit(benchmark::kMicrosecond);

void seriesStatementByHand(SeriesStore& store) {
  store.values[0][kZ] = 0.0;
  store.presence[0][kZ] = 0;
  for (int t = 1; t < kMaxObservations; ++t) {
    const bool present = store.presence[t][kP] != 0 && store.presence[t - 1][kX1] != 0;
    const double p = store.values[t][kP];
    const double value = (p <= 0.0 ? 0.0 : std::log10(p)) * 2 + store.values[t - 1][kX1];
    store.values[t][kZ] = present ? value : 0.0;
    store.presence[t][kZ] = present ? 1 : 0;
  }
}

void BM_SeriesStatementByHand(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = makeWork();
  SeriesStore& store = work->seriesStore;
  runStatements(*work, kNoWindow, 0, "SER Z = LOG(P) * 2 + X1(-1)\n", 0, kMaxObservations - 1);
  std::unique_ptr<double[]> stored(new double[kMaxObservations]);
  std::unique_ptr<int32_t[]> storedPresence(new int32_t[kMaxObservations]);
  for (int t = 0; t < kMaxObservations; ++t) {
    stored[t] = store.values[t][kZ];
    storedPresence[t] = store.presence[t][kZ];
  }
  for (auto _ : state) {
    seriesStatementByHand(store);
    benchmark::ClobberMemory();
  }
  for (int t = 0; t < kMaxObservations; ++t) {
    if (std::memcmp(&stored[t], &store.values[t][kZ], sizeof(double)) != 0 ||
        storedPresence[t] != store.presence[t][kZ]) {
      state.SkipWithError("the hand-written loop differs from the statement");
      break;
    }
  }
}
BENCHMARK(BM_SeriesStatementByHand)->Unit(benchmark::kMicrosecond);

void BM_LoopSelfReferencingSeries(benchmark::State& state) {
  runLoop(state, "SER W = W(-1) * 0.5 + X1");
}
BENCHMARK(BM_LoopSelfReferencingSeries)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// An SI block in each pass, its condition the same text at every pass.
void BM_LoopConditionalStatement(benchmark::State& state) {
  runLoop(state, "SI (S < 1000000000) ENTONCES\nESC S = S + I\nFINSI", "ESC S = 0\n");
}
BENCHMARK(BM_LoopConditionalStatement)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// An SI block whose part is not taken at any pass: passed over from the second pass on.
void BM_LoopConditionNotTaken(benchmark::State& state) {
  runLoop(state, "SI (S > 1000000000) ENTONCES\nESC S = S + I\nFINSI", "ESC S = 0\n");
}
BENCHMARK(BM_LoopConditionNotTaken)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A MIENTRAS loop counting its own passes: the condition's two statements and the body's.
void BM_WhileLoopCounter(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = makeWork();
  const int passes = static_cast<int>(state.range(0));
  const std::string text = "ESC N = 0\nMIENTRAS (N < " + std::to_string(passes) +
                           ") ENTONCES\nESC N = N + 1\nFINMIENTRAS\n";
  for (auto _ : state) {
    platform.cursors.clear();
    runStatements(*work, kNoWindow, 0, text, 0, kMaxObservations - 1);
    benchmark::DoNotOptimize(work->scalarTable.entries[0].value);
  }
  if (work->statementState.statementRunFailed != 0) state.SkipWithError("the run failed");
  state.SetItemsProcessed(state.iterations() * passes);
}
BENCHMARK(BM_WhileLoopCounter)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One observation store per pass, each picking the observation it stores.
void BM_LoopObservationPicks(benchmark::State& state) {
  runLoop(state, "OBS X[I] = X[I]*2");
}
BENCHMARK(BM_LoopObservationPicks)->Arg(1)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
