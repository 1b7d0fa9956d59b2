// ASCII export and import of a full work: 100 series x 4000 observations in the default fixed
// layout (labels, then every series in 18 columns), about 7 MB of text, through the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/app/text_files.h"
#include "shell/ascii/ascii_export.h"
#include "shell/ascii/ascii_import.h"
#include "workspace.h"

namespace {

using namespace tarsil;

std::unique_ptr<Workspace> fullWork() {
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  SeriesStore& store = work->seriesStore;
  store.dataType = kUndated;
  store.observationCount = kMaxObservations;
  for (int t = 0; t < kMaxObservations; ++t)
    std::snprintf(store.observationLabels[t], kObservationLabelSize, "obs%-9d", t);
  for (int j = 0; j < kMaxSeries; ++j) {
    std::snprintf(store.seriesNames[j], kNameFieldSize, "S%-11d", j);
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][j] = std::sin(t * 0.01 + j) * 1000.0;
      store.presence[t][j] = 1;
    }
  }
  store.seriesCount = kMaxSeries;
  work->settings.observationLabelsFlag = 1;
  return work;
}

std::vector<FixedFieldRecord> defaultLayout() {
  std::vector<FixedFieldRecord> table = {{"DENO", 'A', 1, 18, 0}};
  for (int j = 0; j < kMaxSeries; ++j) {
    char code[16];
    std::snprintf(code, sizeof code, "S%d", j);
    table.push_back({code, 'N', 19 + 18 * j, 18, j});
  }
  return table;
}

AsciiTransferOptions fixedOptions() {
  AsciiTransferOptions options;
  options.variableFormat = 0;
  options.decimals = 6;
  options.labelsField = 1;
  return options;
}

std::string benchFile() {
  return (std::filesystem::temp_directory_path() /
          ("tarsil_ascii_bench_" + std::to_string(getpid()) + ".txt"))
      .string();
}

void BM_AsciiExportFullWork(benchmark::State& state) {
  const auto work = fullWork();
  const auto table = defaultLayout();
  const auto options = fixedOptions();
  const std::string path = benchFile();
  std::string text;
  std::string tooWide;
  for (auto _ : state) {
    buildAsciiExport(*work, options, table, 0, kMaxObservations - 1, text, tooWide);
    if (writeTextFileSafely(path, text) != TextFileWrite::kWritten) state.SkipWithError("write");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_AsciiExportFullWork)->Unit(benchmark::kMillisecond);

void BM_AsciiImportFullWork(benchmark::State& state) {
  const auto source = fullWork();
  const auto table = defaultLayout();
  const auto options = fixedOptions();
  const std::string path = benchFile();
  std::string text;
  std::string tooWide;
  buildAsciiExport(*source, options, table, 0, kMaxObservations - 1, text, tooWide);
  writeTextFileSafely(path, text);
  const auto work = fullWork();
  std::string content;
  for (auto _ : state) {
    if (readTextFile(path, content) != TextFileRead::kRead) state.SkipWithError("read");
    importAsciiText(*work, options, table, content, true, 0, kMaxObservations - 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_AsciiImportFullWork)->Unit(benchmark::kMillisecond);

}  // namespace
