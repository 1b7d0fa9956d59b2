// Creating, replacing and removing the named objects that estimations leave in the work,
// and the record of reserved temporaries (a user's object under a reserved name is never
// overwritten or removed).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// What snprintf(field, sizeof field, "%s", text) writes into a record's text field: the text up
// to its first NUL, cut to the field less its terminator.
template <std::size_t Size>
void copyCutToField(char (&field)[Size], std::string_view text) {
  const std::size_t length = std::min(strnlen(text.data(), text.size()), Size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The byte as std::toupper gives it, without asking the library for the bytes that are the
// same in every locale (upper-case ASCII letters, digits, blank and underscore), which are
// nearly all the bytes of the names the estimations make and look up.
inline char upperByte(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == ' ') return c;
  return static_cast<char>(std::toupper(b));
}

// A name as the records of made and changed objects know it: upper-cased as upperByte gives
// each byte, trailing blanks dropped; with its key when it has at most 15 characters, whose
// bytes then hold the text too.
struct UpperName {
  std::string_view text;
  NameKey key;
  bool keyed = false;
  std::string longText;  // the text of a longer name

  explicit UpperName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.size() > kKeyedNameLength) {
      longText.assign(name);
      for (char& c : longText) c = upperByte(c);
      text = longText;
      return;
    }
    char bytes[16] = {};
    for (std::size_t i = 0; i < name.size(); ++i) bytes[i] = upperByte(name[i]);
    bytes[15] = static_cast<char>(name.size());
    std::memcpy(&key, bytes, sizeof key);
    text = std::string_view(reinterpret_cast<const char*>(&key), name.size());
    keyed = true;
  }
  UpperName(const UpperName&) = delete;
  UpperName& operator=(const UpperName&) = delete;
};
static_assert(sizeof(NameKey) == 16);

// A name the engine claims, stores, notes and removes again at every statement, made once into
// the forms that the record of made names, the journal and the stores' lookups compare.
// `asWritten` tells that the upper-cased form is the text itself, so that a store's lookup of
// the text finds what a lookup of the upper-cased form finds.
struct KnownName {
  std::string_view text;  // as written
  UpperName upper;
  PaddedName padded;
  bool asWritten;

  explicit KnownName(std::string_view name)
      : text(name), upper(name), padded(name), asWritten(upper.text == name) {}
};

// Shows "%s. Pto %d" under "Proceso cancelado" with the information icon.
void showEngineMessage(WindowHandle owner, std::string_view text, int point);
// Shows the text as it is under "Proceso cancelado".
void showEngineText(WindowHandle owner, std::string_view text);
// printf-style fill of a message pattern with one text argument.
std::string formatMessage(std::string_view pattern, std::string_view argument);
// "Existen valores missing: [written] en label": what the user wrote (a series, a term, an
// expression) missing at the observation `row`, named by its label (data_refusals.cpp).
std::string missingValuesAt(const Workspace& work, std::string_view written, int row);

// --- Reserved temporaries ---------------------------------------------------------------
// True when `name` is free in every store or holds an object recorded as made by an
// estimation or test; records it as made. Otherwise shows "Nombre reservado en uso: %s"
// and returns false. Tests and estimations call it before creating each temporary.
bool claimReservedName(Workspace& work, WindowHandle owner, std::string_view name);
// Records `name` as made without a check (for a result whose replacement is specified).
void noteReservedObjectMade(Workspace& work, std::string_view name);
bool isReservedObjectMade(const Workspace& work, std::string_view name);
bool isReservedObjectMade(const Workspace& work, const UpperName& name);
void forgetReservedObject(Workspace& work, std::string_view name);
// The same for names made into their forms once.
bool claimReservedName(Workspace& work, WindowHandle owner, const KnownName& name);
bool isReservedObjectMade(const Workspace& work, const KnownName& name);
void forgetReservedObject(Workspace& work, const KnownName& name);

// --- Clean-up --------------------------------------------------------------------------------
// The end of an MGN statement typed by the user: its temporaries and the series of one value
// per coefficient go; its coefficients, covariance, standard errors, residuals and scalars
// stay for the MGD that follows, until that MGD or the next MC or MCP removes them.
int deleteTypedNumeratorTemporaries(Workspace& work);

