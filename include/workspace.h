// The work: every store the program keeps, at full capacity, in one aggregate.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fixed_text.h"
#include "name_keys.h"
#include "platform/window_handle.h"
#include "statement_state.h"

namespace tarsil {

// Capacities of the work.
inline constexpr int kMaxObservations = 4000;
inline constexpr int kMaxSeries = 100;
inline constexpr int kMaxSeriesByStatements = 99;
inline constexpr int kMatrixSlots = 30;
inline constexpr int kMaxMatrices = 29;
inline constexpr int kMatrixBlockSize = 40001;
inline constexpr int kScalarSlots = 60;
inline constexpr int kMaxScalars = 59;
inline constexpr int kEquationSlots = 20;
inline constexpr int kMaxEquations = 19;
inline constexpr int kPanelIndividuals = 50;
inline constexpr int kPanelGroupPeriods = 25;
inline constexpr int kNameFieldSize = 13;  // 12 characters and the terminator
inline constexpr int kNameLength = 12;
inline constexpr int kPeriodLabelSize = 30;
// Free-text fields (labels, the work name) count characters of the work files' single-byte
// set and hold them in UTF-8 (fixed_text.h), with room for their longest form and the terminator.
inline constexpr int kLabelLength = 12;
inline constexpr int kLabelFieldSize = kLabelLength * kMaxCharBytes + 1;
inline constexpr int kObservationLabelSize = kLabelFieldSize;
inline constexpr int kWorkNameLength = 9;
inline constexpr int kWorkNameSize = kWorkNameLength * kMaxCharBytes + 1;
inline constexpr int kRangeTextSize = 30;
// A named equation's code (12 characters, blank-filled) and text (99) count characters of the
// work files' single-byte set, as the labels do.
inline constexpr int kEquationCodeSize = kNameLength * kMaxCharBytes + 1;
inline constexpr int kEquationTextLength = 99;
inline constexpr int kEquationTextSize = kEquationTextLength * kMaxCharBytes + 1;
inline constexpr int kMaxRegressors = 17;

using NameField = char[kNameFieldSize];

enum DataType : int16_t {
  kUndated = 0,
  kAnnual = 1,
  kQuarterly = 2,
  kMonthly = 3,
  kPanel = 4,
  kNoDataType = 6,
};

enum StatementKind : int {
  kStatementAes = 1,
  kStatementAed = 2,
  kStatementSer = 3,
  kStatementCal = 4,
  kStatementEsc = 5,
  kStatementMat = 6,
  kStatementMc = 8,
  kStatementCr = 9,
  kStatementMgn = 10,
  kStatementMgd = 11,
  kStatementCwh = 12,
  kStatementMcp = 13,
  kStatementObs = 24,
  kStatementFictic = 25,
  kStatementCwa = 101,
  kStatementChn = 102,
  kStatementCgq = 103,
  kStatementCra = 104,
  kStatementCdu = 105,
  kStatementVsr = 106,
};

enum CovarianceKind : int {
  kCovarianceOrdinary = 1,
  kCovarianceWhite = 2,
  kCovarianceAutocorrelation = 3,
};

// One numbering of printouts for the whole program.
using PrintKind = int;

enum MatrixBlockState : int {
  kNoBlock = 0,
  kBlockAllocated = 1,
  kBlockInUse = 2,
};

// For each column of the series store, rows outside which it surely holds nothing (every row
// missing with value 0), so that storing into it again, removing it, moving it or noting it for
// undo touches only those rows, not all 4000. A column not known may hold something at any row.
// Every writer into the store keeps this true: a store that knows the rows it leaves filled
// records them, a writer of single rows widens them, and any other writer forgets the column
// (or every column). Each of these notes also counts as a write to the column (or the store)
// in its write counts. A column beyond the last series is empty; its rows are not known.
struct SeriesHeldRows {
  std::array<bool, kMaxSeries> known{};
  std::array<int16_t, kMaxSeries> first{};
  std::array<int16_t, kMaxSeries> last{};
};

// How often each column of the series store has been written, so that a reader that kept
// what it read can tell at once that nothing has touched it since: every write to a column's
// values or presence counts in `column` (the held-rows notes below count it, and writers that
// note no rows count it themselves), and a writer that rewrites rows or columns wholesale (a
// work opened, a new work, rows removed or sorted, an import) counts in `epoch` instead.
struct SeriesWriteCounts {
  std::array<uint64_t, kMaxSeries> column{};
  uint64_t epoch = 0;
};

// Series: per observation a row of 100 values and presence flags; column j is series j.
struct SeriesStore {
  char workName[kWorkNameSize];
  uint16_t seriesCount;
  int16_t dataType;
  char rangeText[kRangeTextSize];
  char (*periodLabels)[kPeriodLabelSize];
  char seriesNames[kMaxSeries][kNameFieldSize];
  double (*values)[kMaxSeries];
  int32_t (*presence)[kMaxSeries];
  char (*observationLabels)[kObservationLabelSize];
  int32_t observationCount;
  int16_t firstObservation[kMaxSeries];
  int16_t lastObservation[kMaxSeries];
  SeriesHeldRows heldRows;
  SeriesWriteCounts writeCounts;
};

// A write to the column's values or presence: whatever it read there before is no longer
// known to be there.
inline void noteSeriesWritten(SeriesStore& store, int column) {
  if (column < 0 || column >= kMaxSeries) return;
  ++store.writeCounts.column[static_cast<std::size_t>(column)];
}

// A write to rows or columns of the whole store: nothing read from it is known to be there.
inline void noteSeriesStoreRewritten(SeriesStore& store) { ++store.writeCounts.epoch; }

// The rows a series' column may hold something in: its known rows, else all of them. A column
// beyond the last series is taken as a whole: whoever adds a series there writes it as it likes.
struct RowSpan {
  int first;
  int last;  // no row when last < first
};
inline RowSpan heldRowsOf(const SeriesStore& store, int column) {
  const auto j = static_cast<std::size_t>(column);
  if (column < 0 || column >= kMaxSeries || column >= store.seriesCount ||
      !store.heldRows.known[j]) {
    return {0, kMaxObservations - 1};
  }
  return {store.heldRows.first[j], store.heldRows.last[j]};
}

// The column holds nothing outside first..last (empty when last < first).
inline void noteHeldRows(SeriesStore& store, int column, int first, int last) {
  if (column < 0 || column >= kMaxSeries) return;
  noteSeriesWritten(store, column);
  const auto j = static_cast<std::size_t>(column);
  first = first < 0 ? 0 : first;
  last = last >= kMaxObservations ? kMaxObservations - 1 : last;
  if (last < first) {
    first = 0;
    last = -1;
  }
  store.heldRows.known[j] = true;
  store.heldRows.first[j] = static_cast<int16_t>(first);
  store.heldRows.last[j] = static_cast<int16_t>(last);
}

// A writer of one row keeps a known column's rows true by taking that row in.
inline void widenHeldRows(SeriesStore& store, int column, int row) {
  if (column < 0 || column >= kMaxSeries) return;
  noteSeriesWritten(store, column);
  const auto j = static_cast<std::size_t>(column);
  if (!store.heldRows.known[j]) return;
  if (row < 0 || row >= kMaxObservations) {
    store.heldRows.known[j] = false;
    return;
  }
  if (store.heldRows.last[j] < store.heldRows.first[j]) {
    store.heldRows.first[j] = static_cast<int16_t>(row);
    store.heldRows.last[j] = static_cast<int16_t>(row);
    return;
  }
  if (row < store.heldRows.first[j]) store.heldRows.first[j] = static_cast<int16_t>(row);
  if (row > store.heldRows.last[j]) store.heldRows.last[j] = static_cast<int16_t>(row);
}

// The column's rows are no longer known: it may hold something at any row.
inline void forgetHeldRows(SeriesStore& store, int column) {
  noteSeriesWritten(store, column);
  if (column >= 0 && column < kMaxSeries) store.heldRows.known[static_cast<std::size_t>(column)] = false;
}

// Every column's rows forgotten: for writers that move rows or columns wholesale.
inline void forgetAllHeldRows(SeriesStore& store) {
  noteSeriesStoreRewritten(store);
  store.heldRows.known.fill(false);
}

struct MatrixEntry {
  double* values;  // row-major: element (i, j) at i * cols + j; the slot's block
  char name[14];
  int16_t rows;
  int16_t cols;
};

struct MatrixTable {
  int16_t count;
  MatrixEntry entries[kMatrixSlots];
};

// The owner of each matrix slot's value block of 40,001 doubles.
using MatrixHandle = std::unique_ptr<double[]>;

struct WorkingMatrix {
  double* values;    // 40,001 doubles; the editor's 40 x 40 layout
  char name[16];
  int32_t* present;  // 40,001 flags
  int16_t rows;
  int16_t cols;
};

struct ScalarEntry {
  char name[16];
  double value;
};

struct ScalarTable {
  ScalarEntry entries[kScalarSlots];
};

struct EquationList {
  int16_t count;
  char* texts[kEquationSlots];  // kEquationTextSize bytes each
  char codes[kEquationSlots][kEquationCodeSize];
};

struct PanelPeriodEntry {
  int32_t individualCount;
  char period[12];
};

struct PanelIndividualGroup {
  int32_t individual;
  int32_t periodCount;
  char periods[kPanelGroupPeriods][10];
};

// The three panel organisations share one area, as they do in the work file: the
// constant mode's period kind overlays the first record of either list.
struct PanelStructure {
  int32_t variableMode;
  int32_t firstConcept;
  char individualLabels[kPanelIndividuals][kLabelFieldSize];
  int32_t count;
  union {
    int32_t periodKind;
    PanelPeriodEntry periodEntries[kMaxObservations];
    PanelIndividualGroup individualGroups[kPanelIndividuals];
  };
};

// Bounds typed in the sample dialog or by MUEST.
struct SampleBounds {
  int32_t startYear;
  int32_t endYear;
  int32_t startSubPeriod;
  int32_t endSubPeriod;
  char startLabel[56];
  char endLabel[56];
};

struct GoldfeldQuandtBounds {
  int32_t denominatorFirst;
  int32_t denominatorLast;
  int32_t numeratorFirst;
  int32_t numeratorLast;
};

// The names of reserved objects made (upper-cased, trailing blanks dropped), each once: the
// names of up to 15 characters as keys in an open-addressed table, longer ones as text. It is
// asked about for every object of every estimation; the order means nothing. Only
// noteReservedObjectMade and forgetReservedObject (estimation/work_objects.h) change it.
class ReservedNameSet {
 public:
  std::size_t size() const { return keyCount_ + longNames_.size(); }
  bool empty() const { return size() == 0; }

