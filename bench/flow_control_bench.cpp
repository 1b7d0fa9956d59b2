// Flow control: a REPITE loop of 1000 passes of one scalar statement, run as a selection
// through runStatements on an undated work of 100 observations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void BM_RepiteLoopOfScalarStatements(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  work->seriesStore.dataType = kUndated;
  work->seriesStore.observationCount = 100;
  const int passes = static_cast<int>(state.range(0));
  const std::string text = "ESC N = 0\nREPITE I DESDE 1 HASTA " + std::to_string(passes) +
                           "\nESC N = N + I\nFINREPITE\n";
  for (auto _ : state) {
    runStatements(*work, kNoWindow, 0, text, 0, 99);
    benchmark::DoNotOptimize(work->scalarTable.entries[0].value);
  }
  if (work->statementState.statementRunFailed != 0) state.SkipWithError("the run failed");
  state.SetItemsProcessed(state.iterations() * passes);  // loop passes per second
}
BENCHMARK(BM_RepiteLoopOfScalarStatements)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
