// Cost of the largest product the estimation engine forms: a 4000 x 17 data matrix by its
// 17 x 4000 transpose.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "kovrad01.h"

namespace {

void multiplyTallByWide(benchmark::State& state) {
  constexpr int rows = 4000;
  constexpr int inner = 17;
  std::vector<double> a(static_cast<std::size_t>(rows) * inner);
  std::vector<double> b(static_cast<std::size_t>(inner) * rows);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 1.0 + static_cast<double>(i % 97) / 97.0;
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = 2.0 - static_cast<double>(i % 89) / 89.0;
  std::vector<double> c(static_cast<std::size_t>(rows) * rows);
  for (auto _ : state) {
    tarsil::multiplyMatrices(a.data(), b.data(), rows, inner, rows, c.data());
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows) * rows * inner);
}
BENCHMARK(multiplyTallByWide)->Unit(benchmark::kMillisecond);

}  // namespace
