// Leefichatrabajo: reads older work files of 56-byte records. Series records carry their
// own observation and series numbers; s/c empties the series and the matrices. The file is
// read once; its bytes are checked by a dry run of the same record loop before the work is
// touched, and then those same bytes are applied.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/record_bytes.h"
#include "KOVRAD44/series_codes.h"
#include "KOVRAD44/work_file_reading.h"
#include "MURDEX00/older_work_file.h"
#include "letrix.h"
#include "opened_series_owners.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

using namespace workfile;

constexpr int kRecordSize = 56;
// A range its data type cannot read (%s the range as the file gives it): the work opens
// undated, with every value.
constexpr std::string_view kUnreadableRange =
    "Rango no válido, el trabajo se abre sin fechas: \"%s\"";
// A range its data type reads, with fewer observations than the file holds (%d the file's
// observations, %s the range): the work opens undated, with every value.
constexpr std::string_view kRangeShorterThanData =
    "El rango no cubre las %d observaciones del fichero, el trabajo se abre sin fechas: \"%s\"";
constexpr std::string_view kNoticeCaption = "Aviso";

// What the check follows of the stores: counts and which matrix slots own a block.
struct Shadow {
  int seriesCount = 0;
  int matrixCount = 0;
  int matrixSlot = -1;
  int scalarSlot = -1;
  long element = 0;
  long elementCapacity = 0;
  bool hasBlock[kMatrixSlots] = {};
  bool dataTypeRead = false;
  int16_t dataType = 0;  // of the last s/c
  char rangeText[kRangeTextSize] = {};  // of the last s/c, as the program holds it
  // The last observation with a present value or a label since the last s/c; -1 for none.
  int lastHeldObservation = -1;
  bool workNameRead = false;
  int matrixCountRecords = 0;
  int matricesSinceSettings = 0;
  // The highest series number a value record aims at; -1 for none.
  int highestValueSeries = -1;
  bool seriesNamed[kMaxSeries] = {};
};

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// A range as a notice shows it: a control character, which would act in the text (a tab, a
// line break) or show as nothing, is written as its escape ("\t", "\x01").
std::string visibleRange(std::string_view range) {
  std::string shown;
  shown.reserve(range.size());
  for (std::size_t i = 0; i < range.size(); ++i) {
    unsigned code = static_cast<unsigned char>(range[i]);
    // A C1 control (the bytes the file's 8-bit set leaves unassigned) is two bytes here.
    if (code == 0xC2 && i + 1 < range.size()) {
      const unsigned next = static_cast<unsigned char>(range[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        code = next;
        ++i;
      }
    }
    if (code == '\t') {
      shown += "\\t";
    } else if (code == '\n') {
      shown += "\\n";
    } else if (code == '\r') {
      shown += "\\r";
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", code);
      shown += escape;
    } else {
      shown += range[i];
    }
  }
  return shown;
}

template <bool kApply>
class OlderRecordPass {
 public:
  OlderRecordPass(Workspace& work, std::vector<MatrixHandle>* blocks)
      : work_(work), blocks_(blocks) {
    s_.seriesCount = work.seriesStore.seriesCount;
    s_.matrixCount = work.matrixTable.count;
    for (int k = 0; k < kMatrixSlots; ++k) s_.hasBlock[k] = work.matrixHandles[k] != nullptr;
  }

  bool run(RecordFile& file) {
    // A last piece shorter than a record is not read: files of this format were often
    // filled up to their last disk block.
    if (!file.forEach([this](const unsigned char* record) { return apply(record); },
                      RecordFile::ShortEnd::kIgnored)) {
      return false;
    }
    // Only s/c gives the work its data type and empties the old one: a file without it (an
    // empty file among them) would mix its records into the work in memory.
    if (!s_.dataTypeRead) return false;
    // Every matrix holds all its elements, and the one count gives the matrices that follow
    // the settings, in the first slots.
    if (s_.element != s_.elementCapacity || s_.matrixCountRecords > 1) return false;
    if (s_.matrixCount != s_.matricesSinceSettings || s_.matrixCount != s_.matrixSlot + 1) {
      return false;
    }
    // Series are named 0 to count - 1, each once, and values go to named series only: a
    // value beyond the series count would stay in the store for a later series to find.
    for (int i = 0; i < s_.seriesCount; ++i) {
      if (!s_.seriesNamed[i]) return false;
    }
    if (s_.highestValueSeries >= s_.seriesCount) return false;
    // No data type below undated has an axis; the others are built on the axis their range
    // reads, or undated (see below).
    if (s_.dataType < kUndated) return false;
    // Every matrix below the count must own its block.
    for (int k = 0; k < s_.matrixCount; ++k) {
      if (!s_.hasBlock[k]) return false;
    }
    // Data beyond the observations of the range would stay in the stores unseen, and a
    // later save would write it as observations the range does not have: such a work opens
    // undated, where every observation has its place.
    rangeHoldsData_ =
        s_.lastHeldObservation < olderRangeObservationCount(s_.dataType, s_.rangeText);
    return true;
  }

  int matrixRecords() const { return s_.matrixSlot + 1; }
  // Whether the range of the file's settings holds every observation with a present value or
  // a label; after run.
  bool rangeHoldsData() const { return rangeHoldsData_; }
  // The observations the file holds: up to the last with a present value or a label.
  int heldObservations() const { return s_.lastHeldObservation + 1; }
  // The data type of the file's settings record, before it is turned into an axis.
  int dataType() const { return s_.dataType; }
  // The code of a series the file holds twice, as the save names it; empty when none was met.
  const std::string& repeatedSeries() const { return repeatedSeries_; }

 private:
  bool apply(const unsigned char* r) {
    char sub = static_cast<char>(r[8]);
    switch (r[0]) {
      case 'c': {
        // One work name, as printable text.
        auto name = readPaddedText(r, 8, kRecordSize, kWorkNameLength);
        if (!name || s_.workNameRead || !isPrintableText(*name)) return false;
        s_.workNameRead = true;
        if constexpr (kApply) setField(work_.seriesStore.workName, kWorkNameSize, *name);
        return true;
      }
      case 's': return seriesRecord(r, sub);
      case 'm': return matrixRecord(r, sub);
      case 'e': return scalarRecord(r);
      default: return true;  // a kind this reader does not know: skipped
    }
  }

  bool seriesRecord(const unsigned char* r, char sub) {
    SeriesStore& store = work_.seriesStore;
    switch (sub) {
      case 'c': {
        auto range = readPaddedText(r, 20, 52, kRangeTextSize - 1);
        const int32_t labelsFlag = readInt32(r, 52);
        // A range with control characters is one no axis places: the work opens undated.
        if (!range || s_.dataTypeRead) return false;
        if (labelsFlag != 0 && labelsFlag != 1) return false;
        s_.dataTypeRead = true;
        s_.dataType = static_cast<int16_t>(readInt32(r, 16));
        setField(s_.rangeText, kRangeTextSize, *range);
        s_.lastHeldObservation = -1;
        if constexpr (kApply) {
          // The work is built on the axis its range reads and keeps the type it was built as,
          // which the rest of the program knows: a panel and every type above on their
          // range's form (this format holds no panel description, and a panel without one has
          // no observations to save); a range its type cannot read, undated, so that every
          // value is kept.
          store.dataType = olderAxisType(s_.dataType, s_.rangeText);
          setField(store.rangeText, kRangeTextSize, *range);
          work_.settings.observationLabelsFlag = readInt32(r, 52);
          clearSeriesStoreOld(work_);
          releaseMatricesOld(work_);
        }
        s_.seriesCount = 0;
        for (int k = 0; k < s_.matrixCount; ++k) s_.hasBlock[k] = false;
        s_.matrixCount = 0;
        s_.matricesSinceSettings = 0;
        s_.highestValueSeries = -1;
        for (bool& named : s_.seriesNamed) named = false;
        seriesCodes_.clear();
        matrixNames_.clear();
        s_.matrixCountRecords = 0;
        return true;
      }
      case 'e': {
        int32_t i = readInt32(r, 16);
        auto name = readPaddedText(r, 20, kRecordSize, kNameLength);
        if (!name || i < 0 || i >= kMaxSeries || s_.seriesCount >= kMaxSeries) return false;
        auto ruled = fileNameByRule(*name);
        if (!ruled || s_.seriesNamed[i]) return false;
        // Compared as the save compares them: a file whose work could not be saved back is
        // not opened.
        const SeriesCodeKey code = seriesCodeKey(*ruled);
        for (const SeriesCodeKey& other : seriesCodes_) {
          if (other == code) {
            repeatedSeries_ = windows1252ToUtf8(comparedSeriesCode(*ruled));
            return false;
          }
        }
        seriesCodes_.push_back(code);
        s_.seriesNamed[i] = true;
        ++s_.seriesCount;
        if constexpr (kApply) {
          setField(store.seriesNames[i], kNameFieldSize, *ruled);
          store.seriesCount = static_cast<uint16_t>(s_.seriesCount);
        }
        return true;
      }
      case 'd': {
        int32_t t = readInt32(r, 16);
        auto label = readPaddedText(r, 20, kRecordSize, kLabelLength);
        if (!label || t < 0 || t >= kMaxObservations || !isPrintableText(*label)) return false;
        if (!isBlankText(*label) && t > s_.lastHeldObservation) s_.lastHeldObservation = t;
        if constexpr (kApply) setField(store.observationLabels[t], kObservationLabelSize, *label);
        return true;
      }
      case 'v': {
        int32_t t = readInt32(r, 32);
        int32_t i = readInt32(r, 36);
        if (t < 0 || t >= kMaxObservations || i < 0 || i >= kMaxSeries) return false;
        const int32_t flag = readInt32(r, 16);
        if (flag != 0 && flag != 1) return false;
        const bool present = flag != 0;
        if (i > s_.highestValueSeries) s_.highestValueSeries = i;
        if (present && t > s_.lastHeldObservation) s_.lastHeldObservation = t;
        if constexpr (kApply) {
          store.values[t][i] = readDouble(r, 24);
          store.presence[t][i] = present ? 1 : 0;
        }
        return true;
      }
      default: return true;  // a sub-kind this reader does not know: skipped
    }
  }

  bool matrixRecord(const unsigned char* r, char sub) {
    switch (sub) {
      case 'n': {
        int32_t count = readInt32(r, 16);
        if (count < 0 || count > kMatrixSlots) return false;
        s_.matrixCount = count;
        ++s_.matrixCountRecords;
        if constexpr (kApply) work_.matrixTable.count = static_cast<int16_t>(count);
        return true;
      }
      case 'e': {
        auto name = readPaddedText(r, 16, 32, kNameLength);
        int32_t rows = readInt32(r, 32);
        int32_t cols = readInt32(r, 36);
        if (!name || s_.matrixSlot + 1 >= kMatrixSlots) return false;
        auto ruled = fileNameByRule(*name);
        if (!ruled) return false;
        if (rows < 0 || cols < 0 || rows > INT16_MAX || cols > INT16_MAX) return false;
        if (int64_t{rows} * cols > kMatrixBlockSize) return false;
        // The matrix before holds all its elements.
        if (s_.element != s_.elementCapacity) return false;
        for (const std::string& other : matrixNames_) {
          if (other == *ruled) return false;
        }
        matrixNames_.emplace_back(*ruled);
        ++s_.matricesSinceSettings;
        int k = ++s_.matrixSlot;
        s_.hasBlock[k] = true;
        s_.element = 0;
        s_.elementCapacity = long{rows} * cols;
        if constexpr (kApply) {
          work_.matrixHandles[k] = std::move((*blocks_)[k]);
          double* block = work_.matrixHandles[k].get();
          std::memset(block, 0, sizeof(double) * kMatrixBlockSize);
          work_.matrixBlockStates[k] = kBlockAllocated;
          MatrixEntry& entry = work_.matrixTable.entries[k];
          entry.values = block;
          setField(entry.name, sizeof entry.name, *ruled);
          entry.rows = static_cast<int16_t>(rows);
          entry.cols = static_cast<int16_t>(cols);
        }
        return true;
      }
      case 'v': {
        // The current matrix must still own its block: s/c releases it.
        int k = s_.matrixSlot;
        if (k < 0 || !s_.hasBlock[k] || s_.element >= s_.elementCapacity) return false;
        if constexpr (kApply) work_.matrixTable.entries[k].values[s_.element] = readDouble(r, 16);
        ++s_.element;
        return true;
      }
      default: return true;  // a sub-kind this reader does not know: skipped
    }
  }

  bool scalarRecord(const unsigned char* r) {
    auto name = readPaddedText(r, 8, 24, kNameLength);
    if (!name || s_.scalarSlot + 1 >= kScalarSlots) return false;
    auto ruled = fileNameByRule(*name);
    if (!ruled) return false;
    for (const std::string& other : scalarNames_) {
      if (other == *ruled) return false;
    }
    scalarNames_.emplace_back(*ruled);
    ++s_.scalarSlot;
    if constexpr (kApply) {
      ScalarEntry& entry = work_.scalarTable.entries[s_.scalarSlot];
      setField(entry.name, sizeof entry.name, *ruled);
      entry.value = readDouble(r, 24);
      work_.scalarCount = s_.scalarSlot + 1;
    }
    return true;
  }

  Workspace& work_;
  std::vector<MatrixHandle>* blocks_;
  Shadow s_;
  bool rangeHoldsData_ = true;
  std::vector<SeriesCodeKey> seriesCodes_;
  std::vector<std::string> matrixNames_, scalarNames_;
  std::string repeatedSeries_;
};

}  // namespace