  bool contains(const NameKey& key) const {
    if (slots_.empty()) return false;
    for (std::size_t i = home(key);; i = (i + 1) & mask()) {
      if (slots_[i] == key) return true;
      if (isFree(slots_[i])) return false;
    }
  }
  void insert(const NameKey& key) {
    if (contains(key)) return;
    if (2 * (keyCount_ + 1) > slots_.size()) grow();
    std::size_t i = home(key);
    while (!isFree(slots_[i])) i = (i + 1) & mask();
    slots_[i] = key;
    ++keyCount_;
  }
  void erase(const NameKey& key) {
    if (slots_.empty()) return;
    std::size_t i = home(key);
    while (!(slots_[i] == key)) {
      if (isFree(slots_[i])) return;
      i = (i + 1) & mask();
    }
    // Later keys of the same run move back into the gap when their home allows it, so that
    // every key stays reachable from its home without a marker for removed ones.
    for (std::size_t j = (i + 1) & mask(); !isFree(slots_[j]); j = (j + 1) & mask()) {
      const std::size_t h = home(slots_[j]);
      const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
      if (movable) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = kFree;
    --keyCount_;
  }
  std::vector<std::string>& longNames() { return longNames_; }
  const std::vector<std::string>& longNames() const { return longNames_; }
  // Calls f with the text of every name held, in no particular order.
  template <class F>
  void forEachName(F&& f) const {
    for (const NameKey& key : slots_) {
      if (isFree(key)) continue;
      char bytes[sizeof key];
      std::memcpy(bytes, &key, sizeof key);
      f(std::string_view(bytes, static_cast<unsigned char>(bytes[sizeof key - 1])));
    }
    for (const std::string& name : longNames_) f(std::string_view(name));
  }

 private:
  // No name has 255 characters in a key.
  static constexpr NameKey kFree{0, 0xffull << 56};
  static bool isFree(const NameKey& key) { return key == kFree; }
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(const NameKey& key) const {
    const uint64_t h = (key.low ^ (key.high * 0x9e3779b97f4a7c15ull)) * 0xc2b2ae3d27d4eb4full;
    return static_cast<std::size_t>(h >> 40) & mask();
  }
  void grow() {
    std::vector<NameKey> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), kFree);
    keyCount_ = 0;
    for (const NameKey& key : old) {
      if (!isFree(key)) insert(key);
    }
  }
  std::vector<NameKey> slots_;
  std::size_t keyCount_ = 0;
  std::vector<std::string> longNames_;
};

