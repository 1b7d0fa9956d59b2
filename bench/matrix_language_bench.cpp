// Cost of the matrix language on the estimation engine's road: the 17 x 17 inverse, the
// cross products X'X and (X'X)^-1 X'y through MAT statements, and the engine's
// one-statement-per-observation accumulation "_TMF5 + _TMF4".
//
// A stored matrix holds at most 40,000 cells, so the widest data matrices are 4000 x 10 and
// 2352 x 17.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {
namespace {

struct BenchWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work = std::make_unique<Workspace>();

  BenchWork(int observations, int regressors) {
    createWorkStores(*work, kNoWindow);
    initWorkSession(*work);
    work->seriesStore.dataType = kUndated;
    work->seriesStore.observationCount = observations;
    StatementState& state = work->statementState;
    state.evaluatorValues.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0);
    state.evaluatorValidity.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0);
    SeriesStore& store = work->seriesStore;
    std::string list = "{";
    for (int j = 0; j <= regressors; ++j) {
      std::string name = j == 0 ? "Y" : "X";
      if (j > 0) name += std::to_string(j);
      std::memset(store.seriesNames[j], ' ', 12);
      std::memcpy(store.seriesNames[j], name.data(), name.size());
      store.seriesNames[j][12] = '\0';
      for (int t = 0; t < observations; ++t) {
        store.values[t][j] = 1.0 + ((t * 7919 + j * 104729) % 1000) / 250.0 + (j == 1 ? t : 0);
        store.presence[t][j] = 1;
      }
      if (j > 0) list += name + " ";
    }
    store.seriesCount = static_cast<uint16_t>(regressors + 1);
    mat("_XIND", list + "}", observations);
    mat("_YDEP", "{Y}", observations);
  }

  int mat(const char* target, const std::string& text, int observations = 1) {
    StatementState& state = work->statementState;
    std::memset(state.matrixTargetName, 0, sizeof state.matrixTargetName);
    std::strncpy(state.matrixTargetName, target, 12);
    state.lines.currentLineLevel = 0;
    state.lines.levels[0] = text;
    return runMatrixStatement(*work, state.lines, 0, kNoWindow, 0, observations - 1);
  }
};

void invert17(benchmark::State& state) {
  const int n = 17;
  std::vector<double> a(n * n), inverse(n * n);
  for (int i = 0; i < n * n; ++i) a[i] = ((i * 7919) % 101) / 101.0;
  for (int i = 0; i < n; ++i) a[i * n + i] += n;
  for (auto _ : state) {
    benchmark::DoNotOptimize(invertMatrix(a.data(), n, inverse.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(invert17);

void crossProductStatement(benchmark::State& state) {
  const int observations = static_cast<int>(state.range(0));
  const int regressors = static_cast<int>(state.range(1));
  BenchWork bench(observations, regressors);
  for (auto _ : state) {
    if (bench.mat("_TMF5", "_XIND' _XIND") != 1) state.SkipWithError("refused");
  }
}
BENCHMARK(crossProductStatement)->Args({4000, 10})->Args({2352, 17})->Unit(benchmark::kMicrosecond);

void coefficientStatement(benchmark::State& state) {
  const int observations = static_cast<int>(state.range(0));
  const int regressors = static_cast<int>(state.range(1));
  BenchWork bench(observations, regressors);
  for (auto _ : state) {
    if (bench.mat("_BETA", "(_XIND' _XIND)$ * (_XIND' _YDEP)") != 1) state.SkipWithError("refused");
  }
}
BENCHMARK(coefficientStatement)->Args({4000, 10})->Args({2352, 17})->Unit(benchmark::kMicrosecond);

// One accumulation statement of the engine's per-observation loop with k = 17.
void accumulationStatement(benchmark::State& state) {
  BenchWork bench(20, 17);
  bench.mat("_TMF4", "_XIND' _XIND");
  bench.mat("_TMF5", "_TMF4");
  for (auto _ : state) {
    if (bench.mat("_TMF5", "_TMF5 + _TMF4") != 1) state.SkipWithError("refused");
  }
}
BENCHMARK(accumulationStatement)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarsil
