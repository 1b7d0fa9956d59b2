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

std::string journalKey(std::string_view name) {
  std::string key(name);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The record of the last regression copied or put back without its list of made objects,
// which follows the objects themselves, and without the remembered statement texts, which
// the least-squares dialogs offer again after a failure.
void saveRecord(LastRegression& into, LastRegression& from) {
  std::vector<std::string> made = std::move(from.reservedObjectsMade);
  from.reservedObjectsMade.clear();
  into = from;
  from.reservedObjectsMade = std::move(made);
}

void restoreRecord(LastRegression& last, const LastRegression& saved) {
  std::vector<std::string> made = std::move(last.reservedObjectsMade);
  char equation[sizeof last.lastEquationText];
  char line[sizeof last.lastStatementLine];
  std::memcpy(equation, last.lastEquationText, sizeof equation);
  std::memcpy(line, last.lastStatementLine, sizeof line);
  last = saved;
  last.reservedObjectsMade = std::move(made);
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

}  // namespace

void noteBeforeChange(Workspace& work, Store store, std::string_view name) {
  ResultJournal& journal = work.resultJournal;
  if (!journal.recording) return;
  // The key made on the stack for the names the stores hold (12 characters); a statement
  // notes every object it touches, so each note scans the notes before it.
  char text[32];
  std::string longKey;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string_view key;
  if (name.size() <= sizeof text) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      text[i] = upperByte(name[i]);
    }
    key = std::string_view(text, name.size());
  } else {
    longKey = journalKey(name);
    key = longKey;
  }
  for (std::size_t i = 0; i < journal.used; ++i) {
    const ResultJournalEntry& entry = journal.entries[i];
    if (entry.store == store && entry.name.size() == key.size() &&
        (key.empty() || entry.name.back() == key.back()) &&
        std::memcmp(entry.name.data(), key.data(), key.size()) == 0) {
      return;
    }
  }
  if (journal.used == journal.entries.size()) journal.entries.emplace_back();
  ResultJournalEntry& entry = journal.entries[journal.used++];
  entry.store = store;
  entry.name.assign(key);
  entry.made = isReservedObjectMade(work, key);
  entry.existed = false;
  switch (store) {
    case Store::kScalar: {
      const int slot = findScalar(work, key);
      if (slot < 0) break;
      entry.existed = true;
      entry.value = work.scalarTable.entries[slot].value;
      break;
    }
    case Store::kMatrix: {
      const int slot = findMatrix(work, key);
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
      const int column = findSeries(work, key);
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
