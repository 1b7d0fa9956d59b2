// One MC statement handed to the engine as the interpreter hands it, with the report turned
// off: reading, data matrices, fit, every stored result and the clean-up of the temporaries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimation/least_squares.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

// The benchmark links the statements and the estimation alone; these stand in for the
// layers above them. With the report turned off (VSR NO) the report of an MC ends at once;
// the grid refresh has no editor to refresh here.
int showRegressionReport(Workspace&, WindowHandle, int, int, int) { return 0; }
int computeResidualSeries(Workspace&, WindowHandle, std::string_view, int, int, int,
                          std::string_view) {
  return 0;
}
int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
void showNotAssembled(WindowHandle) {}
int chooseDecimals(int*, WindowHandle) { return 0; }

namespace {

void runEstimation(benchmark::State& state) {
  const int regressors = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  work->seriesStore.dataType = kUndated;
  work->seriesStore.observationCount = n;
  std::string statement = "MC Y 1";
  SeriesStore& store = work->seriesStore;
  for (int j = 0; j <= regressors; ++j) {
    std::string name = j == 0 ? "Y" : "X";
    if (j > 0) name += std::to_string(j);
    name.resize(kNameLength, ' ');
    std::memcpy(store.seriesNames[j], name.c_str(), kNameFieldSize);
    for (int t = 0; t < n; ++t) {
      store.values[t][j] = j == 0 ? std::sin(0.01 * t) + 0.001 * t : std::cos(0.37 * t * j) + j;
      store.presence[t][j] = 1;
    }
    if (j > 0) statement.append(" X").append(std::to_string(j));
  }
  store.seriesCount = static_cast<uint16_t>(regressors + 1);
  work->settings.regressionDisplayFlag = 0;
  StatementState& run = work->statementState;
  run.evaluatorValues.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0.0);
  run.evaluatorValidity.assign(static_cast<std::size_t>(kMaxObservations) * kEvaluatorEntries, 0);
  for (auto _ : state) {
    work->settings.estimationSampleFirst = 0;
    work->settings.estimationSampleLast = n - 1;
    run.lines.currentLineLevel = 0;
    run.lines.levels[0] = statement;
    run.seriesNamesAllowed = 1;
    int kind = kStatementMc;
    if (runRegressionStatement(*work, run.lines, 3, kNoWindow, kind) != 1) {
      state.SkipWithError("the estimation failed");
      break;
    }
  }
}

}  // namespace

// 16 regressors and the constant over the most observations a 17-column matrix can hold
// (40,000 cells), and 9 regressors and the constant over 4000 observations.
BENCHMARK(runEstimation)->Args({16, 2352})->Args({9, 4000})->Unit(benchmark::kMillisecond);

namespace {

// The fit alone on data already in a matrix: n rows of the constant and k - 1 regressors
// (uniform draws of a fixed linear congruential sequence), the dependent a combination of
// them plus noise. The fit's working memory is kept from one fit to the next, as in a loop.
void fitAlone(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  std::uint64_t seed = 12345;
  const auto draw = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  std::vector<double> x(static_cast<std::size_t>(n) * k);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double value = 20.0 + draw();
    x[static_cast<std::size_t>(i) * k] = 1.0;
    for (int j = 1; j < k; ++j) {
      const double v = draw() * 4.0 - 2.0;
      x[static_cast<std::size_t>(i) * k + j] = v;
      value += v / j;
    }
    y[static_cast<std::size_t>(i)] = value;
  }
  LeastSquaresFit fit;
  for (auto _ : state) {
    fitLeastSquares(x.data(), y.data(), n, k, fit);
    if (fit.status != FitStatus::kDone) {
      state.SkipWithError("the fit failed");
      break;
    }
    benchmark::DoNotOptimize(fit.beta.data());
  }
}

}  // namespace

BENCHMARK(fitAlone)->Args({2, 500})->Args({11, 500})->Args({5, 4000})->Args({10, 4000})
    ->Args({17, 2000})->Unit(benchmark::kMicrosecond);

}  // namespace tarsil
