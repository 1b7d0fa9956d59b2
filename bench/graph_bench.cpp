// Laying out and drawing a time graph of two series of 4000 observations on an offscreen
// canvas of 1280 x 1024, as one redraw of the graph window does. With the Qt layer the
// canvas is Qt's painter on an image; without it, the headless recording canvas.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#ifdef TARSIL_BENCH_QT
#include "platform/qt/offscreen_canvas.h"
#endif
#include "reports/graphs.h"
#include "resources/embedded.h"
#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void BM_TimeGraphLayoutAndDraw(benchmark::State& state) {
  HeadlessPlatform platform;
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = kMaxObservations;
  std::snprintf(store.seriesNames[0], kNameFieldSize, "%-12s", "CONSUMO");
  std::snprintf(store.seriesNames[1], kNameFieldSize, "%-12s", "RENTA");
  store.seriesCount = 2;
  for (int t = 0; t < kMaxObservations; ++t) {
    std::snprintf(store.periodLabels[t], kPeriodLabelSize, "%-29d", t + 1);
    store.values[t][0] = 100.0 + std::sin(t * 0.01) * 20.0 + t * 0.01;
    store.values[t][1] = 120.0 + std::cos(t * 0.013) * 25.0;
    store.presence[t][0] = store.presence[t][1] = 1;
  }
  SeriesGraphState& graphState = seriesGraphState();
  graphState.work = work.get();
  graphState.first = 0;
  graphState.last = kMaxObservations - 1;
  graphState.graphKind = 0;
  graphState.plottedSeries = {padGraphName("CONSUMO"), padGraphName("RENTA")};
  resetSeriesGraphSettings(0, kMaxObservations - 1);
  SeriesGraph& graph = seriesGraph();
  graph.settings.style = kGraphLines;
  graph.decimals = &work->settings.decimalsSetting;
  graph.pens.create();

#ifdef TARSIL_BENCH_QT
  OffscreenCanvas offscreen({1280, 1024}, programResources());
  Canvas& canvas = offscreen.canvas();
#endif
  for (auto _ : state) {
#ifdef TARSIL_BENCH_QT
    offscreen.clear();
#else
    RecordingCanvas canvas({1280, 1024});
#endif
    graph.open(kNoWindow);
    graph.layout = layoutGraphWindow({1280, 1024}, canvas.textMetrics(), graph.layoutRequest());
    paintGraphPicture(canvas, graph, kNoWindow);
  }
  graph.pens.release();
  if (!platform.messages.empty()) state.SkipWithError("the graph showed a message");
}
BENCHMARK(BM_TimeGraphLayoutAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
