// Reads a TR2 work file into the stores. The file is read once; its bytes are checked by a
// dry run of the same record loop before the work is touched, so a file that breaks the
// format changes nothing, and then those same bytes are applied.
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/record_bytes.h"
#include "KOVRAD44/series_codes.h"
#include "KOVRAD44/work_file_library.h"
#include "KOVRAD44/work_file_reading.h"
#include "letrix.h"
#include "opened_series_owners.h"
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

// Where each record stands in the writer's order: the five header records at the first five
// places, then the sections below, each after the one before.
enum Section {
  kWorkNameSection,
  kSettingsSection,
  kSettings2Section,
  kSettings3Section,
  kMatrixCountSection,
  kMatrixSection,
  kScalarSection,
  kEquationSection,
  kPanelSection,
  kSeriesNameSection,
  kObservationSection,
  kUnknownRecord,
};

Section sectionOf(const unsigned char* r) {
  const char sub = static_cast<char>(r[8]);
  switch (r[0]) {
    case 'c': return kWorkNameSection;
    case 'e': return kScalarSection;
    case 'a': return sub >= 'a' && sub <= 'k' ? kEquationSection : kUnknownRecord;
    case 'm':
      if (sub == 'n') return kMatrixCountSection;
      return sub == 'e' || sub == 'v' ? kMatrixSection : kUnknownRecord;
    case 'p':
      if (sub == 'r' || sub == 'e' || sub == 'c') return kPanelSection;
      if ((sub == 'p' || sub == 'i') && (r[12] == 'i' || r[12] == 'r')) return kPanelSection;
      return kUnknownRecord;
    case 's':
      switch (sub) {
        case 'c': return kSettingsSection;
        case 'y': return kSettings2Section;
        case 'z': return kSettings3Section;
        case 'e': return kSeriesNameSection;
        case 'p': case 'q': case 'r': case 'd': case 'v': return kObservationSection;
        default: return kUnknownRecord;
      }
    default: return kUnknownRecord;
  }
}

// The parts of a panel description, in the writer's order.
enum class PanelPart { kNone, kIndividualLabels, kOrganisation, kPeriodEntries, kGroups, kDone };

// The reader's cursors; the same loop runs once to check and once to apply.
struct Cursors {
  long record = 0;
  Section section = kWorkNameSection;
  int equation = 0;
  char nextEquationPiece = 'a';
  // The equation's text ended in a piece before this one.
  bool equationTextEnded = false;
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
  int32_t groupPeriodCount = 0;
  int groupsRead = 0;
  int rangeLength = 0;
  int16_t dataType = 0;
  int32_t labelsFlag = 0;
  PanelPart panelPart = PanelPart::kNone;
  int periodEntriesRead = 0;
  // The records of the observation being read: s/p, s/q, s/r, s/d, then its values.
  char nextObservationPiece = 'p';
  int valuesAtObservation = 0;
  // The writer ends the file on an observation that holds a present value or a label.
  bool observationHoldsData = false;
};

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Whether the file's text fits a program field of `fieldSize` bytes whole, as the program's
// own text: a text that had to be cut there was not written from it.
bool fitsField(std::string_view bytes, std::size_t fieldSize) {
  return windows1252ToUtf8(bytes).size() < fieldSize;
}

// The file's 8-bit form of a program field, cut to `maxBytes` as the writer cuts it.
std::string fileFormOf(const char* field, std::size_t fieldSize, std::size_t maxBytes) {
  std::string bytes = fileTextOf(field, fieldSize);
  if (bytes.size() > maxBytes) bytes.resize(maxBytes);
  return bytes;
}

template <bool kApply>
class RecordPass {
 public:
  RecordPass(Workspace& work, std::vector<MatrixHandle>* blocks) : work_(work), blocks_(blocks) {
    if constexpr (!kApply) {
      // The check follows the range text and the panel in copies of its own: they give the
      // time axis the file's observations must follow.
      panel_ = std::make_unique<PanelStructure>();
      resetPanel(*panel_);
    }
  }

