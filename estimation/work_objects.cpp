// Named objects of the estimations in the work's stores, and the reserved-name record.
#include "estimation/work_objects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "estimation/messages.h"
#include "estimation/wide_vectors.h"
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {

namespace text = estimation_text;

void showEngineMessage(WindowHandle owner, std::string_view message, int point) {
  showMessage(owner, std::string(message) + ". Pto " + std::to_string(point), text::kCaption,
              MessageIcon::kInformation, MessageButtons::kOk);
}

void showEngineText(WindowHandle owner, std::string_view message) {
  showMessage(owner, message, text::kCaption, MessageIcon::kInformation, MessageButtons::kOk);
}

std::string formatMessage(std::string_view pattern, std::string_view argument) {
  std::string out;
  const std::size_t at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  out.append(pattern.substr(0, at));
  out.append(argument);
  out.append(pattern.substr(at + 2));
  return out;
}

namespace {

bool nameInUse(const Workspace& work, const PaddedName& name) {
  return findSeries(work, name) >= 0 || findScalar(work, name) >= 0 || findMatrix(work, name) >= 0;
}

// How far ahead a pass down a column of the series store asks for its cells.
constexpr int kRowsAhead = 16;

// Asks early for the cell of row t, column j of the store (its value and its presence),
// to be written.
void prefetchCell(const SeriesStore& store, int t, int j) {
  __builtin_prefetch(&store.values[t][j], 1);
  __builtin_prefetch(&store.presence[t][j], 1);
}

// A series code that is empty or all blanks before its terminator (a removed series). Nearly
// every code either begins with a letter or is twelve blanks.
inline bool nameIsBlank(const char* name) {
  if (name[0] != ' ' && name[0] != '\0') return false;
  static_assert(kNameLength == 12);
  std::uint64_t head;
  std::uint32_t tail;
  std::memcpy(&head, name, sizeof head);
  std::memcpy(&tail, name + sizeof head, sizeof tail);
  if (head == 0x2020202020202020u && tail == 0x20202020u) return true;
  for (int c = 0; c < kNameLength && name[c] != '\0'; ++c) {
    if (name[c] != ' ') return false;
  }
  return true;
}

// Writes rows a..b of a column of the store with `cell` (row, its value cell, its presence
// cell), in order, asking early for the cells a few rows ahead up to row `last` of the pass.
// The cells are walked by pointer, one row's stride at a time.
template <typename Cell>
inline void writeRows(SeriesStore& store, int column, int a, int b, int last, Cell cell) {
  if (a > b) return;
  constexpr std::ptrdiff_t kAhead = static_cast<std::ptrdiff_t>(kRowsAhead) * kMaxSeries;
  double* value = &store.values[0][0] + static_cast<std::ptrdiff_t>(a) * kMaxSeries + column;
  int32_t* presence = &store.presence[0][0] + static_cast<std::ptrdiff_t>(a) * kMaxSeries + column;
  int t = a;
  const int asking = std::min(b, last - kRowsAhead);
  for (; t <= asking; ++t, value += kMaxSeries, presence += kMaxSeries) {
    __builtin_prefetch(value + kAhead, 1);
    __builtin_prefetch(presence + kAhead, 1);
    cell(t, *value, *presence);
  }
  for (; t <= b; ++t, value += kMaxSeries, presence += kMaxSeries) cell(t, *value, *presence);
}

// Empties `count` neighbouring cells of one row with a few stores. The zeros are hidden from
// the optimiser, which would otherwise turn these short loops into a library call that costs
// more than the stores.
inline void clearCells(double* values, int32_t* presence, int count) {
#if defined(__SSE2__) && defined(__GNUC__)
  __m128d zeroPair = _mm_setzero_pd();
  __m128i zeroFour = _mm_setzero_si128();
  asm("" : "+x"(zeroPair), "+x"(zeroFour));
  int j = 0;
  for (; j + 2 <= count; j += 2) _mm_storeu_pd(values + j, zeroPair);
  if (j < count) _mm_store_sd(values + j, zeroPair);
  j = 0;
  for (; j + 4 <= count; j += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(presence + j), zeroFour);
  const int32_t zero = _mm_cvtsi128_si32(zeroFour);
  for (; j < count; ++j) presence[j] = zero;
#else
  for (int j = 0; j < count; ++j) {
    values[j] = 0.0;
    presence[j] = 0;
  }
#endif
}

}  // namespace

namespace {

// Where the made long name is among the long names; -1 if absent.
int longIndex(const ReservedNameSet& made, const UpperName& name) {
  const std::vector<std::string>& names = made.longNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name.text) return static_cast<int>(i);
  }
  return -1;
}

