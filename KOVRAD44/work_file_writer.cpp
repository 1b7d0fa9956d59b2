// Writes the work as a TR2 work file: fixed 40-byte records in the order the reader expects.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KOVRAD44/messages.h"
#include "KOVRAD44/record_bytes.h"
#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/series_codes.h"
#include "KOVRAD44/text_composition.h"
#include "KOVRAD44/work_file_library.h"
#include "KOVRAD44/work_file_names.h"
#include "KOVRAD44/work_file_reading.h"
#include "letrix.h"
#include "platform/message_box.h"

namespace tarsil {
namespace {

using namespace workfile;

constexpr int kRecordSize = 40;
static_assert(kRecordSize <= SafeFileWriter::kMaxPiece);

class RecordWriter {
 public:
  explicit RecordWriter(SafeFileWriter& file) : file_(file) {}

  // A fresh record of `kind` with its sub-kind (0 for none); all other bytes are 0. It is
  // built in place at the end of the file's buffer.
  unsigned char* start(char kind, char subKind = 0) {
    unsigned char* record = file_.append(kRecordSize);
    record[0] = static_cast<unsigned char>(kind);
    if (subKind != 0) record[8] = static_cast<unsigned char>(subKind);
    return record;
  }
  // Whether the records so far (this one too) are written or buffered.
  bool emit() { return file_.ok(); }

