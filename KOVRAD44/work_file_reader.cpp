// Reads a TR2 work file into the stores. The file is read once; its bytes are checked by a
// dry run of the same record loop before the work is touched, so a file that breaks the
// format changes nothing, and then those same bytes are applied.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/record_bytes.h"
#include "KOVRAD44/work_file_library.h"
#include "KOVRAD44/work_file_reading.h"
#include "letrix.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

using namespace workfile;

constexpr int kRecordSize = 40;

// Appends the file's piece to a program field, cutting at the field's capacity.
void appendToField(char* field, std::size_t fieldSize, std::string_view piece) {
  std::string text(fieldText(field, fieldSize));
  text += windows1252ToUtf8(piece);
  copyIntoField(text, field, fieldSize);
}

void resetPanel(PanelStructure& panel) {
  panel.variableMode = 0;
  panel.firstConcept = 0;
  for (auto& label : panel.individualLabels) blankTextField(label, kLabelFieldSize, kLabelLength);
  panel.count = 0;
  for (PanelIndividualGroup& group : panel.individualGroups) {
    group.individual = 0;
    group.periodCount = 0;
    for (auto& period : group.periods) std::strcpy(period, " ");
  }
  for (PanelPeriodEntry& entry : panel.periodEntries) {
    entry.individualCount = 0;
    std::strcpy(entry.period, " ");
  }
  panel.periodKind = 1;
}

// The reader's cursors; the same loop runs once to check and once to apply.
struct Cursors {
  int equation = 0;
  int equationLength = 0;
  int scalarSlot = -1;
  int matrixSlot = -1;
  int matrixCount = 0;
  long element = 0;
  long elementCapacity = 0;
  int observation = -1;
  int seriesCount = 0;
  int seriesCursor = 0;
  int individualLabel = 0;
  int panelCursor = 0;
  int groupPeriod = 0;
  bool groupStarted = false;
  int32_t lastIndividual = 0;
  int rangeLength = 0;
  bool dataTypeRead = false;
  int16_t dataType = 0;  // the last one read wins
  // What the writer always writes: the work name, the three settings records, the matrix
  // count; every matrix's elements; every equation's ten text pieces; one value record per
  // series at every observation. A file without them was cut or patched and is refused.
  bool workNameRead = false;
  bool settingsRead[3] = {};
  bool matrixCountRead = false;
  bool equationOpen = false;
  int valuesAtObservation = 0;
  // The writer ends the file on an observation that holds a present value or a label.
  bool observationHoldsData = false;
};

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

template <bool kApply>
class RecordPass {
 public:
  RecordPass(Workspace& work, std::vector<MatrixHandle>* blocks) : work_(work), blocks_(blocks) {
    c_.rangeLength = static_cast<int>(
        utf8ToWindows1252(fieldText(work.seriesStore.rangeText, kRangeTextSize)).size());
    if constexpr (!kApply) {
      // The check follows the range text and the panel in copies of its own: the number of
      // observations they give bounds the observations the file may hold.
      std::memcpy(rangeText_, work.seriesStore.rangeText, sizeof rangeText_);
      panel_ = std::make_unique<PanelStructure>();
      resetPanel(*panel_);
    }
  }

  // False at the first record that breaks the format.
  bool run(RecordFile& file) {
    if (!file.forEach([this](const unsigned char* record) { return apply(record); })) return false;
    // A data type the program does not know would leave a work nothing can handle.
    if (c_.dataTypeRead && (c_.dataType < kUndated || c_.dataType > kPanel)) return false;
    if (!c_.workNameRead || !c_.settingsRead[0] || !c_.settingsRead[1] || !c_.settingsRead[2] ||
        !c_.matrixCountRead) {
      return false;
    }
    if (c_.element != c_.elementCapacity || c_.equationOpen) return false;
    if (c_.observation >= 0 && c_.valuesAtObservation != c_.seriesCount) return false;
    if (c_.matrixCount > c_.matrixSlot + 1) return false;
    // The writer stops at the last observation that holds data, and never writes more
    // observations than the work's range has.
    if (c_.observation >= 0 && !c_.observationHoldsData) return false;
    return c_.observation < rangeObservationCount(c_.dataType, rangeText(), panel());
  }

  int matrixRecords() const { return c_.matrixSlot + 1; }

 private:
  // Where the range text and the panel are read to: the work's, or the check's copies.
  char* rangeText() {
    if constexpr (kApply) return work_.seriesStore.rangeText;
    return rangeText_;
  }
  PanelStructure& panel() {
    if constexpr (kApply) return work_.panelStructure;
    return *panel_;
  }