// What the last ordinary or weighted estimation leaves for tests, forecasts and reports: its
// values of fixed size, apart from the list of made objects so that a statement's copy of the
// record (for putting it back after a failure) is one block copy.
struct LastRegressionFields {
  int32_t lastMethodCode = 8;
  char lastDependentName[16] = {};
  char lastRegressorNames[kMaxSeries][kNameFieldSize] = {};
  int32_t lastRegressorCount = 0;
  int32_t lastSampleFirst = 0;
  int32_t lastSampleLast = 0;
  int32_t regressionExists = 0;
  char lastWeightedDependentName[16] = {};
  char lastWeightedRegressorNames[kMaxSeries][27] = {};
  int32_t lastWeightedRegressorCount = 0;
  int32_t covarianceKind = kCovarianceOrdinary;
  int32_t covarianceLags = 0;
  int32_t weightedRegression = 0;
  // The observations the last MC or MCP counted: after MCP its rows of weight not 0.
  int32_t lastCountedObservations = 0;
  // After MCP: 1 when every weight it read was above 0, so that its residuals are |w|·e and
  // every row counts, as after MC.
  int32_t lastWeightsPositive = 0;
  int32_t crossProductsOption = 0;
  int32_t showAuxiliaryOption = 0;
  char auxiliaryVariableText[128] = {};
  int32_t regressorCountByMethod[20] = {};
  // By method code: 1 when that method's last estimation left no residual beside its
  // predecessor (in a panel, its individual's previous row that counts), so that its
  // Durbin-Watson statistic and first-order autocorrelation are undefined, whatever the
  // empty sum stored for them.
  int32_t unpairedResidualsByMethod[20] = {};
  int32_t laggedRegressorIndex = -1;
  GoldfeldQuandtBounds goldfeldQuandtBounds = {};
  int32_t savedSampleFirst = 0;
  int32_t savedSampleLast = 0;
  char lastEquationText[101] = {};
  char lastStatementLine[112] = {};
  // The weight expression of the last regression when it was MCP, as the statement wrote it;
  // empty after MC. The forecast weights the individual prediction's variance with it.
  char lastWeightExpression[128] = {};
};
// A member with a copy of its own would make the block copy wrong without a word.
static_assert(std::is_trivially_copyable_v<LastRegressionFields>);

