// The printed listing of a full work: six series of 4000 observations with observation labels
// (accented ones among them) and values of every width, formatted and drawn page after page on
// the headless printer, as "Imprimir" of the series editor does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "reports/listings.h"
#include "reports/print_service.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void BM_SeriesListingOfAFullWork(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kAnnual;
  store.observationCount = kMaxObservations;
  work->settings.observationLabelsFlag = 1;
  work->settings.decimalsSetting = 2;
  const char* labels[] = {"Cádiz", "añoñoño", "Madrid", "ÑANDÚ", "Ávila-Oeste"};
  const char* names[] = {"CONSUMO", "RENTA", "PIB", "TIPO", "DEUDA", "GRANDE"};
  constexpr int kSeries = 6;
  for (int j = 0; j < kSeries; ++j)
    std::snprintf(store.seriesNames[j], kNameFieldSize, "%-12s", names[j]);
  store.seriesCount = kSeries;
  for (int t = 0; t < kMaxObservations; ++t) {
    std::snprintf(store.periodLabels[t], kPeriodLabelSize, "%-29d", 1000 + t);
    std::snprintf(store.observationLabels[t], kObservationLabelSize, "%s", labels[t % 5]);
    for (int j = 0; j < kSeries; ++j) {
      store.values[t][j] = std::sin(t * 0.01 + j) * std::pow(10.0, 2 * j);
      store.presence[t][j] = t % 97 != j;
    }
    store.values[t][kSeries - 1] = t % 13 == 0 ? 1e15 + t : 999999999999.99 - t;
  }
  ListingSelection& selection = listingSelection();
  selection = ListingSelection{work.get(), 0, kMaxObservations - 1, 0, {}};
  for (const char* name : names) {
    char padded[kNameFieldSize];
    std::snprintf(padded, sizeof padded, "%-12s", name);
    selection.names.emplace_back(padded);
  }
  for (auto _ : state) {
    platform.documents.clear();
    runPrintJob(kNoWindow, printSeriesListing);
    benchmark::DoNotOptimize(platform.documents.size());
  }
  if (!platform.messages.empty()) state.SkipWithError("the listing showed a message");
}
BENCHMARK(BM_SeriesListingOfAFullWork)->Unit(benchmark::kMillisecond);

}  // namespace
