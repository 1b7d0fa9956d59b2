// Saving and opening a full-capacity work file (100 series x 4000 observations, 29 matrices
// of 40,000 elements, 59 scalars, 19 equations), directly and through the menu's commands.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "KOVRAD44/work_file_library.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void fill(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  store.dataType = kUndated;
  varini3(work, kNoWindow);
  for (int t = 0; t < kMaxObservations; ++t) std::strcpy(store.observationLabels[t], "            ");
  for (int j = 0; j < kMaxSeries; ++j) {
    std::snprintf(store.seriesNames[j], kNameFieldSize, "S%-11d", j);
    for (int t = 0; t < kMaxObservations; ++t) {
      store.values[t][j] = t * 0.5 + j;
      store.presence[t][j] = 1;
    }
  }
  store.seriesCount = kMaxSeries;
  for (int k = 0; k < kMaxMatrices; ++k) {
    double* block = allocateMatrixBlock(work, k);
    MatrixEntry& entry = work.matrixTable.entries[k];
    std::snprintf(entry.name, sizeof entry.name, "M%-11d", k);
    entry.rows = 200;
    entry.cols = 200;
    for (int i = 0; i < 40000; ++i) block[i] = i;
  }
  work.matrixTable.count = kMaxMatrices;
  for (int k = 0; k < kMaxScalars; ++k) {
    std::snprintf(work.scalarTable.entries[k].name, 16, "E%-11d", k);
    work.scalarTable.entries[k].value = k;
  }
  work.scalarCount = kMaxScalars;
  for (int k = 0; k < kMaxEquations; ++k) {
    std::snprintf(work.equationList.codes[k], kEquationCodeSize, "EQ%-10d", k);
    std::strcpy(work.equationList.texts[k], "MC Y C X");
  }
  work.equationList.count = kMaxEquations;
}

struct BenchWork {
  BenchWork() {
    if (!createWorkStores(work, kNoWindow)) std::abort();
    initWorkSession(work);
    fill(work);
    path = (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(getpid()) + ".tr2"))
               .string();
  }
  ~BenchWork() { std::remove(path.c_str()); }
  Workspace work;
  std::string path;
};

void saveFullWork(benchmark::State& state) {
  BenchWork bench;
  for (auto _ : state) {
    if (writeWorkFile(bench.work, bench.path, kNoWindow) != 1) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(bench.path)));
}
BENCHMARK(saveFullWork)->Unit(benchmark::kMillisecond);

void openFullWork(benchmark::State& state) {
  BenchWork bench;
  if (writeWorkFile(bench.work, bench.path, kNoWindow) != 1) std::abort();
  for (auto _ : state) {
    if (openWorkFile(bench.work, bench.path, kNoWindow) != 1) state.SkipWithError("open failed");
  }
}
BENCHMARK(openFullWork)->Unit(benchmark::kMillisecond);

// The same through the menu's commands: save (to the file of the last save) and open (its
// question answered and the file chosen in the dialog).
void saveFullWorkByCommand(benchmark::State& state) {
  HeadlessPlatform platform;
  BenchWork bench;
  platform.queueFileName(bench.path);
  if (masfichabrir(bench.work, kNoWindow, kCommandSaveWorkAs) != 1) std::abort();
  for (auto _ : state) {
    if (masfichabrir(bench.work, kNoWindow, kCommandSaveWork) != 1) {
      state.SkipWithError("save failed");
    }
  }
}
BENCHMARK(saveFullWorkByCommand)->Unit(benchmark::kMillisecond);

void openFullWorkByCommand(benchmark::State& state) {
  HeadlessPlatform platform;
  BenchWork bench;
  platform.queueFileName(bench.path);
  if (masfichabrir(bench.work, kNoWindow, kCommandSaveWorkAs) != 1) std::abort();
  for (auto _ : state) {
    platform.queueFileName(bench.path);
    if (masfichabrir(bench.work, kNoWindow, kCommandOpenWork) != 1) {
      state.SkipWithError("open failed");
    }
  }
}
BENCHMARK(openFullWorkByCommand)->Unit(benchmark::kMillisecond);

}  // namespace