  bool apply(const unsigned char* r) {
    char sub = static_cast<char>(r[8]);
    switch (r[0]) {
      case 'c': return workNameRecord(r);
      case 's': return seriesRecord(r, sub);
      case 'm': return matrixRecord(r, sub);
      case 'e': return scalarRecord(r);
      case 'a': return equationRecord(r, sub);
      case 'p': return panelRecord(r, sub);
      default: return true;  // unknown kinds are skipped
    }
  }

  bool workNameRecord(const unsigned char* r) {
    auto name = readText(r, 8, kRecordSize, kWorkNameLength);
    if (!name) return false;
    c_.workNameRead = true;
    if constexpr (kApply) setField(work_.seriesStore.workName, kWorkNameSize, *name);
    return true;
  }

  bool settingsRecord(const unsigned char* r, bool first) {
    auto piece = readText(r, 20, 31, 10);
    if (!piece) return false;
    c_.rangeLength = (first ? 0 : c_.rangeLength) + static_cast<int>(piece->size());
    if (c_.rangeLength > kRangeTextSize - 1) return false;
    c_.dataTypeRead = true;
    c_.dataType = static_cast<int16_t>(readInt32(r, 16));
    if (first) {
      setField(rangeText(), kRangeTextSize, *piece);
    } else {
      appendToField(rangeText(), kRangeTextSize, *piece);
    }
    if constexpr (kApply) {
      work_.seriesStore.dataType = c_.dataType;
      work_.settings.observationLabelsFlag = readInt32(r, 32);
    }
    return true;
  }

  bool seriesRecord(const unsigned char* r, char sub) {
    SeriesStore& store = work_.seriesStore;
    switch (sub) {
      case 'c': c_.settingsRead[0] = true; return settingsRecord(r, true);
      case 'y': c_.settingsRead[1] = true; return settingsRecord(r, false);
      case 'z': c_.settingsRead[2] = true; return settingsRecord(r, false);
      case 'e': {
        auto name = readText(r, 16, kRecordSize, kNameLength);
        // Every series is named before the first observation.
        if (!name || c_.seriesCount >= kMaxSeries || c_.observation >= 0) return false;
        if constexpr (kApply) {
          setField(store.seriesNames[c_.seriesCount], kNameFieldSize, *name);
          store.firstObservation[c_.seriesCount] = -1;
          store.lastObservation[c_.seriesCount] = 0;
          store.seriesCount = static_cast<uint16_t>(c_.seriesCount + 1);
        }
        ++c_.seriesCount;
        return true;
      }
      case 'p': {
        auto piece = readText(r, 16, 27, 10);
        if (!piece || c_.observation + 1 >= kMaxObservations) return false;
        // The observation before holds one value of every series.
        if (c_.observation >= 0 && c_.valuesAtObservation != c_.seriesCount) return false;
        c_.valuesAtObservation = 0;
        c_.observationHoldsData = false;
        ++c_.observation;
        if constexpr (kApply) {
          store.observationCount += 1;
          setField(store.periodLabels[c_.observation], kPeriodLabelSize, *piece);
        }
        return true;
      }
      case 'q':
      case 'r': {
        auto piece = readText(r, 16, 27, 10);
        if (!piece || c_.observation < 0) return false;
        if constexpr (kApply) {
          char* label = store.periodLabels[c_.observation];
          appendToField(label, kPeriodLabelSize, *piece);
          if (sub == 'r') padWithBlanks(label, kPeriodLabelSize);
        }
        return true;
      }
      case 'd': {
        auto label = readText(r, 16, kRecordSize, kLabelLength);
        if (!label || c_.observation < 0) return false;
        if (!isBlankText(*label)) c_.observationHoldsData = true;
        if constexpr (kApply) {
          setField(store.observationLabels[c_.observation], kObservationLabelSize, *label);
        }
        return true;
      }
      case 'v': {
        if (c_.observation < 0 || c_.seriesCount == 0) return false;
        if (++c_.valuesAtObservation > c_.seriesCount) return false;
        if (c_.seriesCursor >= c_.seriesCount) c_.seriesCursor = 0;
        int j = c_.seriesCursor;
        int32_t flag = readInt32(r, 16);
        if (flag != 0) c_.observationHoldsData = true;
        if constexpr (kApply) {
          int t = c_.observation;
          store.values[t][j] = readDouble(r, 24);
          store.presence[t][j] = flag != 0 ? 1 : 0;  // any non-zero flag means present
          if (flag != 0) {
            store.lastObservation[j] = static_cast<int16_t>(t);
            if (store.firstObservation[j] < 0) store.firstObservation[j] = static_cast<int16_t>(t);
          }
        }
        c_.seriesCursor = j + 1 == c_.seriesCount ? 0 : j + 1;
        return true;
      }
      default: return true;
    }
  }

