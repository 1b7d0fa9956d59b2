// The Goldfeld-Quandt test in a REPITE loop (the regression it tests run once before the loop),
// the autocorrelation functions of one series with 499 lags (and their sums alone), the
// descriptive statistics of many series (and their correlations alone) and the exchange sort's
// order alone, on an undated work of 4000 observations. For the loop, the run of one pass
// against the run of 20 gives the cost of a pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "estimation/analysis/autocorrelation.h"
#include "estimation/analysis/descriptive_statistics.h"
#include "estimation/exchange_order.h"
#include "nagg13.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

constexpr int kObservations = 4000;

std::string seriesName(int j) {
  std::string name = "S" + std::to_string(j);
  name.resize(kNameLength, ' ');
  return name;
}

// Series S0 .. S<count - 1>; S0 the dependent of the regression, S1 its regressor, S2 an
// ordering whose values repeat (one of 50 values), the others smooth waves with noise.
void fillWork(Workspace& work, int count) {
  SeriesStore& store = work.seriesStore;
  store.dataType = kUndated;
  store.observationCount = kObservations;
  for (int j = 0; j < count; ++j) {
    std::memcpy(store.seriesNames[j], seriesName(j).c_str(), kNameFieldSize);
    for (int t = 0; t < kObservations; ++t) {
      const double noise = std::sin(12.9898 * (t + 1) * (j + 1)) * 43758.5453;
      const double u = noise - std::floor(noise) - 0.5;
      double v = std::cos(0.37 * t * (j + 1)) + j + 0.5 * u;
      if (j == 0) v = 1.0 + 0.5 * std::cos(0.37 * t * 2) + (1 + 0.001 * t) * u;
      if (j == 2) v = static_cast<double>((t * 7919) % 50);
      store.values[t][j] = v;
      store.presence[t][j] = 1;
    }
  }
  store.seriesCount = count;
}

struct BenchWork {
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work = std::make_unique<Workspace>();
  explicit BenchWork(int series) {
    createWorkStores(*work, kNoWindow);
    initWorkSession(*work);
    fillWork(*work, series);
  }
};

// CGQ over the first n observations: the third smallest and the third largest values of S2.
void BM_GoldfeldQuandtLoop(benchmark::State& state) {
  BenchWork w(3);
  const int n = static_cast<int>(state.range(0));
  const int passes = static_cast<int>(state.range(1));
  const std::string regression = "VSR NO\nMC S0 1 S1\n";
  const std::string loop = "REPITE I DESDE 1 HASTA " + std::to_string(passes) +
                           "\nCGQ ( S2 ) 1 " + std::to_string(n / 3) + " " +
                           std::to_string(n - n / 3 + 1) + " " + std::to_string(n) +
                           "\nFINREPITE\n";
  runStatements(*w.work, kNoWindow, 0, regression, 0, n - 1);
  for (auto _ : state) {
    runStatements(*w.work, kNoWindow, 0, loop, 0, n - 1);
    if (w.work->statementState.statementRunFailed != 0) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * passes);  // tests per second
}
BENCHMARK(BM_GoldfeldQuandtLoop)
    ->Args({1000, 1})
    ->Args({1000, 20})
    ->Args({4000, 1})
    ->Args({4000, 20})
    ->Unit(benchmark::kMicrosecond);

// The exchange sort's order alone, on the loop's ordering (one of 50 values, repeated).
void BM_ExchangeSortOrder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> keys(static_cast<std::size_t>(n));
  for (int t = 0; t < n; ++t) keys[t] = static_cast<double>((t * 7919) % 50);
  for (auto _ : state) benchmark::DoNotOptimize(exchangeSortOrder(keys));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExchangeSortOrder)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The ACF and then the PACF of S0 with 499 lags over 4000 observations, with their tables.
void BM_AutocorrelationFunctions(benchmark::State& state) {
  BenchWork w(1);
  AutocorrelationState& s = autocorrelationState();
  s.work = w.work.get();
  s.first = 0;
  s.last = kObservations - 1;
  s.lagCount = kMaxLagCount;
  s.seriesName = seriesName(0);
  for (auto _ : state) {
    s.command = kAutocorrelationCommand;
    if (computeAutocorrelation(kMaxLagCount, s.seriesName, kNoWindow) != 1) {
      state.SkipWithError("no ACF");
      break;
    }
    benchmark::DoNotOptimize(autocorrelationTableLines(s));
    s.command = kPartialAutocorrelationCommand;
    if (computePartialAutocorrelation(kMaxLagCount, s.seriesName, kNoWindow) != 1) {
      state.SkipWithError("no PACF");
      break;
    }
    benchmark::DoNotOptimize(autocorrelationTableLines(s));
  }
}
BENCHMARK(BM_AutocorrelationFunctions)->Unit(benchmark::kMicrosecond);

// The sums behind the autocorrelations of S0 with 499 lags over 4000 observations, alone: the
// items are the products, so the rate shows the time per product in extended precision.
void BM_LaggedProducts(benchmark::State& state) {
  BenchWork w(1);
  std::vector<double> x(kObservations);
  for (int t = 0; t < kObservations; ++t) x[t] = w.work->seriesStore.values[t][0];
  LaggedSums sums;
  for (auto _ : state) {
    sumLaggedProducts(x.data(), kObservations, kMaxLagCount, sums);
    benchmark::DoNotOptimize(sums.products.data());
  }
  const int64_t products =
      int64_t{kMaxLagCount} * kObservations - int64_t{kMaxLagCount} * (kMaxLagCount + 1) / 2;
  state.SetItemsProcessed(state.iterations() * products);
}
BENCHMARK(BM_LaggedProducts)->Unit(benchmark::kMicrosecond);

// The correlations of every pair of `count` series over 4000 observations, alone: the items
// are the products of deviations.
void BM_CorrelateColumns(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchWork w(count);
  std::vector<int> columns;
  for (int j = 0; j < count; ++j) columns.push_back(j);
  for (auto _ : state)
    benchmark::DoNotOptimize(correlateColumns(*w.work, columns, 0, kObservations - 1));
  state.SetItemsProcessed(state.iterations() * int64_t{count} * (count - 1) / 2 * kObservations);
}
BENCHMARK(BM_CorrelateColumns)->Arg(100)->Unit(benchmark::kMicrosecond);

// The window's lines for the first `count` series over 4000 observations: their means,
// deviations and extremes, and the correlation of every pair.
void BM_DescriptiveStatistics(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchWork w(count);
  std::vector<std::string> names;
  for (int j = 0; j < count; ++j) names.push_back(seriesName(j));
  for (auto _ : state) {
    AnalysisLines lines;
    if (!descriptiveStatisticsLines(*w.work, names, 0, kObservations - 1, lines, kNoWindow)) {
      state.SkipWithError("refused");
      break;
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_DescriptiveStatistics)->Arg(9)->Arg(100)->Unit(benchmark::kMicrosecond);

// The statistics of 100 series over 4000 observations, each in a window of its own (mean,
// deviation and extremes, no correlation): the work of a summary of 100 series.
void BM_DescriptiveStatisticsOneByOne(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchWork w(count);
  for (auto _ : state) {
    for (int j = 0; j < count; ++j) {
      AnalysisLines lines;
      if (!descriptiveStatisticsLines(*w.work, {seriesName(j)}, 0, kObservations - 1, lines,
                                      kNoWindow)) {
        state.SkipWithError("refused");
        break;
      }
      benchmark::DoNotOptimize(lines);
    }
  }
}
BENCHMARK(BM_DescriptiveStatisticsOneByOne)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