// Rows first..last of one series as an estimation read them. Where their values are kept:
// column `source` (0 and up) of the regressor matrix the estimation gathered, or the dependent
// or the weights it gathered, every row present; a term of one observation (first == last)
// read one value into every row of its column. Or, for data the estimation did not gather
// itself (kOwnCopy), `values` and `presence` copied from the store.
struct SeriesRowsRead {
  static constexpr int32_t kOwnCopy = -1;
  static constexpr int32_t kFromDependent = -2;
  static constexpr int32_t kFromWeights = -3;
  std::string name;  // as the store holds it, without trailing blanks
  int32_t first = 0;
  int32_t last = -1;
  int32_t source = kOwnCopy;
  std::vector<double> values;
  std::vector<int32_t> presence;
  // The store column the series stood in when it was read, and that column's write count then.
  int32_t column = -1;
  uint64_t writes = 0;
};

// The data an estimation read: which rows of which series (`series`, `seriesUsed` entries in
// use, the others keeping their memory), and the values it gathered from them for its fit,
// before any weighting: `rows` rows of the regressors (`columns` a row) and of the dependent
// and the weights. The regressors lie in a block of a matrix slot's size: the very block the
// estimation gathered them in, taken from its matrix, or a copy.
struct RegressionDataRead {
  std::vector<SeriesRowsRead> series;
  std::size_t seriesUsed = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  MatrixHandle regressors;
  std::vector<double> dependent;
  std::vector<double> weights;
  // The store's wholesale write count when the data was read.
  uint64_t storeEpoch = 0;
};

struct LastRegression : LastRegressionFields {
  // Reserved temporaries the engine and the tests made and have not removed yet: clean-up
  // removes only these, and a user's object under such a name is never taken over.
  ReservedNameSet reservedObjectsMade;
  // The data the last regression read (its dependent, its regressors' series at the rows each
  // term read, its weights), as they stood when it ran: the tests that read those series again
  // compare them with these first.
  RegressionDataRead dataRead;
};