  bool matrixRecord(const unsigned char* r, char sub) {
    switch (sub) {
      case 'n': {
        int32_t count = readInt32(r, 16);
        if (count < 0 || count > kMatrixSlots) return false;
        c_.matrixCount = count;
        c_.matrixCountRead = true;
        if constexpr (kApply) work_.matrixTable.count = static_cast<int16_t>(count);
        return true;
      }
      case 'e': {
        auto name = readText(r, 16, 32, static_cast<int>(sizeof(MatrixEntry::name)) - 1);
        int32_t rows = readInt32(r, 32);
        int32_t cols = readInt32(r, 36);
        if (!name || c_.matrixSlot + 1 >= kMatrixSlots) return false;
        if (rows < 0 || cols < 0 || int64_t{rows} * cols > kMatrixBlockSize) return false;
        // The matrix before holds all its elements.
        if (c_.element != c_.elementCapacity) return false;
        ++c_.matrixSlot;
        c_.element = 0;
        c_.elementCapacity = long{rows} * cols;
        if constexpr (kApply) {
          int k = c_.matrixSlot;
          work_.matrixHandles[k] = std::move((*blocks_)[k]);
          double* block = work_.matrixHandles[k].get();
          std::memset(block, 0, sizeof(double) * kMatrixBlockSize);
          work_.matrixBlockStates[k] = kBlockInUse;
          MatrixEntry& entry = work_.matrixTable.entries[k];
          entry.values = block;
          setField(entry.name, sizeof entry.name, *name);
          entry.rows = static_cast<int16_t>(rows);
          entry.cols = static_cast<int16_t>(cols);
        }
        return true;
      }
      case 'v': {
        if (c_.matrixSlot < 0 || c_.element >= c_.elementCapacity) return false;
        if constexpr (kApply) {
          work_.matrixTable.entries[c_.matrixSlot].values[c_.element] = readDouble(r, 16);
        }
        ++c_.element;
        return true;
      }
      default: return true;
    }
  }

  bool scalarRecord(const unsigned char* r) {
    auto name = readText(r, 8, 24, static_cast<int>(sizeof(ScalarEntry::name)) - 1);
    if (!name || c_.scalarSlot + 1 >= kScalarSlots) return false;
    ++c_.scalarSlot;
    if constexpr (kApply) {
      ScalarEntry& entry = work_.scalarTable.entries[c_.scalarSlot];
      setField(entry.name, sizeof entry.name, *name);
      entry.value = readDouble(r, 24);
      work_.scalarCount = c_.scalarSlot + 1;
    }
    return true;
  }

  bool equationRecord(const unsigned char* r, char sub) {
    if (sub < 'a' || sub > 'k') return true;
    if (c_.equation >= kEquationSlots) return false;
    EquationList& list = work_.equationList;
    int k = c_.equation;
    if (sub == 'a') {
      auto code = readText(r, 9, kRecordSize, kNameLength);
      // The equation before ended with its last text piece.
      if (!code || c_.equationOpen) return false;
      c_.equationOpen = true;
      if constexpr (kApply) setField(list.codes[k], kNameFieldSize, *code);
      return true;
    }
    auto piece = readText(r, 9, 20, 10);
    if (!piece) return false;
    c_.equationLength = (sub == 'b' ? 0 : c_.equationLength) + static_cast<int>(piece->size());
    if (c_.equationLength > kEquationTextSize - 1) return false;
    if constexpr (kApply) {
      if (sub == 'b') {
        setField(list.texts[k], kEquationTextSize, *piece);
      } else {
        appendToField(list.texts[k], kEquationTextSize, *piece);
      }
    }
    if (sub == 'k') {
      c_.equationOpen = false;
      ++c_.equation;
      c_.equationLength = 0;
      if constexpr (kApply) list.count = static_cast<int16_t>(c_.equation);
    }
    return true;
  }

  // Panel records go to panel() in both passes: the check needs the organisation to count
  // the observations it gives.
  bool panelRecord(const unsigned char* r, char sub) {
    PanelStructure& panel = this->panel();
    switch (sub) {
      case 'r':
        panel.variableMode = readInt32(r, 12);
        panel.firstConcept = readInt32(r, 16);
        return true;
      case 'e': {
        auto label = readText(r, 12, kRecordSize, kLabelLength);
        if (!label || c_.individualLabel >= kPanelIndividuals) return false;
        setField(panel.individualLabels[c_.individualLabel], kLabelFieldSize, *label);
        ++c_.individualLabel;
        return true;
      }
      case 'c':
        panel.count = readInt32(r, 12);
        panel.periodKind = readInt32(r, 16);
        return true;
      case 'p': return periodEntryRecord(r);
      case 'i': return individualGroupRecord(r);
      default: return true;
    }
  }

