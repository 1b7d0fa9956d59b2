// The series editor's operations on the series store: checking and compacting the codes,
// deleting all series or one observation, sorting the observations by one series.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kSortDialog = 1139;
inline constexpr int kSortSeriesList = 3001;
inline constexpr int kSortDescendingCheck = 1017;

// Where a commit refused a code: the store column, and for a repeated code the later column
// that holds it too (-1 otherwise).
struct CodeRefusal {
  int column = -1;
  int sameAs = -1;
};

// Checks the codes of the 100 columns (an unnamed column loses its data; codes that are one
// name once upper-cased, bad first characters, the name rule, names of matrices and scalars
// are refused) and, with `compaction`, closes the named columns up to the left and recounts
// them. 1 accepted, 0 refused with the reason in `message` and, when asked, its column in
// `refusal`.
int commitSeriesCells(Workspace& work, int compaction, std::string& message,
                      CodeRefusal* refusal = nullptr);
// Moves the named columns left, in order, into the lowest free columns; seriesCount
// becomes their number.
void compactSeriesColumns(Workspace& work);
// firstObservation/lastObservation of every series from its presence flags.
void recomputeObservationBounds(Workspace& work);
// Clears every value, presence flag, code and observation label of the store.
void clearAllSeriesData(Workspace& work);
// Whether clearing the store would delete anything: a named column or an observation label.
bool holdsSeriesData(const Workspace& work);
// Moves observations t+1..3999 up one place (values, flags, labels) and clears 3999.
// False, changing nothing, when t lies outside the store.
bool removeObservation(Workspace& work, int t);
// Sorts observations first..last by series `key` (ascending, or descending), exchanging
// every series' value and flag and the observation labels; missing values sort as their
// stored value.
void sortObservations(Workspace& work, int key, bool descending, int first, int last);

// Dialog 1139 "Ordenación de series".
class SortSeriesDialog final : public DialogProcedure {
 public:
  explicit SortSeriesDialog(Workspace& work) : work_(work) {}
  void onInit(DialogControls& dialog) override;
  bool onCommand(DialogControls& dialog, int id, Notification notification) override;
  bool sorted() const { return sorted_; }

 private:
  Workspace& work_;
  bool sorted_ = false;
};

}  // namespace tarsil