bool isMade(const ReservedNameSet& made, const UpperName& name) {
  return name.keyed ? made.contains(name.key) : longIndex(made, name) >= 0;
}

void addMade(ReservedNameSet& made, const UpperName& name) {
  if (name.keyed) {
    made.insert(name.key);
  } else if (longIndex(made, name) < 0) {
    made.longNames().emplace_back(name.text);
  }
}

}  // namespace

bool isReservedObjectMade(const Workspace& work, std::string_view name) {
  return isReservedObjectMade(work, UpperName(name));
}

bool isReservedObjectMade(const Workspace& work, const UpperName& name) {
  return isMade(work.lastRegression.reservedObjectsMade, name);
}

bool isReservedObjectMade(const Workspace& work, const KnownName& name) {
  return isMade(work.lastRegression.reservedObjectsMade, name.upper);
}

void noteReservedObjectMade(Workspace& work, std::string_view name) {
  addMade(work.lastRegression.reservedObjectsMade, UpperName(name));
}

namespace {

void forgetMade(Workspace& work, const UpperName& key) {
  ReservedNameSet& made = work.lastRegression.reservedObjectsMade;
  if (key.keyed) {
    made.erase(key.key);
    return;
  }
  // Only membership counts, so the last long name fills the gap.
  const int i = longIndex(made, key);
  if (i < 0) return;
  std::vector<std::string>& names = made.longNames();
  if (static_cast<std::size_t>(i) + 1 != names.size()) {
    names[static_cast<std::size_t>(i)] = std::move(names.back());
  }
  names.pop_back();
}

// A name made already is the estimations' own, whatever holds it; any other must be free.
bool claimName(Workspace& work, WindowHandle owner, std::string_view name, const UpperName& key,
               const PaddedName& padded) {
  ReservedNameSet& made = work.lastRegression.reservedObjectsMade;
  if (isMade(made, key)) return true;
  if (nameInUse(work, padded)) {
    showEngineText(owner, formatMessage(text::kReservedNameInUse, name));
    return false;
  }
  addMade(made, key);
  return true;
}

}  // namespace

void forgetReservedObject(Workspace& work, std::string_view name) {
  forgetMade(work, UpperName(name));
}

void forgetReservedObject(Workspace& work, const KnownName& name) {
  forgetMade(work, name.upper);
}

bool claimReservedName(Workspace& work, WindowHandle owner, std::string_view name) {
  return claimName(work, owner, name, UpperName(name), PaddedName(name));
}

bool claimReservedName(Workspace& work, WindowHandle owner, const KnownName& name) {
  return claimName(work, owner, name.text, name.upper, name.padded);
}

void padName(std::string_view name, char (&field)[kNameFieldSize]) {
  std::memset(field, ' ', kNameLength);
  const std::size_t length = std::min<std::size_t>(name.size(), kNameLength);
  for (std::size_t i = 0; i < length; ++i) field[i] = upperByte(name[i]);
  field[kNameLength] = '\0';
}

int storeResultScalar(Workspace& work, WindowHandle owner, std::string_view name, double value) {
  return storeResultScalar(work, owner, KnownName(name), value);
}

int storeResultScalar(Workspace& work, WindowHandle owner, const KnownName& name, double value) {
  const PaddedName& padded = name.padded;
  if (findSeries(work, padded) >= 0) return 1;
  if (findMatrix(work, padded) >= 0) return 2;
  int slot = findScalar(work, padded);
  if (slot < 0) {
    if (work.scalarCount >= kMaxScalars) {
      showEngineText(owner, text::kDeleteSomeScalars);
      return work.scalarCount;
    }
  }
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kScalar, name, slot);
  if (slot < 0) {
    slot = work.scalarCount++;
    char field[kNameFieldSize];
    padName(name.text, field);
    std::memset(work.scalarTable.entries[slot].name, 0, sizeof work.scalarTable.entries[slot].name);
    std::memcpy(work.scalarTable.entries[slot].name, field, kNameFieldSize);
  }
  work.scalarTable.entries[slot].value = value;
  return 0;
}