 private:
  SafeFileWriter& file_;
};

// A field as single-byte text padded with NULs to `size` bytes, for the sliced fields.
std::string slicedField(const char* field, std::size_t fieldSize, std::size_t size) {
  std::string bytes = fileTextOf(field, fieldSize);
  if (bytes.size() > size - 1) bytes.resize(size - 1);
  bytes.resize(size, '\0');
  return bytes;
}

// Whether the stores can be written as they stand; a block that is missing or smaller than
// its matrix would be read out of range.
bool storesAreWritable(const Workspace& work) {
  const SeriesStore& store = work.seriesStore;
  if (store.seriesCount > kMaxSeries) return false;
  if (work.matrixTable.count < 0 || work.matrixTable.count > kMatrixSlots) return false;
  for (int k = 0; k < work.matrixTable.count; ++k) {
    const MatrixEntry& entry = work.matrixTable.entries[k];
    if (entry.rows < 0 || entry.cols < 0) return false;
    if (entry.rows * entry.cols > kMatrixBlockSize) return false;
    if (entry.rows * entry.cols > 0 && entry.values == nullptr) return false;
  }
  if (work.scalarCount < 0 || work.scalarCount > kScalarSlots) return false;
  if (work.equationList.count < 0 || work.equationList.count > kEquationSlots) return false;
  if (store.dataType == kPanel) {
    const PanelStructure& panel = work.panelStructure;
    if (panel.variableMode != 0) {
      int limit = panel.firstConcept == 0 ? kMaxObservations : kPanelIndividuals;
      if (panel.count < 0 || panel.count > limit) return false;
    }
  }
  return true;
}

// Whether the label is blank as the file holds it: its first 12 characters. A blank is one
// byte, so these are its first 12 bytes up to its end.
bool isBlankLabel(const char* label) {
  for (int i = 0; i < kLabelLength && label[i] != '\0'; ++i) {
    if (label[i] != ' ') return false;
  }
  return true;
}

// The time axis the file holds: the range text in the form the reader's label builder gives
// it, and the period labels (with a panel's observation labels) that range gives. The reader
// rebuilds these after a read and refuses a file whose period labels disagree with them; a
// labelled panel's observation labels are its individuals' once opened. They are written as
// built, whatever the stores hold: today's form of the work.
struct WrittenAxis {
  char rangeText[kRangeTextSize];
  std::vector<FileAxisEntry> entries;
  int count = 0;
};

void buildWrittenAxis(const Workspace& work, WrittenAxis& axis) {
  const SeriesStore& store = work.seriesStore;
  std::memcpy(axis.rangeText, store.rangeText, sizeof axis.rangeText);
  axis.rangeText[kRangeTextSize - 1] = '\0';
  char built[kRangeTextSize];
  std::memcpy(built, axis.rangeText, sizeof built);
  axis.count = buildFileAxis(store.dataType, built, work.panelStructure,
                             work.settings.observationLabelsFlag != 0, kMaxObservations,
                             axis.entries);
  if (axis.count < 0) axis.count = 0;
  // A panel's range text is its own; the dated ones are kept as the builder leaves them.
  if (store.dataType != kPanel) std::memcpy(axis.rangeText, built, sizeof built);
}

// The observation label written at t: a panel's individual label where the axis gives one.
const char* writtenObservationLabel(const Workspace& work, const WrittenAxis& axis, int t) {
  const FileAxisEntry& entry = axis.entries[static_cast<std::size_t>(t)];
  return entry.ownObservationLabel ? entry.observationLabel
                                   : work.seriesStore.observationLabels[t];
}

// One past the last observation that holds a present value or a typed observation label,
// within the observations of the work's range: the reader refuses a file that holds more
// observations than its range has, or that ends on an observation without data.
int writtenObservationCount(const Workspace& work, const WrittenAxis& axis) {
  const SeriesStore& store = work.seriesStore;
  for (int t = std::min(axis.count, kMaxObservations) - 1; t >= 0; --t) {
    for (int j = 0; j < store.seriesCount; ++j) {
      if (store.presence[t][j] != 0) return t + 1;
    }
    if (!isBlankLabel(writtenObservationLabel(work, axis, t))) return t + 1;
  }
  return 0;
}

bool writeSettings(RecordWriter& out, const Workspace& work, const char* workName,
                   const WrittenAxis& axis) {
  const SeriesStore& store = work.seriesStore;
  unsigned char* r = out.start('c');
  writeText(r, 8, fileTextOf(workName, kWorkNameSize), kWorkNameLength);
  if (!out.emit()) return false;

  std::string range = slicedField(axis.rangeText, kRangeTextSize, kRangeTextSize);
  const char subKinds[3] = {'c', 'y', 'z'};
  for (int piece = 0; piece < 3; ++piece) {
    r = out.start('s', subKinds[piece]);
    writeInt32(r, 16, store.dataType);
    std::memcpy(r + 20, range.data() + 10 * piece, 10);
    writeInt32(r, 32, work.settings.observationLabelsFlag != 0 ? 1 : 0);
    if (!out.emit()) return false;
  }
  return true;
}

bool writeMatrices(RecordWriter& out, const Workspace& work) {
  const MatrixTable& table = work.matrixTable;
  unsigned char* r = out.start('m', 'n');
  writeInt32(r, 16, table.count);
  if (!out.emit()) return false;
  for (int k = 0; k < table.count; ++k) {
    const MatrixEntry& entry = table.entries[k];
    r = out.start('m', 'e');
    writeText(r, 16, fileTextOf(entry.name, sizeof entry.name), sizeof entry.name - 1);
    writeInt32(r, 32, entry.rows);
    writeInt32(r, 36, entry.cols);
    if (!out.emit()) return false;
    int elements = entry.rows * entry.cols;
    for (int i = 0; i < elements; ++i) {
      r = out.start('m', 'v');
      writeDouble(r, 16, entry.values[i]);
      if (!out.emit()) return false;
    }
  }
  return true;
}

bool writeScalars(RecordWriter& out, const Workspace& work) {
  for (int k = 0; k < work.scalarCount; ++k) {
    const ScalarEntry& entry = work.scalarTable.entries[k];
    unsigned char* r = out.start('e');
    writeText(r, 8, fileTextOf(entry.name, sizeof entry.name), sizeof entry.name - 1);
    writeDouble(r, 24, entry.value);
    if (!out.emit()) return false;
  }
  return true;
}

bool writeEquations(RecordWriter& out, Workspace& work) {
  EquationList& list = work.equationList;
  for (int k = 0; k < list.count; ++k) {
    // The stored text keeps the blank-filled form it is saved in: 99 characters.
    padFieldToCharacters(list.texts[k], kEquationTextSize, kEquationTextLength);
    // The code blank-filled to its 12 characters, as the file holds them.
    std::string code = fileTextOf(list.codes[k], kEquationCodeSize);
    code.resize(kNameLength, ' ');
    unsigned char* r = out.start('a', 'a');
    writeText(r, 9, code, kNameLength);
    if (!out.emit()) return false;
    std::string text = fileTextOf(list.texts[k], kEquationTextSize);
    text.resize(kEquationTextLength, ' ');
    for (int piece = 0; piece < 10; ++piece) {
      r = out.start('a', static_cast<char>('b' + piece));
      std::string_view slice = std::string_view(text).substr(10 * piece, 10);
      writeText(r, 9, slice, 10);
      if (!out.emit()) return false;
    }
  }
  return true;
}

bool writePanel(RecordWriter& out, const Workspace& work) {
  const PanelStructure& panel = work.panelStructure;
  unsigned char* r = out.start('p', 'r');
  writeInt32(r, 12, panel.variableMode);
  writeInt32(r, 16, panel.firstConcept);
  if (!out.emit()) return false;
  for (const auto& label : panel.individualLabels) {
    r = out.start('p', 'e');
    writeText(r, 12, fileTextOf(label, kLabelFieldSize), kLabelLength);
    if (!out.emit()) return false;
  }
  if (panel.variableMode == 0) {
    r = out.start('p', 'c');
    writeInt32(r, 12, panel.count);
    writeInt32(r, 16, panel.periodKind);
    return out.emit();
  }
  if (panel.firstConcept == 0) {
    r = out.start('p', 'p');
    r[12] = 'i';
    writeInt32(r, 16, panel.count);
    if (!out.emit()) return false;
    for (int e = 0; e < panel.count; ++e) {
      const PanelPeriodEntry& entry = panel.periodEntries[e];
      r = out.start('p', 'p');
      r[12] = 'r';
      writeInt32(r, 16, entry.individualCount);
      writeText(r, 20, fileTextOf(entry.period, sizeof entry.period), sizeof entry.period - 1);
      if (!out.emit()) return false;
    }
    return true;
  }
  r = out.start('p', 'i');
  r[12] = 'i';
  writeInt32(r, 16, panel.count);
  if (!out.emit()) return false;
  for (int g = 0; g < panel.count; ++g) {
    const PanelIndividualGroup& group = panel.individualGroups[g];
    int periods = group.periodCount < kPanelGroupPeriods ? group.periodCount : kPanelGroupPeriods;
    for (int p = 0; p < periods; ++p) {
      r = out.start('p', 'i');
      r[12] = 'r';
      writeText(r, 16, fileTextOf(group.periods[p], sizeof group.periods[p]),
                sizeof group.periods[p] - 1);
      writeInt32(r, 28, group.individual);
      writeInt32(r, 32, group.periodCount);
      if (!out.emit()) return false;
    }
  }
  return true;
}

bool writeSeries(RecordWriter& out, const Workspace& work, const WrittenAxis& axis) {
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount; ++j) {
    unsigned char* r = out.start('s', 'e');
    writeText(r, 16, fileTextOf(store.seriesNames[j], kNameFieldSize), kNameLength);
    if (!out.emit()) return false;
  }
  int observations = writtenObservationCount(work, axis);
  const char labelParts[3] = {'p', 'q', 'r'};
  for (int t = 0; t < observations; ++t) {
    const FileAxisEntry& entry = axis.entries[static_cast<std::size_t>(t)];
    std::string period = slicedField(entry.periodLabel, kPeriodLabelSize, kPeriodLabelSize);
    for (int piece = 0; piece < 3; ++piece) {
      unsigned char* r = out.start('s', labelParts[piece]);
      std::memcpy(r + 16, period.data() + 10 * piece, 10);
      if (!out.emit()) return false;
    }
    unsigned char* r = out.start('s', 'd');
    writeText(r, 16, fileTextOf(writtenObservationLabel(work, axis, t), kObservationLabelSize),
              kLabelLength);
    if (!out.emit()) return false;
    for (int j = 0; j < store.seriesCount; ++j) {
      r = out.start('s', 'v');
      writeInt32(r, 16, store.presence[t][j] != 0 ? 1 : 0);
      writeDouble(r, 24, store.values[t][j]);
      if (!out.emit()) return false;
    }
  }
  return true;
}

bool writeRecords(SafeFileWriter& file, Workspace& work, const char* workName) {
  RecordWriter out(file);
  WrittenAxis axis;
  buildWrittenAxis(work, axis);
  if (!writeSettings(out, work, workName, axis) || !writeMatrices(out, work) ||
      !writeScalars(out, work) || !writeEquations(out, work)) {
    return false;
  }
  if (work.seriesStore.dataType == kPanel && !writePanel(out, work)) return false;
  return writeSeries(out, work, axis);
}

// The work name of the path as the file holds it, so that a save and a read give the work
// the same name: composed first (a name may hold a letter as a base and a combining mark),
// then a character the file's code page lacks, or a control, becomes "?".
std::string heldWorkName(const std::string& path) {
  std::string bytes = utf8ToWindows1252(workNameFromPath(composedText(path)));
  for (char& c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
        byte == 0x90 || byte == 0x9D)
      c = '?';
  }
  return windows1252ToUtf8(bytes);
}