// What the estimation statement or test under way has changed so far: each result object's
// state before its first change, and the record of the last regression as the statement found
// it. A statement that fails puts them back, so that the work holds the last regression that
// succeeded, whole, and nothing of the failed one.
struct ResultJournalEntry {
  enum class Store { kScalar, kMatrix, kSeries };
  Store store = Store::kScalar;
  std::string name;  // upper-cased, without blanks
  // The name's key when it has at most 15 characters (keyed), compared instead of the text.
  NameKey key;
  bool keyed = false;
  bool existed = false;
  bool made = false;  // recorded as made by an estimation or test
  bool engineOutput = false;  // a series whose newest write was the engine's
  double value = 0.0;
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<double> values;  // a matrix's elements or a series' column
  std::vector<int32_t> presence;
  // When values and presence hold a whole column, the rows they may hold something other than
  // 0 in: an entry used again for another column clears only those.
  int32_t heldFirst = 0;
  int32_t heldLast = kMaxObservations - 1;
};

// Where the note of a keyed name stands among the journal's entries: a slot of the journal's
// open-addressed table, in use for the statement under way when its generation is the
// journal's.
struct ResultJournalSlot {
  uint32_t generation = 0;
  uint32_t entry = 0;
};

struct ResultJournal {
  int depth = 0;  // statements under way, a test's own estimations inside it
  bool recording = false;
  std::size_t used = 0;  // entries in use; the others keep their memory for the next statement
  std::vector<ResultJournalEntry> entries;
  LastRegressionFields record;
  // The keyed entries in use by name and store, so that a note asks whether its object was
  // noted already without reading every note before it. A statement starts a new generation,
  // which empties the table without writing it.
  std::vector<ResultJournalSlot> noteSlots;
  uint32_t generation = 0;
  std::size_t keyedUsed = 0;
};

// Work settings that live for the whole run.
struct WorkSettings {
  int32_t observationLabelsFlag = 0;
  int32_t sampleFirst = 0;
  int32_t sampleLast = 0;
  int32_t estimationSampleFirst = 0;
  int32_t estimationSampleLast = 0;
  int32_t decimalsSetting = 2;
  int32_t regressionDisplayFlag = 1;
  int32_t editorMode = 0;
  int32_t listDialogCommand = 2065;
  std::string lastWorkFileName;
};

// Range texts that the data-type dialogs remember between openings.
struct RangeMemory {
  char rangeStartYear[8];
  char rangeEndYear[8];
  char rangeStartQuarter[4];
  char rangeEndQuarter[4];
  char rangeStartMonth[4];
  char rangeEndMonth[4];
};

// The series/matrix editor's grid state that a new work resets: the current cell and the text
// each of the 104 cell indices shows (lines x columns characters, sized by the cell itself).
inline constexpr int kCellIndices = 104;
struct EditorCells {
  int32_t currentCell = 17;
  int32_t firstEditableCell = 17;
  std::array<std::string, kCellIndices> text;
};

// Counts the replacements of what the windows show: the whole work (a new work built, a work
// file read) and its series alone (an import). The command table compares them around each
// command and tells the windows that show the work (shell/work_events.h).
struct WorkGenerations {
  uint32_t work = 0;
  uint32_t series = 0;
  bool operator==(const WorkGenerations&) const = default;
};

// Edits a window holds outside the stores: the matrix editor's elements typed and never
// stored. Every question asked before the work is replaced or the program ends counts them.
// Empty functions while no such window exists.
struct HeldEdits {
  std::function<bool()> unsaved;  // there are such edits
  std::function<bool()> keep;     // stores them; false when refused (said, and left in view)
};

// Backing blocks of the per-observation arrays; allocated once, never moved.
struct WorkBlocks {
  std::unique_ptr<double[][kMaxSeries]> values;
  std::unique_ptr<int32_t[][kMaxSeries]> presence;
  std::unique_ptr<char[][kPeriodLabelSize]> periodLabels;
  std::unique_ptr<char[][kObservationLabelSize]> observationLabels;
  std::unique_ptr<char[][kEquationTextSize]> equationTexts;
  std::unique_ptr<double[]> workingValues;
  std::unique_ptr<int32_t[]> workingPresent;
};

