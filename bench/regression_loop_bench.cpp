// MC in a REPITE loop through the statement runner: the dependent on the constant and nine
// regressors over an undated work of 11 series x 4000 observations, with the report turned
// off (VSR NO). The run of one pass against the run of 100 gives the cost of a pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

constexpr int kObservations = 4000;

void fillWork(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  store.dataType = kUndated;
  store.observationCount = kObservations;
  for (int j = 0; j < 11; ++j) {
    std::string name = j == 0 ? "Y" : j == 10 ? "Z" : "X";
    if (j > 0 && j < 10) name += static_cast<char>('0' + j);
    name.resize(kNameLength, ' ');
    std::memcpy(store.seriesNames[j], name.c_str(), kNameFieldSize);
    for (int t = 0; t < kObservations; ++t) {
      store.values[t][j] =
          j == 0 ? std::sin(0.01 * t) + 0.001 * t : std::cos(0.37 * t * j) + j + 0.0001 * t;
      store.presence[t][j] = 1;
    }
  }
  store.seriesCount = 11;
}

void BM_RepiteLoopOfRegressions(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  fillWork(*work);
  const int passes = static_cast<int>(state.range(0));
  const std::string text = "VSR NO\nREPITE I DESDE 1 HASTA " + std::to_string(passes) +
                           "\nMC Y 1 X1 X2 X3 X4 X5 X6 X7 X8 X9\nFINREPITE\n";
  for (auto _ : state) {
    runStatements(*work, kNoWindow, 0, text, 0, kObservations - 1);
    if (work->statementState.statementRunFailed != 0) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * passes);  // regressions per second
}
BENCHMARK(BM_RepiteLoopOfRegressions)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