// --- All or nothing -------------------------------------------------------------------------
// Spans one estimation statement or test. While one is open, the stores below note each
// result object's state before its first change; the outermost one, unless committed, puts
// every changed object and the record of the last regression (but for the remembered
// statement texts) back as they were when it opened. Nested ones (a test's own estimations)
// leave that to the outermost.
class ResultTransaction {
 public:
  explicit ResultTransaction(Workspace& work);
  ~ResultTransaction();
  ResultTransaction(const ResultTransaction&) = delete;
  ResultTransaction& operator=(const ResultTransaction&) = delete;
  // The statement completed: what it changed stays.
  void commit() { committed_ = true; }

 private:
  Workspace& work_;
  bool outermost_;
  bool committed_ = false;
};

// Notes the object `name` of the store before its first change while a transaction is open
// (the stores below call it; a caller that changes an object through the language's
// evaluator calls it first).
void noteBeforeChange(Workspace& work, ResultJournalEntry::Store store, std::string_view name);
// The same for a caller that has just looked `name` up in that store with the lookups of
// services.h and found `slot` (-1: none), which spares the journal the same lookup.
void noteBeforeChangeAt(Workspace& work, ResultJournalEntry::Store store, std::string_view name,
                        int slot);
// The same for a name made into its forms once, looked up by its padded form.
void noteBeforeChangeAt(Workspace& work, ResultJournalEntry::Store store, const KnownName& name,
                        int slot);

// Runs the steps of a statement (1 done, 0 failed) as one transaction.
template <typename Steps>
int runAllOrNothing(Workspace& work, Steps steps) {
  ResultTransaction transaction(work);
  const int done = steps();
  if (done != 0) transaction.commit();
  return done;
}

// Runs `write`, the last step of a statement that either completes or changes nothing, with
// nothing noted: what it replaces need not be kept. Inside another statement (a test's own
// estimation), whose later steps may still fail, it is noted as usual.
template <typename Write>
auto asLastStep(Workspace& work, Write write) {
  if (work.resultJournal.depth > 1) return write();
  const bool recording = work.resultJournal.recording;
  work.resultJournal.recording = false;
  auto result = write();
  work.resultJournal.recording = recording;
  return result;
}

// --- Stores -------------------------------------------------------------------------------
// The name upper-cased as given, padded with blanks to 12 characters (cut beyond).
void padName(std::string_view name, char (&field)[kNameFieldSize]);

// Stores a scalar: 0 stored; 1 a series, 2 a matrix has the name; the scalar count when the
// table is full (after "Borre algunos escalares").
int storeResultScalar(Workspace& work, WindowHandle owner, std::string_view name, double value);
int storeResultScalar(Workspace& work, WindowHandle owner, const KnownName& name, double value);
// Removes the scalar of that name, if any; the later ones move down.
void removeScalarNamed(Workspace& work, std::string_view name);
void removeScalarNamed(Workspace& work, const KnownName& name);

// A matrix of rows x cols under `name`, replaced in its slot or appended; its block is
// zero-filled and left unlocked. nullptr after the matrix language's message (a series or
// scalar holds the name; 29 matrices exist).
double* prepareResultMatrix(Workspace& work, WindowHandle owner, std::string_view name, int rows,
                            int cols);
// Removes the matrix of that name, if any; later matrices move down with their blocks.
void removeMatrixNamed(Workspace& work, std::string_view name);
void removeMatrixNamed(Workspace& work, const KnownName& name);

// Writes a series over observations first.. (count values; valid[i] false leaves a row
// missing); all other observations become missing. 0 stored; 4 a matrix, 5 a scalar holds
// the name; 6 a new series while 99 exist.
int storeResultSeries(Workspace& work, WindowHandle owner, std::string_view name, int first,
                      int count, const double* values, const bool* valid);
// Blanks the name of the series `name` (removed at the next compaction); false if absent.
bool blankSeriesNamed(Workspace& work, std::string_view name);
bool blankSeriesNamed(Workspace& work, const KnownName& name);
// Moves the series with names down over blanked slots; refreshes the editor grid.
void compactSeriesStore(Workspace& work, WindowHandle owner);

// False when a value of the data matrix `name` is not a finite number (NaN or infinite): an
// estimation over such data is refused as one over missing values. True when all are finite
// or there is no such matrix.
bool matrixIsFinite(const Workspace& work, std::string_view name);

// Copies the one-column matrix into the series over the estimation sample (observation
// estimationSampleFirst + r takes element r); 1 done, 0 failed after its message.
int copyColumnMatrixToSeries(Workspace& work, WindowHandle owner, std::string_view matrixName,
                             std::string_view seriesName);

}  // namespace tarsil
