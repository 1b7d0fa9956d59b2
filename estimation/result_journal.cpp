// ResultTransaction: an estimation statement or test changes the work's results all or
// nothing. Each object's state before its first change is noted; a statement that fails puts
// the noted states back, so that later tests, tables, graphs and forecasts never mix a failed
// statement's pieces with the last regression.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {
namespace {

using Store = ResultJournalEntry::Store;

// The record of the last regression copied or put back without its list of made objects,
// which follows the objects themselves. The remembered statement texts go back too: the
// dialogs' outputs are titled with them, so they keep naming the regression that ran.
void saveRecord(LastRegressionFields& into, const LastRegression& from) { into = from; }

void restoreRecord(LastRegression& last, const LastRegressionFields& saved) {
  static_cast<LastRegressionFields&>(last) = saved;
}

void removeObject(Workspace& work, const ResultJournalEntry& entry, bool& blanked) {
  switch (entry.store) {
    case Store::kScalar: removeScalarNamed(work, entry.name); break;
    case Store::kMatrix: removeMatrixNamed(work, entry.name); break;
    case Store::kSeries:
      if (blankSeriesNamed(work, entry.name)) blanked = true;
      break;
  }
}

// Puts an object back as it was noted. The objects the statement made are gone by now, so
// a store has room for every object it held when the statement began.
void restoreObject(Workspace& work, const ResultJournalEntry& entry) {
  const WindowHandle owner = work.mainWindow;
  switch (entry.store) {
    case Store::kScalar:
      storeResultScalar(work, owner, entry.name, entry.value);
      break;
    case Store::kMatrix: {
      double* block = prepareResultMatrix(work, owner, entry.name, entry.rows, entry.cols);
      if (block != nullptr) std::copy(entry.values.begin(), entry.values.end(), block);
      break;
    }
    case Store::kSeries: {
      const std::unique_ptr<bool[]> valid(new bool[kMaxObservations]);
      for (int t = 0; t < kMaxObservations; ++t) valid[t] = entry.presence[t] != 0;
      storeResultSeries(work, owner, entry.name, 0, kMaxObservations, entry.values.data(),
                        valid.get());
      break;
    }
  }
}

void rollBack(Workspace& work) {
  ResultJournal& journal = work.resultJournal;
  journal.recording = false;
  bool blanked = false;
  for (std::size_t i = journal.used; i-- > 0;) {
    const ResultJournalEntry& entry = journal.entries[i];
    if (entry.existed) continue;
    removeObject(work, entry, blanked);
    forgetReservedObject(work, entry.name);
  }
  if (blanked) compactSeriesStore(work, work.mainWindow);
  for (std::size_t i = 0; i < journal.used; ++i) {
    const ResultJournalEntry& entry = journal.entries[i];
    if (!entry.existed) continue;
    restoreObject(work, entry);
    // Whose the series is goes back too: a user's series the statement wrote is the user's.
    if (entry.store == Store::kSeries) setEngineOutputSeries(work, entry.name, entry.engineOutput);
    if (entry.made) {
      noteReservedObjectMade(work, entry.name);
    } else {
      forgetReservedObject(work, entry.name);
    }
  }
  restoreRecord(work.lastRegression, journal.record);
}

// A slot the caller did not look up.
constexpr int kSlotUnknown = -2;

// Where the note of the keyed name in the store is first looked for in the journal's table.
std::size_t noteHome(const NameKey& key, Store store, std::size_t mask) {
  const uint64_t mixed =
      key.low ^ (key.high * 0x9e3779b97f4a7c15ull) ^ static_cast<uint64_t>(store);
  const uint64_t h = mixed * 0xc2b2ae3d27d4eb4full;
  return static_cast<std::size_t>(h >> 40) & mask;
}

// Whether the journal holds an entry in use for the keyed name in the store.
bool keyedNoteExists(const ResultJournal& journal, const NameKey& key, Store store) {
  if (journal.noteSlots.empty()) return false;
  const std::size_t mask = journal.noteSlots.size() - 1;
  for (std::size_t i = noteHome(key, store, mask);; i = (i + 1) & mask) {
    const ResultJournalSlot& slot = journal.noteSlots[i];
    if (slot.generation != journal.generation) return false;
    const ResultJournalEntry& entry = journal.entries[slot.entry];
    if (entry.key == key && entry.store == store) return true;
  }
}

void placeKeyedNote(ResultJournal& journal, std::size_t index) {
  const ResultJournalEntry& entry = journal.entries[index];
  const std::size_t mask = journal.noteSlots.size() - 1;
  std::size_t i = noteHome(entry.key, entry.store, mask);
  while (journal.noteSlots[i].generation == journal.generation) i = (i + 1) & mask;
  journal.noteSlots[i] = {journal.generation, static_cast<uint32_t>(index)};
}

// Enters the keyed entry `index` (the last in use) in the table, which stays at most half full.
void addKeyedNote(ResultJournal& journal, std::size_t index) {
  ++journal.keyedUsed;
  if (2 * journal.keyedUsed <= journal.noteSlots.size()) {
    placeKeyedNote(journal, index);
    return;
  }
  journal.noteSlots.assign(journal.noteSlots.empty() ? 256 : 2 * journal.noteSlots.size(), {});
  journal.generation = 1;
  for (std::size_t i = 0; i <= index; ++i) {
    if (journal.entries[i].keyed) placeKeyedNote(journal, i);
  }
}

// Empties the table for a new statement.
void startNotes(ResultJournal& journal) {
  journal.keyedUsed = 0;
  if (++journal.generation == 0) {
    std::fill(journal.noteSlots.begin(), journal.noteSlots.end(), ResultJournalSlot{});
    journal.generation = 1;
  }
}

// Notes the object before its first change. `slot` is where a lookup of the upper-cased name
// `upper` found it, or kSlotUnknown.
void noteObject(Workspace& work, Store store, const UpperName& upper, int slot) {
  ResultJournal& journal = work.resultJournal;
  // A statement notes every object it touches: the names the stores hold are found among the
  // notes by their keys, the others by a scan of the notes.
  const std::string_view key = upper.text;
  if (upper.keyed) {
    if (keyedNoteExists(journal, upper.key, store)) return;
  } else {
    for (std::size_t i = 0; i < journal.used; ++i) {
      const ResultJournalEntry& entry = journal.entries[i];
      if (!entry.keyed && entry.store == store && entry.name == key) return;
    }
  }
  if (journal.used == journal.entries.size()) journal.entries.emplace_back();
  const std::size_t index = journal.used++;
  ResultJournalEntry& entry = journal.entries[index];
  entry.store = store;
  entry.name.assign(key);
  entry.key = upper.key;
  entry.keyed = upper.keyed;
  if (entry.keyed) addKeyedNote(journal, index);
  entry.made = isReservedObjectMade(work, upper);
  entry.existed = false;
  entry.engineOutput = false;
  switch (store) {
    case Store::kScalar: {
      if (slot == kSlotUnknown) slot = findScalar(work, key);
      if (slot < 0) break;
      entry.existed = true;
      entry.value = work.scalarTable.entries[slot].value;
      break;
    }
    case Store::kMatrix: {
      if (slot == kSlotUnknown) slot = findMatrix(work, key);
      if (slot < 0) break;
      const MatrixEntry& matrix = work.matrixTable.entries[slot];
      entry.existed = true;
      entry.rows = matrix.rows;
      entry.cols = matrix.cols;
      if (matrix.values != nullptr) {
        entry.values.assign(matrix.values, matrix.values + matrix.rows * matrix.cols);
      } else {
        entry.values.assign(static_cast<std::size_t>(matrix.rows) * matrix.cols, 0.0);
      }
      entry.heldFirst = 0;
      entry.heldLast = kMaxObservations - 1;
      break;
    }
    case Store::kSeries: {
      const int column = slot == kSlotUnknown ? findSeries(work, key) : slot;
      if (column < 0) break;
      entry.existed = true;
      entry.engineOutput = isEngineOutputSeries(work, key);
      // A column holds nothing outside its known rows.
      const SeriesStore& store = work.seriesStore;
      int first = 0;
      int last = kMaxObservations - 1;
      if (store.heldRows.known[column] && work.statementState.plainRoadOnly == 0) {
        first = store.heldRows.first[column];
        last = store.heldRows.last[column];
        if (entry.values.size() == kMaxObservations && entry.presence.size() == kMaxObservations) {
          // Already a column, empty outside the rows it held when last used.
          for (int t = entry.heldFirst; t <= entry.heldLast; ++t) {
            entry.values[t] = 0.0;
            entry.presence[t] = 0;
          }
        } else {
          entry.values.assign(kMaxObservations, 0.0);
          entry.presence.assign(kMaxObservations, 0);
        }
      } else {
        entry.values.resize(kMaxObservations);
        entry.presence.resize(kMaxObservations);
      }
      entry.heldFirst = first;
      entry.heldLast = last;
      for (int t = first; t <= last; ++t) {
        entry.values[t] = work.seriesStore.values[t][column];
        entry.presence[t] = work.seriesStore.presence[t][column];
      }
      break;
    }
  }
}

}  // namespace

