// The course of one ASCII transfer: guards, the dialogs, the file name, then the import or
// the export. The file is read to its end before the work changes, and an export replaces its
// file only by a complete new one.
#include "shell/ascii/ascii_transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "KOVRAD44/safe_file_writer.h"
#include "KOVRAD44/work_file_library.h"
#include "fixed_text.h"
#include "platform/platform.h"
#include "shell/app/text_files.h"
#include "shell/ascii/ascii_dialogs.h"
#include "shell/ascii/ascii_export.h"
#include "shell/ascii/ascii_import.h"
#include "shell/ascii/ascii_messages.h"
#include "shell/setup/sample_bounds.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

namespace text = ascii_text;

void refuse(WindowHandle owner, std::string_view message) {
  showMessage(owner, message, text::kCancelled, MessageIcon::kInformation, MessageButtons::kOk);
}

std::string withValue(std::string_view format, const std::string& value) {
  std::string message(format);
  const auto at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, value);
  return message;
}

std::string withCount(std::string_view format, int count) {
  std::string message(format);
  const auto at = message.find("%d");
  if (at != std::string::npos) message.replace(at, 2, std::to_string(count));
  return message;
}

// The format with its "%d" and "%s" replaced, in order, by the values; a value's own text is
// never taken for a format.
std::string filled(std::string_view format, std::initializer_list<std::string> values) {
  std::string message;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's') &&
        value != values.end()) {
      message += *value++;
      ++i;
    } else {
      message += format[i];
    }
  }
  return message;
}

// "No hay datos", then what the file held instead.
std::string noDataText(const AsciiImportResult& result, const AsciiTransferOptions& options) {
  const AsciiImportResult::CellsHeld& held = result.held;
  std::string message(text::kNoData);
  const auto line = [&message](const std::string& text) { message += "\n" + text; };
  if (held.records == 0) {
    line(std::string(held.codeRecord ? text::kOnlyCodeRecord : text::kNoRecords));
    return message;
  }
  if (held.recordsInSample == 0) {
    line(filled(text::kRecordsOutsideSample, {std::to_string(held.records)}));
    return message;
  }
  if (held.seriesCells == 0) {
    const bool delimited = options.delimiter != 0 && options.onlyLabelsDelimited == 0;
    line(std::string(delimited ? text::kNoDelimitedSeriesCells : text::kNoSeriesCells));
    return message;
  }
  const auto cells = [&](std::string_view format, const UnreadCells& first) {
    if (first.count != 0)
      line(filled(format, {std::to_string(first.count), first.series, first.observation, first.cell}));
  };
  cells(text::kTextCellsHeld, result.textCells);
  cells(text::kOutOfRangeCellsHeld, result.outOfRangeCells);
  if (held.emptyCells != 0) line(filled(text::kEmptyCellsHeld, {std::to_string(held.emptyCells)}));
  // Numbers inside quotes or apostrophes: the cells are read whole only when delimited.
  const std::string& cell = result.textCells.cell;
  if (!cell.empty() && (cell.front() == '"' || cell.front() == '\'')) {
    double value = 0;
    if (readCellValue(std::string_view(cell).substr(1), value)) line(std::string(text::kDelimitedNumbers));
  }
  return message;
}

// What an import changed on its way in: codes cut to 8 characters and texts the work file
// cannot hold, one line each.
void appendChanges(const AsciiImportResult& result, std::string& notice) {
  const auto append = [&notice](const std::string& line) {
    if (!notice.empty()) notice += "\n";
    notice += line;
  };
  if (!result.cutCodes.empty()) {
    constexpr std::size_t kShown = 6;
    std::string codes;
    for (std::size_t i = 0; i < result.cutCodes.size() && i < kShown; ++i)
      codes += (i == 0 ? "" : ", ") + result.cutCodes[i].read + " → " + result.cutCodes[i].stored;
    if (result.cutCodes.size() > kShown) codes += ", …";
    append(filled(text::kCutCodes, {std::to_string(result.cutCodes.size()), codes}));
  }
  const ReplacedTexts& replaced = result.replacedTexts;
  if (replaced.count != 0)
    append(filled(text::kReplacedTexts, {std::to_string(replaced.count), replaced.read, replaced.stored}));
  const UnreadCells& past = result.pastLineEnd;
  if (past.count != 0)
    append(filled(text::kPastLineEndCells, {std::to_string(past.count), past.series, past.observation}));
}