void showPathMessage(WindowHandle owner, std::string_view format, const std::string& path) {
  showMessage(owner, withShownPath(format, path), kFileCaption, MessageIcon::kError, MessageButtons::kOk);
}

// A save that failed after the temporary was made: the name changed meanwhile, or the system
// refused the rename for a cause of its own (said as the refusals before writing are), or a
// write failed (naming its cause where the user can act on it: a full disk, a quota, a
// file-size limit).
[[gnu::cold, gnu::noinline]] void showFailedSave(WindowHandle owner, const SafeFileWriter& file,
                                  const std::string& path) {
  if (file.refusal() != SaveRefusal::kNone) {
    beep();
    showMessage(owner, saveRefusalText(file.refusal(), file.refusalNamed()), kFileCaption,
                MessageIcon::kError, MessageButtons::kOk);
  } else {
    showMessage(owner, saveFailureText(file.failureCause(), path), kFileCaption,
                MessageIcon::kError, MessageButtons::kOk);
  }
}

}  // namespace

void showSaveNotice(WindowHandle owner, const std::string& notice) {
  if (!notice.empty())
    showMessage(owner, notice, kSaveNoticeCaption, MessageIcon::kWarning, MessageButtons::kOk);
}

namespace {

// What a save that succeeded has to say even so: the permissions the file could not keep.
[[gnu::cold, gnu::noinline]] void showNoticeOfSave(WindowHandle owner, const SafeFileWriter& file,
                                                   const std::string& path) {
  showSaveNotice(owner, file.modeNotKeptNotice(path));
}

}  // namespace