int clearSeriesStoreOld(Workspace& work) {
  workfile::clearSeriesData(work);
  return 0;
}

int releaseMatricesOld(Workspace& work) {
  MatrixTable& table = work.matrixTable;
  if (table.count <= 0) return 0;
  int count = table.count < kMatrixSlots ? table.count : kMatrixSlots;
  for (int k = 0; k < count; ++k) {
    work.matrixHandles[k].reset();
    work.matrixBlockStates[k] = kNoBlock;
    table.entries[k].values = nullptr;
  }
  table.count = 0;
  return 0;
}

int Leefichatrabajo(Workspace& work, const std::string& path, WindowHandle owner) {
  RecordFile file;
  bool readable = file.open(path, kRecordSize);
  OlderRecordPass<false> check(work, nullptr);
  if (!readable || !check.run(file)) {
    showReadRefusal(owner, check.repeatedSeries());
    return 0;
  }
  std::vector<MatrixHandle> blocks;
  if (!takeMatrixBlocks(work, check.matrixRecords(), blocks)) {
    showMessage(kNoWindow, "Falta Memoria. Pto 25", "Proceso cancelado",
                MessageIcon::kInformation, MessageButtons::kOk);
    return 0;
  }

  setCursor(CursorShape::kHourglass);
  ++work.generations.work;  // the windows showing the work start again from the read one
  work.scalarCount = 0;
  // The bytes the check accepted: every record applies as it did there.
  OlderRecordPass<true> pass(work, &blocks);
  pass.run(file);
  // The file's values went in cell by cell: no column's rows are known.
  forgetAllHeldRows(work.seriesStore);
  noteOpenedSeriesOwners(work);

  SeriesStore& store = work.seriesStore;
  const bool rangeUnreadable = olderRangeUnreadable(check.dataType(), store.rangeText);
  const bool unreadable = rangeUnreadable || !check.rangeHoldsData();
  if (unreadable) store.dataType = kUndated;
  std::string fileRange(fieldText(store.rangeText, kRangeTextSize));
  fileRange.erase(fileRange.find_last_not_of(' ') + 1);
  if (store.dataType == kUndated) {
    char range[40];
    std::snprintf(range, sizeof range, " 1 # %d", store.observationCount);
    copyIntoField(range, store.rangeText, kRangeTextSize);
    padWithBlanks(store.rangeText, kRangeTextSize);
  }
  Lvarini3(store);
  if (store.dataType != kUndated && store.observationCount > 0) {
    // A dated work holds the range of the axis it was built on, as its first and last period
    // labels say it ("1998#5997", "1990.3#1995.2", "1995.01#1996.02"): the form the work-file
    // library builds an axis from, so a save and an open give the same observations on the
    // same periods, defaults included.
    const auto label = [&store](int t) {
      std::string text(fieldText(store.periodLabels[t], kPeriodLabelSize));
      return text.erase(text.find_last_not_of(' ') + 1);
    };
    copyIntoField(label(0) + "#" + label(store.observationCount - 1), store.rangeText,
                  kRangeTextSize);
  }
  setCursor(CursorShape::kArrow);
  if (unreadable) {
    std::string text(rangeUnreadable ? kUnreadableRange : kRangeShorterThanData);
    text.replace(text.find("%s"), 2, visibleRange(fileRange));
    if (!rangeUnreadable) {
      text.replace(text.find("%d"), 2, std::to_string(check.heldObservations()));
    }
    showMessage(owner, text, kNoticeCaption, MessageIcon::kInformation, MessageButtons::kOk);
  }
  return 1;
}

}  // namespace tarsil