// The hourglass for the rest of the transfer; the arrow comes back on every exit.
struct BusyCursor {
  BusyCursor() { setCursor(CursorShape::kHourglass); }
  ~BusyCursor() { setCursor(CursorShape::kArrow); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The refusal of an import's codes: for each reason its text and its codes in the order of
// the file, wrapped into lines that a message box shows whole, as many as the box holds;
// then "…".
std::string refusedCodesText(const std::vector<AsciiImportResult::RefusedCode>& refused) {
  constexpr std::size_t kLineCharacters = 72;
  constexpr std::size_t kBoxLines = 12;
  constexpr std::size_t kCodeCharacters = 24;  // a longer code is cut, with "…"
  using Outcome = AsciiImportResult::Outcome;
  const std::pair<Outcome, std::string_view> reasons[] = {
      {Outcome::kInvalidCode, text::kInvalidCode},
      {Outcome::kRepeatedCode, text::kRepeatedCodes},
      {Outcome::kMatrixCode, text::kMatrixCode},
      {Outcome::kScalarCode, text::kScalarCode},
      {Outcome::kCutCodesEqual, text::kCutCodesEqual},
  };
  std::vector<std::string> lines;
  bool full = false;
  for (const auto& [reason, prefix] : reasons) {
    bool firstOfReason = true;
    for (const AsciiImportResult::RefusedCode& code : refused) {
      if (full) break;
      if (code.reason != reason) continue;
      // Two codes that the cut makes one are shown together.
      const std::size_t limit =
          code.reason == Outcome::kCutCodesEqual ? 2 * kCodeCharacters + 3 : kCodeCharacters;
      std::string shown(leadingCharacters(code.code, limit, code.code.size()));
      if (shown.size() < code.code.size()) shown += "…";
      if (firstOfReason) {
        firstOfReason = false;
        full = lines.size() == kBoxLines;
        lines.push_back(full ? std::string("…") : std::string(prefix) + shown);
        continue;
      }
      std::string& line = lines.back();
      if (countCharacters(line) + 2 + countCharacters(shown) <= kLineCharacters) {
        line += ", " + shown;
      } else if (lines.size() == kBoxLines) {
        line += ", …";
        full = true;
      } else {
        line += ",";
        lines.push_back(shown);
      }
    }
  }
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
  return message;
}

// What an import may change of the work, copied before it does, put back when the import
// fails to get memory half-way.
class SeriesStoreBackup {
 public:
  explicit SeriesStoreBackup(const Workspace& work)
      : store_(work.seriesStore), labelsFlag_(work.settings.observationLabelsFlag) {
    values_.reserve(std::size_t{kMaxObservations} * kMaxSeries);
    presence_.reserve(std::size_t{kMaxObservations} * kMaxSeries);
    periodLabels_.reserve(std::size_t{kMaxObservations} * kPeriodLabelSize);
    observationLabels_.reserve(std::size_t{kMaxObservations} * kObservationLabelSize);
    for (int t = 0; t < kMaxObservations; ++t) {
      append(values_, work.seriesStore.values[t]);
      append(presence_, work.seriesStore.presence[t]);
      append(periodLabels_, work.seriesStore.periodLabels[t]);
      append(observationLabels_, work.seriesStore.observationLabels[t]);
    }
  }

  void restore(Workspace& work) const {
    SeriesStore& store = work.seriesStore;
    for (int t = 0; t < kMaxObservations; ++t) {
      takeRow(values_, t, store.values[t]);
      takeRow(presence_, t, store.presence[t]);
      takeRow(periodLabels_, t, store.periodLabels[t]);
      takeRow(observationLabels_, t, store.observationLabels[t]);
    }
    // The counts, names and row bounds; the blocks are the same. The write counts go on from
    // where they are: the store has been written again.
    const SeriesWriteCounts writes = store.writeCounts;
    store = store_;
    store.writeCounts = writes;
    noteSeriesStoreRewritten(store);
    work.settings.observationLabelsFlag = labelsFlag_;
  }

 private:
  template <typename T, std::size_t N>
  static void append(std::vector<T>& copy, const T (&row)[N]) {
    copy.insert(copy.end(), std::begin(row), std::end(row));
  }
  template <typename T, std::size_t N>
  static void takeRow(const std::vector<T>& copy, int t, T (&row)[N]) {
    const auto from = copy.begin() + static_cast<std::ptrdiff_t>(N) * t;
    std::copy(from, from + static_cast<std::ptrdiff_t>(N), std::begin(row));
  }

  SeriesStore store_;
  int32_t labelsFlag_;
  std::vector<double> values_;
  std::vector<int32_t> presence_;
  std::vector<char> periodLabels_;
  std::vector<char> observationLabels_;
};

void importFile(Workspace& work, WindowHandle owner, const AsciiTransferState& state,
                const std::string& path, bool replace, int first, int last) {
  // The file is read to its end, keeping what the work can use, before anything changes.
  AsciiImportResult result;
  try {
    AsciiRecords records;
    {
      TextFileReader reader(path, true);
      records = gatherAsciiRecords(work, state.options, state.fixedFieldTable, reader, replace,
                                   first, last);
      switch (reader.status()) {
        case TextFileRead::kRead:
          break;
        case TextFileRead::kCannotOpen:
          refuse(owner, text::kCannotOpen);
          return;
        case TextFileRead::kReadFailed:
          refuse(owner, readFailureText(path));
          return;
        case TextFileRead::kNotText:
          refuse(owner, text::kNotText);
          return;
      }
    }
    const SeriesStoreBackup backup(work);
    try {
      result = importAsciiRecords(work, state.options, state.fixedFieldTable, records, replace,
                                  first, last);
    } catch (const std::bad_alloc&) {
      backup.restore(work);
      throw;
    }
  } catch (const std::bad_alloc&) {
    refuse(owner, text::kOutOfMemory);
    return;
  }
  using Outcome = AsciiImportResult::Outcome;
  switch (result.outcome) {
    case Outcome::kImported:
      ++work.generations.series;  // the windows showing the series start again from the first
      break;
    case Outcome::kNoData:
      refuse(owner, noDataText(result, state.options));
      return;
    case Outcome::kInvalidCode:
    case Outcome::kRepeatedCode:
    case Outcome::kMatrixCode:
    case Outcome::kScalarCode:
    case Outcome::kCutCodesEqual:
      refuse(owner, refusedCodesText(result.refusedCodes));
      return;
  }
  // What did not fit, and the cells not read whole, are said in one box.
  std::string notice;
  const auto append = [&notice](const std::string& line) {
    if (!notice.empty()) notice += "\n";
    notice += line;
  };
  const auto add = [&append](std::string_view format, int count) {
    if (count != 0) append(withCount(format, count));
  };
  add(text::kSeriesLeftOut, result.seriesLeftOut);
  add(text::kRecordsLeftOut, result.recordsLeftOut);
  add(text::kValuesLeftOut, result.valuesLeftOut);
  add(text::kRecordsCut, result.recordsCut);
  const auto addUnread = [&](std::string_view format, const UnreadCells& cells) {
    if (cells.count == 0) return;
    // The observation's label goes in last, so that nothing in it is taken for a format.
    append(withValue(withValue(withCount(format, cells.count), cells.series), cells.observation));
  };
  addUnread(text::kTextCells, result.textCells);
  addUnread(text::kOutOfRangeCells, result.outOfRangeCells);
  addUnread(text::kTrailingCells, result.trailingCells);
  appendChanges(result, notice);
  if (!notice.empty())
    showMessage(owner, notice, text::kWarning, MessageIcon::kInformation, MessageButtons::kOk);
}

void exportFile(Workspace& work, WindowHandle owner, const AsciiTransferState& state,
                const std::string& path, int first, int last) {
  // What refuses the file (a folder or another node at the name, a folder that may not be
  // written) is said at once, before the file is offered for overwriting.
  const workfile::SaveTarget target = workfile::checkSaveTarget(path);
  switch (target.refusal) {
    case workfile::SaveRefusal::kNone:
      break;
    case workfile::SaveRefusal::kCannotCreate:
      refuse(owner, workfile::saveRefusalText(target.refusal, path));
      return;
    default:
      refuse(owner, workfile::saveRefusalText(target.refusal, target.named));
      return;
  }
  if (fileExists(target.file) &&
      showMessage(owner, text::kOverwrite, text::kWarning, MessageIcon::kStop,
                  MessageButtons::kOkCancel) != MessageAnswer::kOk)
    return;
  std::string content;
  AsciiExportRefusal refusal;
  if (!buildAsciiExport(work, state.options, state.fixedFieldTable, first, last, content,
                        refusal)) {
    using Kind = AsciiExportRefusal::Kind;
    const std::string_view format = refusal.kind == Kind::kSeparator   ? text::kSeparatorInCell
                                    : refusal.kind == Kind::kDelimiter ? text::kDelimiterInCell
                                    : refusal.kind == Kind::kEmpty     ? text::kEmptyCell
                                                                       : text::kValueTooWide;
    refuse(owner, withValue(format, refusal.what));
    return;
  }
  std::string refused;
  std::string notice;
  // Every failure says what refused or why the write failed, naming the file.
  if (writeTextFileSafely(path, content, &refused, &notice) != TextFileWrite::kWritten)
    refuse(owner, refused);
  else
    showSaveNotice(owner, notice);
}

}  // namespace

AsciiTransferState& asciiTransferState() {
  static AsciiTransferState state;
  return state;
}

int runAsciiTransfer(Workspace& work, WindowHandle owner, int mode, int first, int last) {
  if (work.seriesStore.dataType >= kNoDataType) {
    refuse(owner, text::kInvalidDataType);
    return 0;
  }
  const bool importing = mode == 0;
  bool replace = false;
  if (importing && work.seriesStore.seriesCount > 0) {
    const MessageAnswer answer = showMessage(owner, text::kReplaceSeries, text::kWarning,
                                             MessageIcon::kQuestion, MessageButtons::kYesNoCancel);
    if (answer == MessageAnswer::kCancel) return 0;
    replace = answer == MessageAnswer::kYes;
  }

  AsciiTransferState& state = asciiTransferState();
  AsciiTransferOptions& options = state.options;
  options.optionsValid = 0;
  options.dialogAccepted = 0;
  options.decimalComma = 0;
  options.labelsField = 0;
  options.firstRecordCodes = 0;
  options.panelFields = 0;
  options.onlyLabelsDelimited = 1;
  options.importMode = importing ? 1 : 0;
  options.decimals = work.settings.decimalsSetting;
  AsciiChooserDialogProc chooser(work, state);
  runDialog(owner, kAsciiChooserDialog, chooser);
  if (options.dialogAccepted == 0) return 0;
  if (options.optionsValid == 0) {
    refuse(owner, text::kInvalidOptions);
    return 0;
  }
  work.settings.decimalsSetting = options.decimals;
  const BusyCursor busy;

  // The name of the last transfer serves when none was chosen this time.
  if (!acceptTextFileName(options.fileName)) {
    refuse(owner, text::kBadFileName);
    return 0;
  }
  if (importing && replace) {
    // The series about to be replaced do not bound the rows of the file: only the sample
    // bounds the user set do, as in a work without series.
    SeriesStore emptied = work.seriesStore;
    emptied.seriesCount = 0;
    const SampleBounds& bounds = work.sampleBounds;
    computeSampleBounds(emptied, first, bounds.startYear, bounds.endYear, bounds.startSubPeriod,
                        bounds.endSubPeriod, last,
                        fieldText(bounds.startLabel, sizeof bounds.startLabel),
                        fieldText(bounds.endLabel, sizeof bounds.endLabel));
  }
  if (importing) importFile(work, owner, state, options.fileName, replace, first, last);
  else exportFile(work, owner, state, options.fileName, first, last);
  return 0;
}

}  // namespace tarsil
