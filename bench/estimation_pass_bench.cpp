// The fixed cost of an estimation or test in a REPITE loop: MC at several sizes, White's test,
// a series statement and a forecast, on an undated work whose sample is the first n
// observations. Each loop runs with 1 pass and with many; the cost of one pass is
// (time(many) - time(1)) / (many - 1), the start of the run and its first pass (which makes the
// results) left out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "estimation/forecast/forecast.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

constexpr int kRegressorSeries = 16;

// Y and X1 .. X16 over all 4000 observations: uniform draws of a fixed linear congruential
// sequence, Y a linear combination of the regressors plus noise, every value present and Y
// positive (so LOG(Y) exists).
std::unique_ptr<Workspace> makeWork() {
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = kMaxObservations;
  initNewWork(*work, kNoWindow);
  std::uint64_t seed = 12345;
  const auto draw = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  std::snprintf(store.seriesNames[0], kNameFieldSize, "%-12s", "Y");
  for (int j = 1; j <= kRegressorSeries; ++j) {
    std::snprintf(store.seriesNames[j], kNameFieldSize, "X%-11d", j);
  }
  for (int t = 0; t < kMaxObservations; ++t) {
    double y = 20.0 + draw();
    for (int j = 1; j <= kRegressorSeries; ++j) {
      const double x = draw() * 4.0 - 2.0;
      store.values[t][j] = x;
      store.presence[t][j] = 1;
      y += x / j;
    }
    store.values[t][0] = y;
    store.presence[t][0] = 1;
  }
  store.seriesCount = kRegressorSeries + 1;
  return work;
}

// "Y 1 X1 ... X(k-1)": the dependent on the constant and k - 1 regressors.
std::string equation(int k) {
  std::string text = "Y 1";
  for (int j = 1; j < k; ++j) text += " X" + std::to_string(j);
  return text;
}

// Runs `before` once, then `body` in a loop of `passes` passes, over observations 0..n-1.
void runLoop(benchmark::State& state, int n, const std::string& body,
             const std::string& before) {
  HeadlessPlatform platform;
  auto work = makeWork();
  const int passes = static_cast<int>(state.range(0));
  const std::string text = "VSR NO\n" + before + "REPITE I DESDE 1 HASTA " +
                           std::to_string(passes) + "\n" + body + "\nFINREPITE\n";
  for (auto _ : state) {
    // The headless platform records every cursor change and window; the records are not the
    // run's cost.
    platform.cursors.clear();
    platform.modalWindows.clear();
    runStatements(*work, kNoWindow, 0, text, 0, n - 1);
    if (work->statementState.statementRunFailed != 0) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * passes);  // passes per second
}

// MC, the dependent on the constant and k - 1 regressors over n observations.
void BM_RegressionPass(benchmark::State& state, int n, int k) {
  runLoop(state, n, "MC " + equation(k), "");
}
BENCHMARK_CAPTURE(BM_RegressionPass, n500_k2, 500, 2)->Arg(1)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionPass, n4000_k2, 4000, 2)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionPass, n4000_k5, 4000, 5)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionPass, n4000_k10, 4000, 10)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionPass, n2000_k17, 2000, 17)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// White's test without cross products after one MC on the constant and 5 regressors (the
// auxiliary regression: the constant, 5 regressors and their 5 squares); the MC is not in
// the loop.
void BM_WhiteTestPass(benchmark::State& state, int n) {
  runLoop(state, n, "CWH", "MC " + equation(6) + "\n");
}
BENCHMARK_CAPTURE(BM_WhiteTestPass, n500, 500)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WhiteTestPass, n3600, 3600)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// A regression over all 4000 observations with the test that reads its series again after it,
// both in the loop: the test first makes sure the regression's data are unchanged, and the
// regression keeps what it read for that check. MC on the constant and 4 regressors alone; MC
// on the constant and 9 regressors with the restricted model of 8; MC on the constant and 4
// regressors with White's test; MC on the constant and 4 regressors with Goldfeld and Quandt's
// test ordered by X5, its sub-samples the first and the last third.
//
// Instructions per pass, which do not vary from run to run as times do: each loop, and the
// series statement of BM_SeriesStatementPass/n4000, counted by callgrind over one iteration
// (a minimum time of 0 runs one) of its run of 1 pass and of 200, on a Release build, only
// inside runStatements. For p = 1 and p = 200:
//   valgrind --tool=callgrind --toggle-collect='tarsil::runStatements*'
//            --callgrind-out-file=mc_k5_$p.out build/bench/estimation_pass_bench
//            --benchmark_min_time=0 --benchmark_filter="BM_RegressionAndTestPass/mc_k5/$p\$"
//   callgrind_annotate mc_k5_$p.out | grep 'PROGRAM TOTALS'
// (the valgrind command on one line); per pass = (I(200) - I(1)) / 199. mc_k10_cr, mc_k5_cwh,
// mc_k5_cgq and "BM_SeriesStatementPass/n4000/$p" likewise.
void BM_RegressionAndTestPass(benchmark::State& state, const std::string& body) {
  runLoop(state, kMaxObservations, body, "");
}
BENCHMARK_CAPTURE(BM_RegressionAndTestPass, mc_k5, "MC " + equation(5))
    ->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionAndTestPass, mc_k10_cr,
                  "MC " + equation(10) + "\nCR " + equation(9))
    ->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionAndTestPass, mc_k5_cwh, "MC " + equation(5) + "\nCWH")
    ->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegressionAndTestPass, mc_k5_cgq,
                  "MC " + equation(5) + "\nCGQ ( X5 ) 1 1333 2668 4000")
    ->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// A series statement with a function and a lag over n observations.
void BM_SeriesStatementPass(benchmark::State& state, int n) {
  runLoop(state, n, "SER Z = LOG(Y(-1)) + Y * 2", "");
}
BENCHMARK_CAPTURE(BM_SeriesStatementPass, n500, 500)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeriesStatementPass, n4000, 4000)
    ->Arg(1)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The forecast of the last MC (the constant and 9 regressors over 4000 observations) over all
// 4000 observations, with its comparison columns emptied again as its window does on closing.
void BM_ForecastPass(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = makeWork();
  runStatements(*work, kNoWindow, 0, "VSR NO\nMC " + equation(10) + "\n", 0,
                kMaxObservations - 1);
  if (work->statementState.statementRunFailed != 0) {
    state.SkipWithError("the regression failed");
    return;
  }
  ForecastOptions options;
  options.first = 0;
  options.last = kMaxObservations - 1;
  for (auto _ : state) {
    ForecastResult result;
    if (computeForecast(*work, kNoWindow, options, result) != 0) {
      state.SkipWithError("the forecast failed");
      break;
    }
    clearComparisonColumns(*work, result);
  }
}
BENCHMARK(BM_ForecastPass)->Unit(benchmark::kMicrosecond);

}  // namespace
