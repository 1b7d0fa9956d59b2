// Creation, start-up state and release of the work's stores.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/message_box.h"
#include "workspace.h"

namespace tarsil {
namespace {

// One creation step: the block it allocates and the two numbers the memory message shows.
struct CreationStep {
  int step;
  int place;
  int index;  // -1: the row being allocated
};

// The steps run in this order. Steps 3, 5, 7, 9 and 11 allocate nothing and only give the probe
// and the message their numbers. An index of -1 makes the message show the failing row.
constexpr CreationStep kCreationSteps[] = {
    {1, 1004, 2},     {2, 1002, 4},  {3, 1002, 40001}, {4, 1002, -1},
    {5, 1002, 4000},  {6, 1003, -1}, {7, 1002, 4000},  {8, 1703, -1},
    {9, 1004, 2},     {10, 1002, -1}, {11, 1004, 2},   {12, 1002, -1},
};

// The rows a per-row step allocates one by one; the probe is asked once per row.
int rowsOfStep(int step) {
  // Steps not listed have one row, so the probe is asked once for them.
  switch (step) {
    case 4: case 6: case 10: case 12: return kMaxObservations;
    case 8: return kEquationSlots;
    default: return 1;
  }
}

template <typename T>
std::unique_ptr<T[]> allocateZeroed(std::size_t count) {
  // The trailing () value-initialises each element, so the block starts at zero. nothrow makes a
  // failed allocation give null, which callers test instead of catching an exception.
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

void emptyEquationList(EquationList& list) {
  list.count = 0;
  for (int i = 0; i < kEquationSlots; ++i) {
    list.codes[i][0] = '\0';
    // texts may still be null before createWorkStores points them at the equation block.
    if (list.texts[i] != nullptr) list.texts[i][0] = '\0';
  }
}

}  // namespace

Workspace::Workspace() = default;
Workspace::~Workspace() = default;

int reportOutOfMemory(int place, int index, WindowHandle owner) {
  char text[80];
  std::snprintf(text, sizeof text, "No hay suficiente memoria. Ptos: %d %d", place, index);
  showMessage(owner, text, "Proceso cancelado", MessageIcon::kInformation, MessageButtons::kOk);
  // Returns 0 so that a caller can pass it on as its own failure.
  return 0;
}

bool createWorkStores(Workspace& work, WindowHandle owner, AllocationProbe probe) {
  WorkBlocks& blocks = work.blocks;
  for (const CreationStep& s : kCreationSteps) {
    // Failures are injected per row so that each step reports the numbers it owns.
    if (probe != nullptr) {
      // When the probe refuses a row, creation stops before that step allocates anything, and
      // blocks from earlier steps stay in work.blocks.
      for (int row = 0; row < rowsOfStep(s.step); ++row) {
        if (!probe(s.step, row)) {
          reportOutOfMemory(s.place, s.index < 0 ? row : s.index, owner);
          return false;
        }
      }
    }
    bool allocated = true;
    switch (s.step) {
      case 1:
        blocks.workingValues = allocateZeroed<double>(kMatrixBlockSize);
        allocated = blocks.workingValues != nullptr;
        break;
      case 2:
        blocks.workingPresent = allocateZeroed<int32_t>(kMatrixBlockSize);
        allocated = blocks.workingPresent != nullptr;
        break;
      case 4:
        // One contiguous row-major block: row t is values[t], with kMaxSeries columns.
        blocks.values.reset(new (std::nothrow) double[kMaxObservations][kMaxSeries]());
        allocated = blocks.values != nullptr;
        break;
      case 6:
        blocks.presence.reset(new (std::nothrow) int32_t[kMaxObservations][kMaxSeries]());
        allocated = blocks.presence != nullptr;
        break;
      case 8:
        blocks.equationTexts.reset(new (std::nothrow) char[kEquationSlots][kEquationTextSize]());
        allocated = blocks.equationTexts != nullptr;
        break;
      case 10:
        blocks.observationLabels.reset(
            new (std::nothrow) char[kMaxObservations][kObservationLabelSize]());
        allocated = blocks.observationLabels != nullptr;
        break;
      case 12:
        blocks.periodLabels.reset(new (std::nothrow) char[kMaxObservations][kPeriodLabelSize]());
        allocated = blocks.periodLabels != nullptr;
        break;
      default:  // row tables: our blocks are contiguous, so the table is the block itself
        break;
    }
    if (!allocated) {
      // A real failure cannot name a row, so a per-row step reports 0.
      reportOutOfMemory(s.place, s.index < 0 ? 0 : s.index, owner);
      return false;
    }
  }

  // The views are wired only after every block exists. They are raw pointers into work.blocks,
  // which keeps ownership.
  SeriesStore& store = work.seriesStore;
  store.values = blocks.values.get();
  store.presence = blocks.presence.get();
  store.periodLabels = blocks.periodLabels.get();
  store.observationLabels = blocks.observationLabels.get();
  work.workingMatrix.values = blocks.workingValues.get();
  work.workingMatrix.present = blocks.workingPresent.get();
  // Each equation slot points at its row of the equation block, which must be done before
  // emptyEquationList writes their first bytes.
  for (int i = 0; i < kEquationSlots; ++i) work.equationList.texts[i] = blocks.equationTexts[i];
  emptyEquationList(work.equationList);
  for (int k = 0; k < kMatrixSlots; ++k) {
    // Matrix blocks left from an earlier work are freed and marked absent.
    work.matrixHandles[k].reset();
    work.matrixBlockStates[k] = kNoBlock;
  }
  work.settings.lastWorkFileName = "PROYECT01";
  return true;
}

void resetPanelStructure(PanelStructure& panel) {
  panel.variableMode = 0;
  panel.firstConcept = 0;
  panel.count = 0;
  // The three views share one area: groups first, then period entries, then the kind,
  // so what remains is the period-entry view with the first entry's count reading 1.
  for (PanelIndividualGroup& group : panel.individualGroups) {
    group.individual = 0;
    group.periodCount = 0;
    // Each period becomes the one-blank text " ", not an empty one.
    for (auto& period : group.periods) std::strcpy(period, " ");
  }
  for (PanelPeriodEntry& entry : panel.periodEntries) {
    entry.individualCount = 0;
    std::strcpy(entry.period, " ");
  }
  panel.periodKind = 1;
  panel.count = 0;
}

namespace {

void blankLabels(PanelStructure& panel) {
  for (auto& label : panel.individualLabels)
    blankTextField(label, kLabelFieldSize, kLabelLength);
}

}  // namespace

int initWorkSession(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  std::memset(store.workName, ' ', 8);
  std::strcpy(store.workName, "Proyec01");
  store.seriesCount = 0;
  forgetAllHeldRows(store);
  work.matrixTable.count = 0;
  store.dataType = kNoDataType;
  work.rangeMemory = RangeMemory{};
  store.rangeText[0] = '\0';
  store.observationCount = 0;
  work.settings.observationLabelsFlag = 0;
  emptyEquationList(work.equationList);
  resetPanelStructure(work.panelStructure);
  resetPanelStructure(work.panelScratch);
  blankLabels(work.panelScratch);
  work.panelKindOpened = 0;
  work.panelKindLast = 0;
  blankLabels(work.panelStructure);
  work.statementState.restriction = RestrictionState{};
  // Always returns 1.
  return 1;
}

double* allocateMatrixBlock(Workspace& work, int slot) {
  return allocateMatrixBlockFor(work, slot, 0);
}

double* allocateMatrixBlockFor(Workspace& work, int slot, std::size_t writtenCells) {
  // A slot out of range gives null and changes nothing.
  if (slot < 0 || slot >= kMatrixSlots) return nullptr;
  MatrixHandle& handle = work.matrixHandles[slot];
  // A new block comes back all zero. An existing one is reused and only cleared past writtenCells:
  // 10 clears cells 10 to the end, and 0 clears the whole block.
  if (handle == nullptr) {
    handle = allocateZeroed<double>(kMatrixBlockSize);
    if (handle == nullptr) return nullptr;
  } else {
    // The caller writes the leading cells next; clearing them too would be wasted work.
    const std::size_t kept = std::min<std::size_t>(writtenCells, kMatrixBlockSize);
    std::memset(handle.get() + kept, 0, sizeof(double) * (kMatrixBlockSize - kept));
  }
  // The handle, its state and the table entry's pointer are kept in step, and releaseMatrixBlock
  // clears all three together.
  work.matrixBlockStates[slot] = kBlockAllocated;
  work.matrixTable.entries[slot].values = handle.get();
  return handle.get();
}

void releaseMatrixBlock(Workspace& work, int slot) {
  if (slot < 0 || slot >= kMatrixSlots) return;
  work.matrixHandles[slot].reset();
  work.matrixBlockStates[slot] = kNoBlock;
  work.matrixTable.entries[slot].values = nullptr;
}

}  // namespace tarsil