void removeScalarNamed(Workspace& work, std::string_view name) {
  removeScalarNamed(work, KnownName(name));
}

void removeScalarNamed(Workspace& work, const KnownName& name) {
  const int slot = findScalar(work, name.padded);
  if (slot < 0) return;
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kScalar, name, slot);
  for (int i = slot; i + 1 < work.scalarCount; ++i) {
    work.scalarTable.entries[i] = work.scalarTable.entries[i + 1];
  }
  --work.scalarCount;
  work.scalarTable.entries[work.scalarCount] = ScalarEntry{};
}

double* prepareResultMatrix(Workspace& work, WindowHandle owner, std::string_view name, int rows,
                            int cols) {
  const PaddedName padded(name);
  if (findSeries(work, padded) >= 0) {
    showEngineMessage(owner, text::kInvalidMatrixName, 28);
    return nullptr;
  }
  if (findScalar(work, padded) >= 0) {
    showEngineMessage(owner, text::kInvalidMatrixName, 29);
    return nullptr;
  }
  MatrixTable& table = work.matrixTable;
  int slot = findMatrix(work, padded);
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kMatrix, name, slot);
  if (slot < 0) {
    if (table.count >= kMaxMatrices) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "Demasiadas Matrices. Borre algunas.: %d", table.count);
      showEngineMessage(owner, buffer, 31);
      return nullptr;
    }
    slot = table.count++;
  }
  // A block the slot already holds is reused as it is: every reader stays within rows x cols,
  // which the caller fills, so clearing all 40,001 values would be wasted work.
  double* values = work.matrixHandles[slot] != nullptr ? work.matrixHandles[slot].get()
                                                       : allocateMatrixBlock(work, slot);
  if (values == nullptr) {
    if (slot == table.count - 1 && findMatrix(work, name) != slot) --table.count;
    showEngineMessage(owner, text::kNoMemory, 25);
    return nullptr;
  }
  MatrixEntry& entry = table.entries[slot];
  char field[kNameFieldSize];
  padName(name, field);
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, field, kNameFieldSize);
  entry.rows = static_cast<int16_t>(rows);
  entry.cols = static_cast<int16_t>(cols);
  entry.values = values;
  work.matrixBlockStates[slot] = kBlockAllocated;
  return values;
}

void removeMatrixNamed(Workspace& work, std::string_view name) {
  removeMatrixNamed(work, KnownName(name));
}

void removeMatrixNamed(Workspace& work, const KnownName& name) {
  const int slot = findMatrix(work, name.padded);
  if (slot < 0) return;
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kMatrix, name, slot);
  MatrixTable& table = work.matrixTable;
  // The removed matrix's block goes to the slot left free at the end, which keeps it for
  // its next matrix. Each later matrix moves down one slot with its own block, so nothing
  // is allocated and no slot below the count is ever left without a block.
  MatrixHandle removed = std::move(work.matrixHandles[slot]);
  for (int i = slot + 1; i < table.count; ++i) {
    table.entries[i - 1] = table.entries[i];
    work.matrixHandles[i - 1] = std::move(work.matrixHandles[i]);
    work.matrixBlockStates[i - 1] =
        work.matrixHandles[i - 1] != nullptr ? kBlockAllocated : kNoBlock;
    table.entries[i - 1].values = work.matrixHandles[i - 1].get();
  }
  const int last = table.count - 1;
  work.matrixHandles[last] = std::move(removed);
  work.matrixBlockStates[last] = kNoBlock;
  table.entries[last] = MatrixEntry{};
  table.count = static_cast<int16_t>(last);
}

namespace {

// storeResultSeries once its checks have passed: `column` is the series' column, or -1 for a
// new series (room for it checked).
void storeCheckedResultSeries(Workspace& work, WindowHandle owner, std::string_view name,
                              int column, int first, int count, const double* values,
                              const bool* valid);

}  // namespace

int storeResultSeries(Workspace& work, WindowHandle owner, std::string_view name, int first,
                      int count, const double* values, const bool* valid) {
  if (findMatrix(work, name) >= 0) return 4;
  if (findScalar(work, name) >= 0) return 5;
  const int column = findSeries(work, name);
  if (column < 0 && work.seriesStore.seriesCount >= kMaxSeriesByStatements) return 6;
  storeCheckedResultSeries(work, owner, name, column, first, count, values, valid);
  return 0;
}