struct Workspace {
  SeriesStore seriesStore{};
  MatrixTable matrixTable{};
  MatrixHandle matrixHandles[kMatrixSlots];
  int32_t matrixBlockStates[kMatrixSlots] = {};
  WorkingMatrix workingMatrix{};
  ScalarTable scalarTable{};
  int32_t scalarCount = 0;
  EquationList equationList{};
  PanelStructure panelStructure{};
  PanelStructure panelScratch{};
  int32_t panelKindOpened = 0;
  int32_t panelKindLast = 0;
  SampleBounds sampleBounds{};
  WorkSettings settings;
  RangeMemory rangeMemory{};
  LastRegression lastRegression;
  ResultJournal resultJournal;
  WorkBlocks blocks;
  WindowHandle mainWindow = kNoWindow;
  StatementState statementState;  // the statement language's run state
  EditorCells editorCells;
  WorkGenerations generations;
  HeldEdits heldEdits;
  // The series whose newest write is the engine's (its residuals, weights, t ratios, a
  // forecast's outputs), whatever their names, by their names without blanks, upper-cased. They
  // leave the default sample to the user's data; a user's write that stores into one makes it
  // the user's series again, and an opened work's are those under the names the engine keeps
  // in a work after its statement (noteOpenedSeriesOwners).
  std::vector<std::string> engineOutputSeries;

  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
};

// The engine's record of the series whose newest write is its own. A name is kept without
// the blanks around it (and without what follows a NUL), upper-cased.
inline std::string_view engineSeriesName(std::string_view name) {
  const auto end = name.find('\0');
  if (end != std::string_view::npos) name = name.substr(0, end);
  const auto first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}
inline std::string engineSeriesKey(std::string_view name) {
  std::string key(engineSeriesName(name));
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}
// Where the list holds `name`, compared without a copy: writers call this at every store.
inline std::vector<std::string>::const_iterator findEngineOutputSeries(const Workspace& work,
                                                                       std::string_view name) {
  const std::string_view bare = engineSeriesName(name);
  return std::find_if(work.engineOutputSeries.begin(), work.engineOutputSeries.end(),
                      [bare](const std::string& key) {
                        if (key.size() != bare.size()) return false;
                        for (std::size_t i = 0; i < bare.size(); ++i) {
                          char c = bare[i];
                          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                          if (c != key[i]) return false;
                        }
                        return true;
                      });
}
inline bool isEngineOutputSeries(const Workspace& work, std::string_view name) {
  if (work.engineOutputSeries.empty()) return false;
  return findEngineOutputSeries(work, name) != work.engineOutputSeries.end();
}
// The engine has just written the series `name`: it is a result until someone else writes it.
inline void noteEngineOutputSeries(Workspace& work, std::string_view name) {
  if (engineSeriesName(name).empty() || isEngineOutputSeries(work, name)) return;
  work.engineOutputSeries.push_back(engineSeriesKey(name));
}
// The user has written the series `name` (or it is gone): it is no result of the engine.
inline void forgetEngineOutputSeries(Workspace& work, std::string_view name) {
  if (work.engineOutputSeries.empty()) return;
  const auto at = findEngineOutputSeries(work, name);
  if (at != work.engineOutputSeries.end()) work.engineOutputSeries.erase(at);
}
inline void setEngineOutputSeries(Workspace& work, std::string_view name, bool engine) {
  if (engine) {
    noteEngineOutputSeries(work, name);
  } else {
    forgetEngineOutputSeries(work, name);
  }
}

inline bool holdsUnsavedEdits(const Workspace& work) {
  return work.heldEdits.unsaved && work.heldEdits.unsaved();
}
// Keeps the held edits in the work; true when there were none or they were stored.
inline bool keepHeldEdits(Workspace& work) {
  return !holdsUnsavedEdits(work) || !work.heldEdits.keep || work.heldEdits.keep();
}

// Test seam: answers false for the (step, index) whose allocation is to fail.
using AllocationProbe = bool (*)(int step, int index);

// Allocates every block at full capacity, zero-filled, in the creation order; on a
// failure shows the memory message with that step's two numbers and returns false.
bool createWorkStores(Workspace& work, WindowHandle owner, AllocationProbe probe = nullptr);

// Puts the work in its no-work state; always 1.
int initWorkSession(Workspace& work);

// "No hay suficiente memoria. Ptos: %d %d" under "Proceso cancelado"; returns 0.
int reportOutOfMemory(int place, int index, WindowHandle owner);

// Gives matrix slot k a zero-filled block of 40,001 doubles (reusing the one it has).
double* allocateMatrixBlock(Workspace& work, int slot);
// The same for a caller that writes the block's first `writtenCells` values right after:
// only the cells past them are cleared, so the block ends as allocateMatrixBlock's would.
double* allocateMatrixBlockFor(Workspace& work, int slot, std::size_t writtenCells);
// Frees matrix slot k's block.
void releaseMatrixBlock(Workspace& work, int slot);

// Resets a panel structure to its empty constant form.
void resetPanelStructure(PanelStructure& panel);

}  // namespace tarsil
