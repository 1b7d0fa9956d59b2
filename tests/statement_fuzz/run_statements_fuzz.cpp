// libFuzzer target: any text run as a selection through runStatements on a small undated work
// with a few series, scalars and a matrix. Loops are left out: a MIENTRAS whose condition
// never fails runs forever by design.
//
// With TARSIL_FUZZ_BOTH_ROADS set in the environment, each input also runs on a second work
// by the plain road (plainRoadOnly), and any difference in the series, scalars, messages or
// the run's failure aborts. The input then also runs as the body of a REPITE loop of a few
// passes, its header picked by the first byte, so that a body read once per loop meets the
// body read at every pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace {

using namespace tarsil;

void setName(char* field, std::string_view name) {
  std::memset(field, ' ', kNameLength);
  std::memcpy(field, name.data(), name.size());
  field[kNameLength] = '\0';
}

void prepareWork(Workspace& work) {
  initWorkSession(work);
  SeriesStore& store = work.seriesStore;
  store.dataType = kUndated;
  store.observationCount = 40;
  store.seriesCount = 3;
  const char* names[] = {"X", "Y", "Z"};
  for (int j = 0; j < 3; ++j) setName(store.seriesNames[j], names[j]);
  for (int t = 0; t < kMaxObservations; ++t) {
    std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
    store.periodLabels[t][kPeriodLabelSize - 1] = '\0';
    if (t < 40) {
      const std::string label = std::to_string(t + 1);
      std::memcpy(store.periodLabels[t], label.data(), label.size());
    }
    for (int j = 0; j < 3; ++j) {
      store.values[t][j] = t < 40 ? (t + 1) * (j + 1) * 0.5 : 0.0;
      store.presence[t][j] = t < 40 && (t + j) % 7 != 0 ? 1 : 0;
    }
    // The columns an earlier input filled are freed: a column beyond the last series is empty.
    for (int j = 3; j < kMaxSeries; ++j) {
      store.values[t][j] = 0.0;
      store.presence[t][j] = 0;
    }
  }
  work.scalarCount = 1;
  setName(work.scalarTable.entries[0].name, "K");
  work.scalarTable.entries[0].value = 2.0;
  work.matrixTable.count = 1;
  MatrixEntry& m = work.matrixTable.entries[0];
  m.values = allocateMatrixBlock(work, 0);
  setName(m.name, "M");
  m.rows = 2;
  m.cols = 2;
  m.values[0] = 2;
  m.values[3] = 3;
  work.settings.estimationSampleFirst = 0;
  work.settings.estimationSampleLast = 39;
  // Both roads draw the same random numbers.
  work.statementState.uniformSeeded = 1;
  work.statementState.uniformSeed = 7;
  work.statementState.normalSeeded = 1;
  work.statementState.normalSeed = 11;
}

std::vector<std::string> runAndRecord(HeadlessPlatform& platform, Workspace& work,
                                      std::string_view text) {
  platform.messages.clear();
  runStatements(work, kNoWindow, 0, text, 0, 39);
  std::vector<std::string> record;
  for (const MessageRecord& m : platform.messages) record.push_back(m.caption + "|" + m.text);
  record.push_back(std::to_string(work.statementState.statementRunFailed));
  platform.messages.clear();
  runStatements(work, kNoWindow, 1, text, 5, 30);
  for (const MessageRecord& m : platform.messages) record.push_back(m.caption + "|" + m.text);
  record.push_back(std::to_string(work.statementState.statementRunFailed));
  return record;
}

