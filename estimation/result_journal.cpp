// ResultTransaction: an estimation statement or test changes the work's results all or
// nothing. Each object's state before its first change is noted; a statement that fails puts
// the noted states back, so that later tests, tables, graphs and forecasts never mix a failed
// statement's pieces with the last regression.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "estimation/work_objects.h"
#include "services.h"

namespace tarsil {
namespace {

using Store = ResultJournalEntry::Store;

// The record of the last regression copied or put back without its list of made objects,
// which follows the objects themselves, and without the remembered statement texts, which
// the least-squares dialogs offer again after a failure. The fixed fields go as one block.
void saveRecord(LastRegressionFields& into, const LastRegression& from) { into = from; }

void restoreRecord(LastRegression& last, const LastRegressionFields& saved) {
  char equation[sizeof last.lastEquationText];
  char line[sizeof last.lastStatementLine];
  std::memcpy(equation, last.lastEquationText, sizeof equation);
  std::memcpy(line, last.lastStatementLine, sizeof line);
  static_cast<LastRegressionFields&>(last) = saved;
  std::memcpy(last.lastEquationText, equation, sizeof equation);
  std::memcpy(last.lastStatementLine, line, sizeof line);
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

// Notes the object before its first change. `slot` is where the caller's lookup of `name`
// found it, or kSlotUnknown; the journal looks up the upper-cased name, which is the same
// lookup when upper-casing and trimming left the name as it was.
void noteObject(Workspace& work, Store store, std::string_view name, int slot) {
  ResultJournal& journal = work.resultJournal;
  if (!journal.recording) return;
  // A statement notes every object it touches, so each note scans the notes before it: by
  // key, two words a note, for the names the stores hold.
  const UpperName upper(name);
  const std::string_view key = upper.text;
  if (upper.keyed) {
    for (std::size_t i = 0; i < journal.used; ++i) {
      const ResultJournalEntry& entry = journal.entries[i];
      if (entry.keyed && entry.key == upper.key && entry.store == store) return;
    }
  } else {
    for (std::size_t i = 0; i < journal.used; ++i) {
      const ResultJournalEntry& entry = journal.entries[i];
      if (!entry.keyed && entry.store == store && entry.name == key) return;
    }
  }
  if (slot != kSlotUnknown && key != name) slot = kSlotUnknown;
  if (journal.used == journal.entries.size()) journal.entries.emplace_back();
  ResultJournalEntry& entry = journal.entries[journal.used++];
  entry.store = store;
  entry.name.assign(key);
  entry.key = upper.key;
  entry.keyed = upper.keyed;
  entry.made = isReservedObjectMade(work, upper);
  entry.existed = false;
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
  noteObject(work, store, name, kSlotUnknown);
}

void noteBeforeChangeAt(Workspace& work, Store store, std::string_view name, int slot) {
  noteObject(work, store, name, slot < 0 ? -1 : slot);
}

ResultTransaction::ResultTransaction(Workspace& work)
    : work_(work), outermost_(work.resultJournal.depth == 0) {
  ResultJournal& journal = work.resultJournal;
  ++journal.depth;
  if (!outermost_) return;
  journal.used = 0;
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