  // False at the first record that breaks the format, or when the file ends where the
  // writer never ends one.
  bool run(RecordFile& file) {
    if constexpr (!kApply) {
      // The axis is built as far as the file's observations reach, and one further, to
      // know whether the range holds them all.
      int periods = 0;
      file.forEach([&periods](const unsigned char* r) {
        if (r[0] == 's' && r[8] == 'p') ++periods;
        return true;
      });
      axisLimit_ = periods + 1;
    }
    if (!file.forEach([this](const unsigned char* record) { return apply(record); })) return false;
    // The writer always writes the work name, the three settings records and the matrix count.
    if (c_.record < 5) return false;
    if (!closeSections(kUnknownRecord)) return false;
    // The writers stop at the last observation that holds data, a value or a label. A panel
    // with observation labels may end before its range does: the labels of its individuals,
    // which opening gives every observation, are not data of the file.
    if (c_.observation >= 0 && !c_.observationHoldsData) return false;
    if (c_.observation < 0 && !buildAxis()) return false;
    return true;
  }

  int matrixRecords() const { return c_.matrixSlot + 1; }
  // The code of a series the file holds twice, as the save names it; empty when none was met.
  const std::string& repeatedSeries() const { return repeatedSeries_; }

 private:
  [[gnu::cold, gnu::noinline]] bool refuseRepeatedSeries(std::string_view name) {
    repeatedSeries_ = windows1252ToUtf8(comparedSeriesCode(name));
    return false;
  }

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
    const Section section = sectionOf(r);
    if (section == kUnknownRecord) return false;
    // The header records once each at their places, then the sections in order.
    if (c_.record < 5) {
      if (section != static_cast<Section>(c_.record)) return false;
    } else if (section < kMatrixSection || section < c_.section) {
      return false;
    } else if (section > c_.section && !closeSections(section)) {
      return false;
    }
    c_.section = section;
    ++c_.record;
    const char sub = static_cast<char>(r[8]);
    switch (r[0]) {
      case 'c': return workNameRecord(r);
      case 's': return seriesRecord(r, sub);
      case 'm': return matrixRecord(r, sub);
      case 'e': return scalarRecord(r);
      case 'a': return equationRecord(r, sub);
      case 'p': return panelRecord(r, sub);
      default: return false;
    }
  }

  // Whether the sections before `next` are whole: every matrix with its elements and the
  // matrix count with its matrices; the last equation with its ten pieces; the panel
  // described when the work is one, and only then; the last observation with its values.
  bool closeSections(Section next) {
    const Section from = c_.section;
    if (from <= kMatrixSection && next > kMatrixSection) {
      if (c_.element != c_.elementCapacity || c_.matrixCount != c_.matrixSlot + 1) return false;
    }
    if (from <= kEquationSection && next > kEquationSection && c_.nextEquationPiece != 'a') {
      return false;
    }
    if (from <= kPanelSection && next > kPanelSection) {
      const bool described = c_.panelPart == PanelPart::kDone ||
                             (c_.panelPart == PanelPart::kGroups && groupIsWhole());
      if (c_.dataType == kPanel ? !described : c_.panelPart != PanelPart::kNone) return false;
      if (c_.panelPart == PanelPart::kGroups) emptyGroupsFrom(c_.groupsRead);
    }
    if (from == kObservationSection && !observationIsWhole()) return false;
    return true;
  }

  // The groups share their bytes with the period entries, which the reset before reading
  // leaves in them: every group the file does not hold is emptied, as the writer, which writes
  // no record for a group without periods, would have it.
  void emptyGroupsFrom(int first) {
    PanelStructure& panel = this->panel();
    for (int g = first < 0 ? 0 : first; g < kPanelIndividuals; ++g) {
      PanelIndividualGroup& group = panel.individualGroups[g];
      group.individual = 0;
      group.periodCount = 0;
      for (auto& period : group.periods) std::strcpy(period, " ");
    }
  }

  bool observationIsWhole() const {
    return c_.observation < 0 ||
           (c_.nextObservationPiece == 'v' && c_.valuesAtObservation == c_.seriesCount);
  }

  bool workNameRecord(const unsigned char* r) {
    auto name = readText(r, 8, kRecordSize, kWorkNameLength);
    if (!name || !isPrintableText(*name)) return false;
    if constexpr (kApply) setField(work_.seriesStore.workName, kWorkNameSize, *name);
    return true;
  }

  // The range text is read as the pieces of the three settings records appended, each up to
  // its NUL: the data-type dialogs fill the field with blanks under their text, so a piece may
  // follow one that ended early.
  bool settingsRecord(const unsigned char* r, bool first) {
    auto piece = readText(r, 20, 31, 10);
    if (!piece) return false;
    const int32_t dataType = readInt32(r, 16);
    const int32_t labelsFlag = readInt32(r, 32);
    if (first) {
      if (dataType < kUndated || dataType > kPanel || (labelsFlag != 0 && labelsFlag != 1)) {
        return false;
      }
      c_.dataType = static_cast<int16_t>(dataType);
      c_.labelsFlag = labelsFlag;
      c_.rangeLength = 0;
    } else if (dataType != c_.dataType || labelsFlag != c_.labelsFlag) {
      // The three records carry one data type and one labels flag.
      return false;
    }
    rangeBytes_ = first ? std::string(*piece) : rangeBytes_ + std::string(*piece);
    c_.rangeLength += static_cast<int>(piece->size());
    if (c_.rangeLength > kRangeTextSize - 1 || !isPrintableText(*piece)) return false;
    // A panel keeps its range text as it stands: it must fit the program's field whole. The
    // others take the form the axis gives them when the work opens.
    if (c_.dataType == kPanel && !fitsField(rangeBytes_, kRangeTextSize)) return false;
    if (first) {
      setField(rangeText(), kRangeTextSize, *piece);
    } else {
      appendToField(rangeText(), kRangeTextSize, *piece);
    }
    if constexpr (kApply) {
      work_.seriesStore.dataType = c_.dataType;
      work_.settings.observationLabelsFlag = c_.labelsFlag;
    }
    return true;
  }

  // Whether the range text says what its axis says: a dated work's text holds, at the places
  // the axis builder reads, the form the builder writes there when a work is made. An undated
  // work has 4000 observations whatever its text says, and a panel's text is its own.
  // The text is judged as the program holds it, where the builder reads it.
  bool rangeTextIsKept() {
    return rangeTextReadsAsBuilt(c_.dataType, fieldText(rangeText(), kRangeTextSize));
  }

  bool seriesRecord(const unsigned char* r, char sub) {
    SeriesStore& store = work_.seriesStore;
    switch (sub) {
      case 'c': return settingsRecord(r, true);
      case 'y': return settingsRecord(r, false);
      case 'z': return settingsRecord(r, false) && rangeTextIsKept();
      case 'e': {
        auto name = readText(r, 16, kRecordSize, kNameLength);
        if (!name || !isStoredName(*name) || c_.seriesCount >= kMaxSeries) return false;
        if constexpr (!kApply) {
          // Compared as the save compares them: a file whose work could not be saved back
          // is not opened.
          const SeriesCodeKey code = seriesCodeKey(*name);
          for (const SeriesCodeKey& other : seriesCodes_) {
            if (other == code) return refuseRepeatedSeries(*name);
          }
          seriesCodes_.push_back(code);
        }
        if constexpr (kApply) {
          setField(store.seriesNames[c_.seriesCount], kNameFieldSize, *name);
          store.firstObservation[c_.seriesCount] = -1;
          store.lastObservation[c_.seriesCount] = 0;
          store.seriesCount = static_cast<uint16_t>(c_.seriesCount + 1);
        }
        ++c_.seriesCount;
        return true;
      }
      case 'p': return periodRecord(r, 0);
      case 'q': return periodRecord(r, 1);
      case 'r': return periodRecord(r, 2);
      case 'd': {
        auto label = readPaddedText(r, 16, kRecordSize, kLabelLength);
        if (!label || c_.nextObservationPiece != 'd' || !isPrintableText(*label)) return false;
        c_.nextObservationPiece = 'v';
        if (!isBlankText(*label)) c_.observationHoldsData = true;
        if constexpr (kApply) {
          setField(store.observationLabels[c_.observation], kObservationLabelSize, *label);
        }
        return true;
      }
      case 'v': {
        if (c_.nextObservationPiece != 'v' || c_.valuesAtObservation >= c_.seriesCount) {
          return false;
        }
        ++c_.valuesAtObservation;
        if (c_.seriesCursor >= c_.seriesCount) c_.seriesCursor = 0;
        int j = c_.seriesCursor;
        int32_t flag = readInt32(r, 16);
        if (flag != 0 && flag != 1) return false;
        if (flag != 0) c_.observationHoldsData = true;
        if constexpr (kApply) {
          int t = c_.observation;
          store.values[t][j] = readDouble(r, 24);
          store.presence[t][j] = flag;
          if (flag != 0) {
            store.lastObservation[j] = static_cast<int16_t>(t);
            if (store.firstObservation[j] < 0) store.firstObservation[j] = static_cast<int16_t>(t);
          }
        }
        c_.seriesCursor = j + 1 == c_.seriesCount ? 0 : j + 1;
        return true;
      }
      default: return false;
    }
  }

  // One of the three pieces of an observation's period label: s/p (0) starts an observation.
  bool periodRecord(const unsigned char* r, int piece) {
    auto text = readText(r, 16, 27, 10);
    if (!text) return false;
    SeriesStore& store = work_.seriesStore;
    if (piece == 0) {
      if (!observationIsWhole() || c_.observation + 1 >= kMaxObservations) return false;
      if (c_.observation < 0 && !buildAxis()) return false;
      c_.valuesAtObservation = 0;
      c_.observationHoldsData = false;
      ++c_.observation;
      if constexpr (!kApply) {
        // The range holds no more observations than the axis gives.
        if (c_.observation >= axisCount_) return false;
      }
      c_.nextObservationPiece = 'q';
    } else {
      if (c_.nextObservationPiece != (piece == 1 ? 'q' : 'r')) return false;
      c_.nextObservationPiece = piece == 1 ? 'r' : 'd';
    }
    if constexpr (!kApply) {
      // The period label is the one the range gives this observation.
      const FileAxisEntry& entry = axis_[static_cast<std::size_t>(c_.observation)];
      std::string expected = fileFormOf(entry.periodLabel, kPeriodLabelSize, kPeriodLabelSize - 1);
      std::string_view part = std::string_view(expected).substr(
          std::min<std::size_t>(expected.size(), 10 * static_cast<std::size_t>(piece)), 10);
      if (*text != part) return false;
    }
    if constexpr (kApply) {
      if (piece == 0) {
        store.observationCount += 1;
        setField(store.periodLabels[c_.observation], kPeriodLabelSize, *text);
      } else {
        char* label = store.periodLabels[c_.observation];
        appendToField(label, kPeriodLabelSize, *text);
        if (piece == 2) padWithBlanks(label, kPeriodLabelSize);
      }
    }
    return true;
  }

  // The axis the file's range and panel give, as far as the check needs it.
  bool buildAxis() {
    if constexpr (!kApply) {
      char range[kRangeTextSize];
      std::memcpy(range, rangeText(), sizeof range);
      // The observation labels a panel's axis gives replace the file's when the work opens.
      axisCount_ = buildFileAxis(c_.dataType, range, panel(), false, axisLimit_, axis_);
      return axisCount_ >= 0;
    }
    return true;
  }

  bool matrixRecord(const unsigned char* r, char sub) {
    switch (sub) {
      case 'n': {
        int32_t count = readInt32(r, 16);
        if (count < 0 || count > kMatrixSlots) return false;
        c_.matrixCount = count;
        if constexpr (kApply) work_.matrixTable.count = static_cast<int16_t>(count);
        return true;
      }
      case 'e': {
        auto name = readText(r, 16, 32, static_cast<int>(sizeof(MatrixEntry::name)) - 1);
        int32_t rows = readInt32(r, 32);
        int32_t cols = readInt32(r, 36);
        if (!name || !isStoredName(*name) || c_.matrixSlot + 1 >= c_.matrixCount) return false;
        if (rows < 0 || cols < 0 || rows > INT16_MAX || cols > INT16_MAX) return false;
        if (int64_t{rows} * cols > kMatrixBlockSize) return false;
        // The matrix before holds all its elements.
        if (c_.element != c_.elementCapacity) return false;
        if constexpr (!kApply) {
          for (const std::string& other : matrixNames_) {
            if (other == *name) return false;
          }
          matrixNames_.emplace_back(*name);
        }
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
      default: return false;
    }
  }

  bool scalarRecord(const unsigned char* r) {
    auto name = readText(r, 8, 24, static_cast<int>(sizeof(ScalarEntry::name)) - 1);
    if (!name || !isStoredName(*name) || c_.scalarSlot + 1 >= kScalarSlots) return false;
    if constexpr (!kApply) {
      for (const std::string& other : scalarNames_) {
        if (other == *name) return false;
      }
      scalarNames_.emplace_back(*name);
    }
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
    // a/a, then a/b to a/k, for each equation in turn.
    if (sub != c_.nextEquationPiece || c_.equation >= kEquationSlots) return false;
    c_.nextEquationPiece = sub == 'k' ? 'a' : static_cast<char>(sub + 1);
    EquationList& list = work_.equationList;
    int k = c_.equation;
    if (sub == 'a') {
      // A code is kept blank-filled to 12 characters of the file, without leading blanks. A
      // shorter one, however it was filled, is filled up to 12 here: earlier versions filled
      // an accented code to 12 bytes of UTF-8 ("ñandú" and five blanks), and wrote "?" for a
      // letter outside the file's 8-bit set ("Łódź" as "?ód?" and five blanks).
      auto read = readPaddedText(r, 9, kRecordSize, kNameLength);
      if (!read || read->empty() || read->front() == ' ' || !isPrintableText(*read)) return false;
      std::string code(*read);
      code.resize(kNameLength, ' ');
      if constexpr (!kApply) {
        // Codes are once each in the list; two that held different letters outside the 8-bit
        // set may both have been written with "?" in their place.
        if (code.find('?') == std::string::npos) {
          for (const std::string& other : equationCodes_) {
            if (other == code) return false;
          }
        }
        equationCodes_.emplace_back(code);
      }
      if constexpr (kApply) setField(list.codes[k], kEquationCodeSize, code);
      c_.equationTextEnded = false;
      return true;
    }
    // The text is saved blank-filled to 99 characters: ten pieces of ten, the last of nine.
    // The program's field holds 99 characters of the file whatever they are. A text that ends
    // early (a piece cut by its NUL) is blank after its end: the pieces after it hold blanks
    // or nothing.
    auto piece = readPaddedText(r, 9, 20, sub == 'k' ? 9 : 10);
    if (!piece || !isPrintableText(*piece)) return false;
    if (c_.equationTextEnded && !isBlankText(*piece)) return false;
    if (piece->size() != (sub == 'k' ? 9u : 10u)) c_.equationTextEnded = true;
    if constexpr (kApply) {
      if (sub == 'b') {
        setField(list.texts[k], kEquationTextSize, *piece);
      } else {
        appendToField(list.texts[k], kEquationTextSize, *piece);
      }
    }
    if (sub == 'k') {
      ++c_.equation;
      if constexpr (kApply) list.count = static_cast<int16_t>(c_.equation);
    }
    return true;
  }

  // Panel records go to panel() in both passes: the check needs the organisation to build
  // the axis. They come in the writer's order: p/r, the 50 individual labels, then the
  // organisation's own records.
  bool panelRecord(const unsigned char* r, char sub) {
    if (c_.dataType != kPanel) return false;
    PanelStructure& panel = this->panel();
    switch (c_.panelPart) {
      case PanelPart::kNone: {
        if (sub != 'r') return false;
        const int32_t mode = readInt32(r, 12);
        const int32_t first = readInt32(r, 16);
        if ((mode != 0 && mode != 1) || (first != 0 && first != 1)) return false;
        panel.variableMode = mode;
        panel.firstConcept = first;
        c_.panelPart = PanelPart::kIndividualLabels;
        return true;
      }
      case PanelPart::kIndividualLabels: {
        auto label = readPaddedText(r, 12, kRecordSize, kLabelLength);
        if (sub != 'e' || !label || !isPrintableText(*label)) return false;
        setField(panel.individualLabels[c_.individualLabel], kLabelFieldSize, *label);
        if (++c_.individualLabel == kPanelIndividuals) c_.panelPart = PanelPart::kOrganisation;
        return true;
      }
      case PanelPart::kOrganisation:
        if (panel.variableMode == 0) {
          if (sub != 'c') return false;
          panel.count = readInt32(r, 12);
          panel.periodKind = readInt32(r, 16);
          c_.panelPart = PanelPart::kDone;
          return true;
        }
        if (sub != (panel.firstConcept == 0 ? 'p' : 'i') || r[12] != 'i') return false;
        return panel.firstConcept == 0 ? periodEntryCount(r) : groupCount(r);
      case PanelPart::kPeriodEntries:
        return sub == 'p' && r[12] == 'r' && periodEntryRecord(r);
      case PanelPart::kGroups:
        return sub == 'i' && r[12] == 'r' && individualGroupRecord(r);
      case PanelPart::kDone:
        return false;
    }
    return false;
  }

  bool periodEntryCount(const unsigned char* r) {
    int32_t count = readInt32(r, 16);
    if (count < 0 || count > kMaxObservations) return false;
    panel().count = count;
    c_.panelPart = count == 0 ? PanelPart::kDone : PanelPart::kPeriodEntries;
    return true;
  }

  bool periodEntryRecord(const unsigned char* r) {
    PanelStructure& panel = this->panel();
    auto period = readText(r, 20, 32, static_cast<int>(sizeof(PanelPeriodEntry::period)) - 1);
    if (!period || !isPrintableText(*period) || c_.panelCursor >= panel.count) return false;
    if (!fitsField(*period, sizeof(PanelPeriodEntry::period))) return false;
    PanelPeriodEntry& entry = panel.periodEntries[c_.panelCursor];
    entry.individualCount = readInt32(r, 16);
    setField(entry.period, sizeof entry.period, *period);
    if (++c_.panelCursor == panel.count) c_.panelPart = PanelPart::kDone;
    return true;
  }

  bool groupCount(const unsigned char* r) {
    int32_t count = readInt32(r, 16);
    if (count < 0 || count > kPanelIndividuals) return false;
    panel().count = count;
    c_.panelPart = PanelPart::kGroups;
    return true;
  }

  // Whether the group being read holds the periods its records announce.
  bool groupIsWhole() const {
    if (!c_.groupStarted) return true;
    const int32_t written = c_.groupPeriodCount < kPanelGroupPeriods ? c_.groupPeriodCount
                                                                       : kPanelGroupPeriods;
    return c_.groupPeriod == written;
  }

  bool individualGroupRecord(const unsigned char* r) {
    PanelStructure& panel = this->panel();
    auto period = readText(r, 16, 28, static_cast<int>(sizeof(PanelIndividualGroup::periods[0])) - 1);
    int32_t individual = readInt32(r, 28);
    int32_t periodCount = readInt32(r, 32);
    if (!period || !isPrintableText(*period) || periodCount < 1) return false;
    if (!fitsField(*period, sizeof(PanelIndividualGroup::periods[0]))) return false;
    if (periodCount > kPanelGroupPeriods) return false;
    if (!c_.groupStarted || c_.lastIndividual != individual) {
      // A new group: the one before holds all its periods.
      if (!groupIsWhole()) return false;
      if (c_.groupStarted) ++c_.panelCursor;
      if (++c_.groupsRead > panel.count) return false;
      c_.groupStarted = true;
      c_.groupPeriod = 0;
      c_.lastIndividual = individual;
      c_.groupPeriodCount = periodCount;
    } else if (periodCount != c_.groupPeriodCount) {
      return false;
    }
    if (c_.panelCursor >= kPanelIndividuals || c_.groupPeriod >= periodCount) return false;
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
  // What only the check keeps: the names read so far, and the axis of the file's range.
  std::vector<SeriesCodeKey> seriesCodes_;
  std::vector<std::string> matrixNames_, scalarNames_, equationCodes_;
  std::string rangeBytes_;
  std::string repeatedSeries_;
  std::vector<FileAxisEntry> axis_;
  int axisLimit_ = 0;
  int axisCount_ = 0;
};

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

namespace workfile {

bool isReadableWorkFile(Workspace& work, const std::string& path) {
  RecordFile file;
  RecordPass<false> check(work, nullptr);
  return file.open(path, kRecordSize) && check.run(file);
}

}  // namespace workfile

int readWorkFile(Workspace& work, const std::string& path, WindowHandle owner) {
  setCursor(CursorShape::kHourglass);
  RecordFile file;
  bool readable = file.open(path, kRecordSize);
  RecordPass<false> check(work, nullptr);
  if (!readable || !check.run(file)) {
    setCursor(CursorShape::kArrow);
    showReadRefusal(owner, check.repeatedSeries());
    return 0;
  }
  std::vector<MatrixHandle> blocks;
  if (!takeMatrixBlocks(work, check.matrixRecords(), blocks)) {
    setCursor(CursorShape::kArrow);
    showOutOfMemory();
    return 0;
  }

  ++work.generations.work;  // the windows showing the work start again from the read one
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
  noteOpenedSeriesOwners(work);
  setCursor(CursorShape::kArrow);
  return 1;
}

int openWorkFile(Workspace& work, const std::string& path, WindowHandle owner) {
  if (readWorkFile(work, path, owner) == 0) return 0;
  varini3(work, owner);
  return 1;
}

}  // namespace tarsil