void noteBeforeChange(Workspace& work, Store store, std::string_view name) {
  if (!work.resultJournal.recording) return;
  noteObject(work, store, UpperName(name), kSlotUnknown);
}

// The caller's lookup of `name` as written is the journal's own when upper-casing and trimming
// leave the name as it was.
void noteBeforeChangeAt(Workspace& work, Store store, std::string_view name, int slot) {
  if (!work.resultJournal.recording) return;
  const UpperName upper(name);
  noteObject(work, store, upper, upper.text != name ? kSlotUnknown : slot < 0 ? -1 : slot);
}

void noteBeforeChangeAt(Workspace& work, Store store, const KnownName& name, int slot) {
  if (!work.resultJournal.recording) return;
  noteObject(work, store, name.upper, !name.asWritten ? kSlotUnknown : slot < 0 ? -1 : slot);
}

ResultTransaction::ResultTransaction(Workspace& work)
    : work_(work), outermost_(work.resultJournal.depth == 0) {
  ResultJournal& journal = work.resultJournal;
  ++journal.depth;
  if (!outermost_) return;
  journal.used = 0;
  startNotes(journal);
  journal.recording = true;
  saveRecord(journal.record, work.lastRegression);
}

ResultTransaction::~ResultTransaction() {
  ResultJournal& journal = work_.resultJournal;
  --journal.depth;
  if (!outermost_) return;
  if (!committed_) rollBack(work_);
  journal.recording = false;
  journal.used = 0;
}

}  // namespace tarsil