  bool periodEntryRecord(const unsigned char* r) {
    PanelStructure& panel = this->panel();
    if (r[12] == 'i') {
      int32_t count = readInt32(r, 16);
      if (count < 0 || count > kMaxObservations) return false;
      panel.count = count;
    } else if (r[12] == 'r') {
      auto period = readText(r, 20, 32, static_cast<int>(sizeof(PanelPeriodEntry::period)) - 1);
      if (!period || c_.panelCursor >= kMaxObservations) return false;
      PanelPeriodEntry& entry = panel.periodEntries[c_.panelCursor];
      entry.individualCount = readInt32(r, 16);
      setField(entry.period, sizeof entry.period, *period);
      ++c_.panelCursor;
    }
    return true;
  }

  bool individualGroupRecord(const unsigned char* r) {
    PanelStructure& panel = this->panel();
    if (r[12] == 'i') {
      int32_t count = readInt32(r, 16);
      if (count < 0 || count > kPanelIndividuals) return false;
      panel.count = count;
      return true;
    }
    if (r[12] != 'r') return true;
    auto period = readText(r, 16, 28, static_cast<int>(sizeof(PanelIndividualGroup::periods[0])) - 1);
    int32_t individual = readInt32(r, 28);
    int32_t periodCount = readInt32(r, 32);
    if (!period || periodCount < 0 || periodCount > kPanelGroupPeriods) return false;
    if (!c_.groupStarted || c_.lastIndividual != individual) {
      if (c_.groupStarted) ++c_.panelCursor;
      c_.groupStarted = true;
      c_.groupPeriod = 0;
      c_.lastIndividual = individual;
    }
    if (c_.panelCursor >= kPanelIndividuals || c_.groupPeriod >= kPanelGroupPeriods) return false;
    PanelIndividualGroup& group = panel.individualGroups[c_.panelCursor];
    group.individual = individual;
    group.periodCount = periodCount;
    setField(group.periods[c_.groupPeriod], sizeof group.periods[0], *period);
    ++c_.groupPeriod;
    return true;
  }

  Workspace& work_;
  std::vector<MatrixHandle>* blocks_;
  Cursors c_;
  char rangeText_[kRangeTextSize] = {};
  std::unique_ptr<PanelStructure> panel_;
};

void showReadError(WindowHandle owner) {
  showMessage(owner, kReadError, kFileCaption, MessageIcon::kError, MessageButtons::kOk);
}

void showOutOfMemory() {
  std::string text = std::string(kOutOfMemory) + ". Pto 25";
  showMessage(kNoWindow, text, kCancelledCaption, MessageIcon::kInformation, MessageButtons::kOk);
}

}  // namespace


int clearSeriesStore(Workspace& work) {
  clearSeriesData(work);
  work.seriesStore.observationCount = 0;
  return 0;
}

int releaseMatrices(Workspace& work) {
  MatrixTable& table = work.matrixTable;
  if (table.count <= 0) return 0;
  int count = table.count < kMatrixSlots ? table.count : kMatrixSlots;
  for (int k = 0; k < count; ++k) {
    if (work.matrixBlockStates[k] == kBlockInUse) work.matrixBlockStates[k] = kBlockAllocated;
    if (work.matrixBlockStates[k] != kNoBlock) {
      work.matrixHandles[k].reset();
      work.matrixBlockStates[k] = kNoBlock;
      table.entries[k].values = nullptr;
    }
  }
  table.count = 0;
  return 0;
}

int readWorkFile(Workspace& work, const std::string& path, WindowHandle owner) {
  setCursor(CursorShape::kHourglass);
  RecordFile file;
  bool readable = file.open(path, kRecordSize);
  RecordPass<false> check(work, nullptr);
  if (!readable || !check.run(file)) {
    setCursor(CursorShape::kArrow);
    showReadError(owner);
    return 0;
  }
  std::vector<MatrixHandle> blocks;
  if (!takeMatrixBlocks(work, check.matrixRecords(), blocks)) {
    setCursor(CursorShape::kArrow);
    showOutOfMemory();
    return 0;
  }

  work.scalarCount = 0;
  clearSeriesStore(work);
  releaseMatrices(work);
  resetPanel(work.panelStructure);
  // The bytes the check accepted: every record applies as it did there.
  RecordPass<true> pass(work, &blocks);
  pass.run(file);
  // The file's values went in cell by cell: no column's rows are known.
  forgetAllHeldRows(work.seriesStore);

  for (int k = 0; k < pass.matrixRecords(); ++k) work.matrixBlockStates[k] = kBlockAllocated;
  SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount; ++j) {
    if (store.firstObservation[j] < 0) store.firstObservation[j] = 0;
  }
  setCursor(CursorShape::kArrow);
  return 1;
}

int openWorkFile(Workspace& work, const std::string& path, WindowHandle owner) {
  if (readWorkFile(work, path, owner) == 0) return 0;
  varini3(work, owner);
  return 1;
}

}  // namespace tarsil
