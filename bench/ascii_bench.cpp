// ASCII export and import of a full work: 100 series x 4000 observations in the default fixed
// layout (labels, then every series in 18 columns), about 7 MB of text, through the file.
// Then the import of CSV files of 1 MB, 100 MB and 1 GB (a header and rows of ten numbers),
// with the peak resident memory of the process: the work keeps 4000 rows, and the reading
// keeps no more than it, whatever the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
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
  for (auto _ : state) {
    TextFileReader reader(path, true);
    const AsciiRecords records =
        gatherAsciiRecords(*work, options, table, reader, true, 0, kMaxObservations - 1);
    if (reader.status() != TextFileRead::kRead) state.SkipWithError("read");
    importAsciiRecords(*work, options, table, records, true, 0, kMaxObservations - 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_AsciiImportFullWork)->Unit(benchmark::kMillisecond);

// A CSV file of about `bytes` bytes: codes A to J, then rows of ten numbers.
std::string largeCsv(long long bytes) {
  const std::string path = benchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {};
  std::string block = "A,B,C,D,E,F,G,H,I,J\n";
  std::fwrite(block.data(), 1, block.size(), file);
  long long written = static_cast<long long>(block.size());
  char row[256];
  for (int r = 0; written < bytes;) {
    block.clear();
    for (int k = 0; k < 1000; ++k, ++r) {
      std::snprintf(row, sizeof row, "%d.25,%d,%.6f,-%d,%d.5,%d,%.3f,%d,%d,%d\n", r, r % 97,
                    r * 0.001, r % 13, r % 1000, r * 7, r * 0.5, r % 11, r % 3, r);
      block += row;
    }
    written += static_cast<long long>(block.size());
    std::fwrite(block.data(), 1, block.size(), file);
  }
  std::fclose(file);
  return path;
}

double peakResidentMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_AsciiImportLargeCsv(benchmark::State& state) {
  const long long bytes = state.range(0) << 20;
  const std::string path = largeCsv(bytes);
  if (path.empty()) {
    state.SkipWithError("cannot write the file");
    return;
  }
  auto work = std::make_unique<Workspace>();
  createWorkStores(*work, kNoWindow);
  initWorkSession(*work);
  work->seriesStore.dataType = kUndated;
  work->seriesStore.observationCount = kMaxObservations;
  AsciiTransferOptions options;
  options.variableFormat = 1;
  options.separator = ',';
  options.firstRecordCodes = 1;
  int leftOut = 0;
  for (auto _ : state) {
    TextFileReader reader(path, true);
    const AsciiRecords records =
        gatherAsciiRecords(*work, options, {}, reader, true, 0, kMaxObservations - 1);
    if (reader.status() != TextFileRead::kRead) state.SkipWithError("read");
    leftOut = importAsciiRecords(*work, options, {}, records, true, 0, kMaxObservations - 1)
                  .recordsLeftOut;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
  state.counters["records_left_out"] = leftOut;
  std::remove(path.c_str());
}
BENCHMARK(BM_AsciiImportLargeCsv)->Arg(1)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