namespace {

void storeCheckedResultSeries(Workspace& work, WindowHandle owner, std::string_view name,
                              int column, int first, int count, const double* values,
                              const bool* valid) {
  SeriesStore& store = work.seriesStore;
  // `column` is where the caller's lookup of the name found the series: the journal need not
  // look again.
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kSeries, name, column);
  // The rows the column may hold something in before the store: none for a column beyond the
  // last series (empty), else its known rows. The plain road of the statement language writes
  // every row, as a check on the rest.
  const bool plain = work.statementState.plainRoadOnly != 0;
  RowSpan held{0, kMaxObservations - 1};
  if (column < 0) {
    column = store.seriesCount++;
    char field[kNameFieldSize];
    padName(name, field);
    std::memcpy(store.seriesNames[column], field, kNameFieldSize);
    store.firstObservation[column] = static_cast<int16_t>(first);
    store.lastObservation[column] = static_cast<int16_t>(first + count - 1);
    if (!plain) held = {kMaxObservations, -1};
  } else if (!plain) {
    held = heldRowsOf(store, column);
  }
  const int heldFirst = held.last < held.first ? kMaxObservations : held.first;
  const int heldLast = held.last;
  // The rows the store makes present.
  int presentFirst = std::max(first, 0);
  int presentLast = std::min(first + count, kMaxObservations) - 1;
  if (valid != nullptr) {
    // Stores over the whole capacity leave long runs of missing rows at either end: they are
    // passed over eight flags at a time.
    const auto noneOfEight = [valid, first](int t) {
      std::uint64_t flags;
      std::memcpy(&flags, valid + (t - first), sizeof flags);
      return flags == 0;
    };
    while (presentFirst + 7 <= presentLast && noneOfEight(presentFirst)) presentFirst += 8;
    while (presentFirst <= presentLast && !valid[presentFirst - first]) ++presentFirst;
    while (presentLast - 7 >= presentFirst && noneOfEight(presentLast - 7)) presentLast -= 8;
    while (presentLast >= presentFirst && !valid[presentLast - first]) --presentLast;
  }
  // Every other row is missing with value 0: only the rows that may hold something now or
  // are to hold something need writing. One pass down them: the store's rows lie far apart,
  // which the processor does not foresee, so the cells a few rows ahead are asked for early.
  const int from = std::min(heldFirst, presentFirst);
  const int to = std::max(heldLast, presentLast);
  const auto blank = [](int, double& value, int32_t& presence) {
    value = 0.0;
    presence = 0;
  };
  if (presentFirst > presentLast) {
    writeRows(store, column, from, to, to, blank);
  } else {
    // Blank rows before the present ones, the present ones, blank rows after them.
    writeRows(store, column, from, presentFirst - 1, to, blank);
    if (valid == nullptr) {
      writeRows(store, column, presentFirst, presentLast, to,
                [values, first](int t, double& value, int32_t& presence) {
                  value = values[t - first];
                  presence = 1;
                });
    } else {
      writeRows(store, column, presentFirst, presentLast, to,
                [values, valid, first](int t, double& value, int32_t& presence) {
                  const bool present = valid[t - first];
                  value = present ? values[t - first] : 0.0;
                  presence = present ? 1 : 0;
                });
    }
    writeRows(store, column, std::max(from, presentLast + 1), to, to, blank);
  }
  noteHeldRows(store, column, presentFirst, presentLast);
  // The engine's write is now the newest to the series: a result, leaving the sample alone.
  noteEngineOutputSeries(work, name);
  fillSeriesGrid(work, owner);
}

}  // namespace

bool blankSeriesNamed(Workspace& work, std::string_view name) {
  return blankSeriesNamed(work, KnownName(name));
}

bool blankSeriesNamed(Workspace& work, const KnownName& name) {
  const int column = findSeries(work, name.padded);
  if (column < 0) return false;
  noteBeforeChangeAt(work, ResultJournalEntry::Store::kSeries, name, column);
  std::memset(work.seriesStore.seriesNames[column], ' ', kNameLength);
  work.seriesStore.seriesNames[column][kNameLength] = '\0';
  forgetEngineOutputSeries(work, name.text);
  return true;
}