// Every series (values bit for bit and presence), the empty columns beyond them, every scalar,
// every matrix and message alike.
void compareWorks(const Workspace& a, const Workspace& b) {
  const SeriesStore& x = a.seriesStore;
  const SeriesStore& y = b.seriesStore;
  bool same = x.seriesCount == y.seriesCount && a.scalarCount == b.scalarCount &&
              a.matrixTable.count == b.matrixTable.count;
  for (int j = 0; same && j < kMaxSeries; ++j) {
    same = j >= x.seriesCount ||
           std::memcmp(x.seriesNames[j], y.seriesNames[j], kNameFieldSize) == 0;
    for (int t = 0; same && t < kMaxObservations; ++t) {
      same = x.presence[t][j] == y.presence[t][j] &&
             std::memcmp(&x.values[t][j], &y.values[t][j], sizeof(double)) == 0;
    }
  }
  for (int k = 0; same && k < a.scalarCount; ++k) {
    same = std::memcmp(a.scalarTable.entries[k].name, b.scalarTable.entries[k].name,
                       kNameFieldSize) == 0 &&
           std::memcmp(&a.scalarTable.entries[k].value, &b.scalarTable.entries[k].value,
                       sizeof(double)) == 0;
  }
  for (int k = 0; same && k < a.matrixTable.count; ++k) {
    const MatrixEntry& m = a.matrixTable.entries[k];
    const MatrixEntry& n = b.matrixTable.entries[k];
    same = std::memcmp(m.name, n.name, sizeof m.name) == 0 && m.rows == n.rows &&
           m.cols == n.cols && (m.values == nullptr) == (n.values == nullptr);
    if (same && m.values != nullptr && m.rows > 0 && m.cols > 0) {
      same = std::memcmp(m.values, n.values, sizeof(double) * m.rows * m.cols) == 0;
    }
  }
  if (!same) std::abort();
}

// Loop values at the edges of their written form: small steps, sums that are not exact,
// long values, signs, quarters and months, values that gain a digit; loop variables that
// name a scalar or a series.
constexpr const char* kLoopHeaders[] = {
    "REPITE I DESDE 1 HASTA 3",
    "REPITE I DESDE 8 HASTA 11",
    "REPITE I DESDE 98 HASTA 101",
    "REPITE I DESDE -2 HASTA 2",
    "REPITE I DESDE 0.1 HASTA 0.3 SALTA 0.1",
    "REPITE I DESDE 0.0000001 HASTA 0.0000003 SALTA 0.0000001",
    "REPITE I DESDE 123456789.123456789 HASTA 123456791",
    "REPITE I DESDE 3 HASTA -3 SALTA -1.5",
    "REPITE I DESDE 1990.3 HASTA 1991.2 SALTA TRIMESTRAL",
    "REPITE I DESDE 1990.11 HASTA 1991.02 SALTA MENSUAL",
    "REPITE I DESDE -0 HASTA 1",
    "REPITE K DESDE 1 HASTA 3",
    "REPITE X DESDE 1 HASTA 3",
    "REPITE J DESDE 38 HASTA 41",
};

void compareRoads(HeadlessPlatform& platform, Workspace& fast, Workspace& plain,
                  std::string_view text) {
  prepareWork(fast);
  prepareWork(plain);
  plain.statementState.plainRoadOnly = 1;
  const std::vector<std::string> fastRecord = runAndRecord(platform, fast, text);
  const std::vector<std::string> plainRecord = runAndRecord(platform, plain, text);
  if (fastRecord != plainRecord) std::abort();
  compareWorks(fast, plain);
}

bool mentionsLoop(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find("MIENTRAS") != std::string::npos || upper.find("REPITE") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessPlatform platform;
  static std::unique_ptr<Workspace> work = [] {
    auto w = std::make_unique<Workspace>();
    createWorkStores(*w, kNoWindow);
    return w;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size > 4000 || mentionsLoop(text)) return 0;
  prepareWork(*work);
  static const bool bothRoads = std::getenv("TARSIL_FUZZ_BOTH_ROADS") != nullptr;
  if (!bothRoads) {
    platform.messages.clear();
    runStatements(*work, kNoWindow, 0, text, 0, 39);
    runStatements(*work, kNoWindow, 1, text, 5, 30);
    return 0;
  }
  static std::unique_ptr<Workspace> plain = [] {
    auto w = std::make_unique<Workspace>();
    createWorkStores(*w, kNoWindow);
    return w;
  }();
  compareRoads(platform, *work, *plain, text);
  if (size > 0) {
    constexpr std::size_t kHeaders = sizeof kLoopHeaders / sizeof kLoopHeaders[0];
    const std::string loop = std::string(kLoopHeaders[data[0] % kHeaders]) + "\n" +
                             std::string(text.substr(1)) + "\nFINREPITE\n";
    compareRoads(platform, *work, *plain, loop);
  }
  return 0;
}
