// Fallbacks, linked last and weak, for the services whose subsystem is not in this build:
// each shows the "No ensamblada" box and fails, so nothing that is not built pretends to have
// run. A real implementation in the libraries always takes precedence.
#include <cstdio>

#include "platform/message_box.h"
#include "services.h"

#define TARSIL_FALLBACK __attribute__((weak))

namespace tarsil {
namespace {

int notAssembled(WindowHandle owner) {
  showMessage(owner, "No ensamblada", "Aviso", MessageIcon::kInformation, MessageButtons::kOk);
  return 0;
}

}  // namespace

TARSIL_FALLBACK void showNotAssembled(WindowHandle owner) { notAssembled(owner); }

// Work set-up: an undated work's labels are built here when the shell's own routine is absent.
TARSIL_FALLBACK int initNewWork(Workspace& work, WindowHandle) {
  SeriesStore& store = work.seriesStore;
  if (store.observationCount < 1 || store.observationCount > kMaxObservations) {
    store.observationCount = kMaxObservations;
  }
  store.seriesCount = 0;
  work.scalarCount = 0;
  work.matrixTable.count = 0;
  for (int t = 0; t < kMaxObservations; ++t) {
    char label[kPeriodLabelSize];
    std::snprintf(label, sizeof label, "%-29s", "");
    if (t < store.observationCount) {
      char number[16];
      const int n = std::snprintf(number, sizeof number, "%4d", t + 1);
      for (int i = 0; i < n && i < kPeriodLabelSize - 1; ++i) label[i] = number[i];
    }
    std::snprintf(store.periodLabels[t], kPeriodLabelSize, "%s", label);
    for (int j = 0; j < kMaxSeries; ++j) {
      store.values[t][j] = 0.0;
      store.presence[t][j] = 0;
    }
  }
  for (auto& name : store.seriesNames) std::snprintf(name, kNameFieldSize, "%-12s", "");
  return 0;
}

TARSIL_FALLBACK int recomputeSample(Workspace& work) {
  work.settings.sampleFirst = 0;
  work.settings.sampleLast = work.seriesStore.observationCount - 1;
  return 0;
}

TARSIL_FALLBACK void parseSampleStatement(Workspace&, std::string_view) {
  notAssembled(kNoWindow);
}
TARSIL_FALLBACK int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }

TARSIL_FALLBACK int runRegressionStatement(Workspace&, StatementLines&, int, WindowHandle owner,
                                           int&) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int runWallisTest(Workspace&, StatementLines&, int, WindowHandle owner) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int runRestrictionStatement(Workspace&, StatementLines&, int,
                                            WindowHandle owner) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int runGoldfeldQuandtTest(Workspace&, StatementLines&, int, WindowHandle owner) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int runRankTest(Workspace&, StatementLines&, int, WindowHandle owner) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int runDurbinHTest(Workspace&, StatementLines&, int, WindowHandle owner) {
  return notAssembled(owner);
}
TARSIL_FALLBACK void parseDecimalsArgument(Workspace&, std::string_view) {
  notAssembled(kNoWindow);
}
TARSIL_FALLBACK void runGraphStatement(Workspace&, WindowHandle owner, std::string_view, int,
                                       int) {
  notAssembled(owner);
}
TARSIL_FALLBACK void runHistogramStatement(Workspace&, WindowHandle owner, std::string_view, int,
                                           int) {
  notAssembled(owner);
}

TARSIL_FALLBACK int printEditSelection(Workspace&, WindowHandle owner, std::string_view) {
  return notAssembled(owner);
}
TARSIL_FALLBACK int printMainListing(Canvas&, WindowHandle) { return 0; }

}  // namespace tarsil