void compactSeriesStore(Workspace& work, WindowHandle owner) {
  SeriesStore& store = work.seriesStore;
  // What happens to each column's cells, in the order of the columns: a removed series'
  // column is cleared (to < 0), a kept series' column moves down to `to` and is cleared.
  struct ColumnStep {
    int from;
    int to;
  };
  ColumnStep steps[kMaxSeries];
  int stepCount = 0;
  int kept = 0;
  for (int j = 0; j < kMaxSeries; ++j) {
    if (nameIsBlank(store.seriesNames[j])) {
      // A removed series leaves nothing behind in its column.
      if (j < store.seriesCount) steps[stepCount++] = {j, -1};
      continue;
    }
    if (j != kept) {
      steps[stepCount++] = {j, kept};
      std::memcpy(store.seriesNames[kept], store.seriesNames[j], kNameFieldSize);
      store.firstObservation[kept] = store.firstObservation[j];
      store.lastObservation[kept] = store.lastObservation[j];
      std::memset(store.seriesNames[j], ' ', kNameLength);
      store.seriesNames[j][kNameLength] = '\0';
    }
    ++kept;
  }
  // When the rows of every column a step reads are known, every other row is empty in all of
  // them and the steps leave it so: the steps cover the known rows only (all rows on the plain
  // road).
  SeriesHeldRows& held = store.heldRows;
  int rowsFirst = kMaxObservations;
  int rowsLast = -1;
  bool allKnown = work.statementState.plainRoadOnly == 0;
  for (int s = 0; s < stepCount && allKnown; ++s) {
    const RowSpan rows = heldRowsOf(store, steps[s].from);
    allKnown = held.known[steps[s].from];
    if (rows.last < rows.first) continue;
    rowsFirst = std::min(rowsFirst, rows.first);
    rowsLast = std::max(rowsLast, rows.last);
  }
  if (!allKnown) {
    rowsFirst = 0;
    rowsLast = kMaxObservations - 1;
  }
  // The known rows move with their columns; a freed column is empty, and not known: whoever
  // adds a series there next writes it from scratch.
  for (int s = 0; s < stepCount; ++s) {
    const ColumnStep step = steps[s];
    if (step.to >= 0) {
      noteSeriesWritten(store, step.to);
      held.known[step.to] = held.known[step.from];
      held.first[step.to] = held.first[step.from];
      held.last[step.to] = held.last[step.from];
    }
    forgetHeldRows(store, step.from);
  }
  // A step touches only its own row's cells. Within a row the removed columns are cleared
  // first, then the kept ones move in order: a removed column left of a moving one may be its
  // target, which the move then fills, and one right of it is neither its source nor its
  // target, so every row ends as the steps in column order leave it. The removed columns lie
  // mostly side by side: runs of them are cleared together.
  struct ColumnRun {
    int first;
    int last;
  };
  ColumnRun runs[kMaxSeries];
  int runCount = 0;
  ColumnStep moves[kMaxSeries];
  int moveCount = 0;
  for (int s = 0; s < stepCount; ++s) {
    const ColumnStep step = steps[s];
    if (step.to >= 0) {
      moves[moveCount++] = step;
    } else if (runCount > 0 && runs[runCount - 1].last + 1 == step.from) {
      runs[runCount - 1].last = step.from;
    } else {
      runs[runCount++] = {step.from, step.from};
    }
  }
  // Each run of removed columns is cleared down its rows, a pointer per array moving one row's
  // stride at a time, the cells a few rows ahead asked for by the run's ends and middle.
  constexpr std::ptrdiff_t kAhead = static_cast<std::ptrdiff_t>(kRowsAhead) * kMaxSeries;
  for (int r = 0; r < runCount && rowsFirst <= rowsLast; ++r) {
    const int count = runs[r].last - runs[r].first + 1;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(rowsFirst) * kMaxSeries + runs[r].first;
    double* values = &store.values[0][0] + start;
    int32_t* presence = &store.presence[0][0] + start;
    int t = rowsFirst;
    for (; t + kRowsAhead <= rowsLast; ++t, values += kMaxSeries, presence += kMaxSeries) {
      __builtin_prefetch(values + kAhead, 1);
      __builtin_prefetch(values + kAhead + count / 2, 1);
      __builtin_prefetch(values + kAhead + count - 1, 1);
      __builtin_prefetch(presence + kAhead, 1);
      __builtin_prefetch(presence + kAhead + count - 1, 1);
      clearCells(values, presence, count);
    }
    for (; t <= rowsLast; ++t, values += kMaxSeries, presence += kMaxSeries) {
      clearCells(values, presence, count);
    }
  }
  if (moveCount > 0) {
    for (int t = rowsFirst; t <= rowsLast; ++t) {
      if (t + kRowsAhead <= rowsLast) {
        for (int s = 0; s < moveCount; ++s) {
          prefetchCell(store, t + kRowsAhead, moves[s].from);
          prefetchCell(store, t + kRowsAhead, moves[s].to);
        }
      }
      double* values = store.values[t];
      int32_t* presence = store.presence[t];
      for (int s = 0; s < moveCount; ++s) {
        const ColumnStep step = moves[s];
        values[step.to] = values[step.from];
        presence[step.to] = presence[step.from];
        values[step.from] = 0.0;
        presence[step.from] = 0;
      }
    }
  }
  store.seriesCount = static_cast<uint16_t>(kept);
  fillSeriesGrid(work, owner);
}