bool refuseRepeatedSeries(const Workspace& work, WindowHandle owner) {
  const SeriesStore& store = work.seriesStore;
  const int count = std::min<int>(store.seriesCount, kMaxSeries);
  std::vector<SeriesCodeKey> codes;
  codes.reserve(static_cast<std::size_t>(count));
  for (int j = 0; j < count; ++j) {
    const std::string_view name(store.seriesNames[j], strnlen(store.seriesNames[j], kNameLength));
    const SeriesCodeKey code = seriesCodeKey(name);
    for (const SeriesCodeKey& earlier : codes) {
      if (earlier != code) continue;
      showPathMessage(owner, kRepeatedSeries, comparedSeriesCode(name));
      return true;
    }
    codes.push_back(code);
  }
  return false;
}

int writeWorkFile(Workspace& work, const std::string& path, WindowHandle owner) {
  // Nothing changes, the work name included, for a work the file could not hold.
  if (refuseRepeatedSeries(work, owner)) return 0;
  // The file holds the work under the file's name, which the work takes once it is saved: a
  // save refused or failed leaves the work its own name.
  char workName[kWorkNameSize] = {};
  copyIntoField(heldWorkName(path), workName, kWorkNameSize);

  SafeFileWriter file;
  if (!file.create(path)) {
    beep();
    if (file.refusal() == SaveRefusal::kCannotCreate || file.refusal() == SaveRefusal::kNone) {
      showPathMessage(owner, kCannotCreate, path);
    } else {
      // Names what refused: the folder, or the node at the name (through links as well).
      showMessage(owner, saveRefusalText(file.refusal(), file.refusalNamed()), kFileCaption,
                  MessageIcon::kError, MessageButtons::kOk);
    }
    return 0;
  }
  setCursor(CursorShape::kHourglass);
  // What is written is read back before it replaces the old file: a work that the reader
  // would refuse (a name or a label the file cannot hold) is not saved over a good file.
  bool written = storesAreWritable(work) && writeRecords(file, work, workName) && file.flush() &&
                 isReadableWorkFile(work, file.temporaryPath()) && file.commit();
  setCursor(CursorShape::kArrow);
  if (!written) {
    showFailedSave(owner, file, path);
    return 0;
  }
  copyIntoField(fieldText(workName, kWorkNameSize), work.seriesStore.workName, kWorkNameSize);
  if (!file.modeKept()) showNoticeOfSave(owner, file, path);
  // Every written matrix rests allocated and unlocked.
  for (int k = 0; k < work.matrixTable.count; ++k) {
    if (work.matrixBlockStates[k] == kBlockInUse) work.matrixBlockStates[k] = kBlockAllocated;
  }
  return 1;
}

}  // namespace tarsil