int copyColumnMatrixToSeries(Workspace& work, WindowHandle owner, std::string_view matrixName,
                             std::string_view seriesName) {
  if (findMatrix(work, seriesName) >= 0) {
    showEngineMessage(owner, text::kInvalidSeriesName, 4);
    return 0;
  }
  if (findScalar(work, seriesName) >= 0) {
    showEngineMessage(owner, text::kInvalidSeriesName, 5);
    return 0;
  }
  const int column = findSeries(work, seriesName);
  if (column < 0 && work.seriesStore.seriesCount >= kMaxSeriesByStatements) {
    showEngineMessage(owner, text::kNoMemory, 6);
    return 0;
  }
  const int slot = findMatrix(work, matrixName);
  if (slot < 0) {
    showEngineMessage(owner, text::kInvalidMatrixNameCopy, 30);
    return 0;
  }
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  if (entry.cols != 1) {
    showEngineMessage(owner, text::kInvalidMatrixDimensions, 30);
    return 0;
  }
  if (entry.values == nullptr) {
    showEngineMessage(owner, text::kNoMemory, 1);
    return 0;
  }
  const int first = work.settings.estimationSampleFirst;
  const int count = std::max(0, std::min<int>(entry.rows,
                                              work.settings.estimationSampleLast - first + 1));
  // The series name passed the store's own checks above; nothing has changed since.
  storeCheckedResultSeries(work, owner, seriesName, column, first, count, entry.values, nullptr);
  return 1;
}

namespace {

// A value is infinite or not a number when its exponent bits are all ones; adding one to
// that exponent then carries into the top bit. In pieces checked without a branch per value,
// so that the check runs several values at a time.
constexpr int kFinitePiece = 256;

inline bool piecesAreFinite(const double* values, int count) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
  constexpr std::uint64_t kExponentOne = 0x0010000000000000u;
  for (int start = 0; start < count; start += kFinitePiece) {
    const int end = std::min(count, start + kFinitePiece);
    std::uint64_t carries = 0;
    for (int i = start; i < end; ++i) {
      std::uint64_t bits;
      std::memcpy(&bits, values + i, sizeof bits);
      carries |= (bits & kExponent) + kExponentOne;
    }
    if ((carries >> 63) != 0) return false;
  }
  return true;
}

#if TARSIL_WIDE_VECTORS
// The same, four values to a register on processors that have AVX2.
__attribute__((target("avx2"))) bool piecesAreFiniteWide(const double* values, int count) {
  return piecesAreFinite(values, count);
}
#endif

bool allFinite(const double* values, int count) {
#if TARSIL_WIDE_VECTORS
  if (haveWideVectors()) return piecesAreFiniteWide(values, count);
#endif
  return piecesAreFinite(values, count);
}

}  // namespace

bool matrixIsFinite(const Workspace& work, std::string_view name) {
  const int slot = findMatrix(work, name);
  if (slot < 0 || work.matrixTable.entries[slot].values == nullptr) return true;
  const MatrixEntry& entry = work.matrixTable.entries[slot];
  return allFinite(entry.values, entry.rows * entry.cols);
}

}  // namespace tarsil
