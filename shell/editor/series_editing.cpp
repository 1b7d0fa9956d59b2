// The series editor's operations on the series store.
#include "shell/editor/series_editing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/message_box.h"
#include "platform/resources.h"
#include "services.h"
#include "shell/editor/editor_cells.h"
#include "shell/editor/editor_names.h"
#include "shell/name_rule.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

// Zeroes one column's value and presence flag in every row; the column's code field is left
// untouched, so a caller that empties a column writes its name separately.
void clearColumn(SeriesStore& store, int column) {
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][column] = 0.0;
    store.presence[t][column] = 0;
  }
}

// The code field's text without the trimming and upper-casing that storedCode applies; the
// first-character check and the refusal messages read this form.
std::string codeOf(const SeriesStore& store, int column) {
  return std::string(fieldText(store.seriesNames[column], kNameFieldSize));
}

// A code in the form the name rule stores it, without the blanks that pad it: blanks around it
// dropped and letters upper-cased. Two codes are one name when these are equal.
std::string storedCode(const char (&field)[kNameFieldSize]) {
  std::string code(trimmedText(fieldText(field, kNameFieldSize)));
  upperCaseLetters(code);
  return code;
}

// A code as the messages show it: without the blanks that pad it.
std::string shownCode(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
}

}  // namespace

int commitSeriesCells(Workspace& work, int compaction, std::string& message,
                      CodeRefusal* refusal) {
  SeriesStore& store = work.seriesStore;
  // Every refusal goes through here: it records the reason and, when the caller passed a refusal,
  // the column and any later duplicate, and returns the 0 that the commit returns.
  const auto refuse = [&](std::string text, int column, int sameAs = -1) {
    message = std::move(text);
    if (refusal != nullptr) *refusal = {column, sameAs};
    return 0;
  };
  // The editor writes cells anywhere: no column's rows are known any more.
  forgetAllHeldRows(store);
  // An erased code deletes its series; every other code is compared in the form it will be
  // stored in, so that "y" beside "Y" is refused by this commit, not only by the next one.
  std::string keys[kMaxSeries];
  // named lists the indices of the named columns from left to right, and keys[n] holds the stored
  // form of named[n]'s code.
  int named[kMaxSeries];
  int namedCount = 0;
  for (int j = 0; j < kMaxSeries; ++j) {
    if (!isNamedColumn(store, j)) {
      // An unnamed column is emptied before any check runs, so even a commit refused below leaves
      // such columns cleared.
      clearColumn(store, j);
      continue;
    }
    keys[namedCount] = storedCode(store.seriesNames[j]);
    named[namedCount++] = j;
  }

  for (int n = 0; n < namedCount; ++n) {
    const int j = named[n];
    if (j == kMaxSeries - 1) break;
    // Each named column is compared only with the named columns to its right, so every pair is
    // checked once; "y" in column 2 and "Y " in column 7 both store as "Y", giving the message
    // with "Y" and the refusal {2, 7}.
    for (int m = n + 1; m < namedCount; ++m) {
      if (keys[m] == keys[n])
        return refuse("Códigos repetidos : " + keys[n], j, named[m]);
    }
    const std::string code = codeOf(store, j);
    // An empty code is judged by a blank first character.
    const char first = code.empty() ? ' ' : code[0];
    if (isCodeLetter(first) == 0 && first != '_')
      return refuse("Primer caracter código no válido" + shownCode(code), j);
  }

  // This pass runs only once no repeated code or bad first character was found in any column, so
  // those refusals always come before a name-rule or name-clash refusal.
  for (int n = 0; n < namedCount; ++n) {
    const int j = named[n];
    const std::string typed = codeOf(store, j);
    if (validateName(store.seriesNames[j]) == 0)
      return refuse("Código de serie no válido:" + shownCode(typed), j);
    // Compared once upper-cased: the three kinds share one name space.
    const std::string_view code = fieldText(store.seriesNames[j], kNameFieldSize);
    // A series code may not equal the name of a matrix or scalar already in the work.
    if (findMatrixSlot(work, code) >= 0)
      return refuse("Código de serie no válido, igual a matriz:" + shownCode(typed), j);
    if (findScalarSlot(work, code) >= 0)
      return refuse("Código de serie no válido, igual a escalar:" + shownCode(typed), j);
  }
  // Columns move only after every code passed, and only when compaction is exactly 1; a refused
  // commit never reorders them.
  if (compaction == 1) compactSeriesColumns(work);
  return 1;
}

// Columns keep their left-to-right order: next is the lowest column not yet filled. With named
// columns 0, 3 and 5, column 3 moves to 1 and 5 to 2, columns 3 and 5 are emptied, and seriesCount
// becomes 3.
void compactSeriesColumns(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  forgetAllHeldRows(store);
  int next = 0;
  for (int j = 0; j < kMaxSeries; ++j) {
    if (!isNamedColumn(store, j)) continue;
    // A column already in its place is neither copied nor cleared.
    if (j != next) {
      for (int t = 0; t < kMaxObservations; ++t) {
        store.values[t][next] = store.values[t][j];
        store.presence[t][next] = store.presence[t][j];
      }
      std::memcpy(store.seriesNames[next], store.seriesNames[j], kNameFieldSize);
      // The source column is emptied and its code written empty, so the series is not left in two
      // columns.
      clearColumn(store, j);
      writeNameField(store.seriesNames[j], "");
    }
    ++next;
  }
  store.seriesCount = static_cast<uint16_t>(next);
}

void recomputeObservationBounds(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  // Both arrays start at 0, so a series with no present row, and every column at or past
  // seriesCount, ends with bounds 0 and 0; a series present only in row 0 looks the same.
  std::fill(std::begin(store.firstObservation), std::end(store.firstObservation), 0);
  std::fill(std::begin(store.lastObservation), std::end(store.lastObservation), 0);
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    // The last bound is the highest row whose flag is exactly 1 and the first bound the lowest;
    // with flags set in rows 4 to 9 the bounds are 4 and 9, whatever gaps lie between.
    for (int t = kMaxObservations - 1; t >= 0; --t) {
      if (store.presence[t][j] == 1) {
        store.lastObservation[j] = static_cast<int16_t>(t);
        break;
      }
    }
    for (int t = 0; t < kMaxObservations; ++t) {
      if (store.presence[t][j] == 1) {
        store.firstObservation[j] = static_cast<int16_t>(t);
        break;
      }
    }
  }
}

void clearAllSeriesData(Workspace& work) {
  SeriesStore& store = work.seriesStore;
  forgetAllHeldRows(store);
  for (int t = 0; t < kMaxObservations; ++t) {
    std::fill_n(store.values[t], kMaxSeries, 0.0);
    std::fill_n(store.presence[t], kMaxSeries, 0);
    writeLabelField(store.observationLabels[t], "");
  }
  // Every code field is written empty, not only those below seriesCount.
  for (auto& name : store.seriesNames) writeNameField(name, "");
}

bool holdsSeriesData(const Workspace& work) {
  const SeriesStore& store = work.seriesStore;
  // Returns at the first named column or non-blank observation label; values in a column without a
  // code do not count.
  for (int s = 0; s < kMaxSeries; ++s)
    if (isNamedColumn(store, s)) return true;
  for (int t = 0; t < kMaxObservations; ++t)
    if (!isAllBlank(fieldText(store.observationLabels[t], kObservationLabelSize))) return true;
  return false;
}

bool removeObservation(Workspace& work, int t) {
  if (t < 0 || t >= kMaxObservations) return false;
  SeriesStore& store = work.seriesStore;
  // Every later row moves up one: no column's rows are known any more.
  forgetAllHeldRows(store);
  // Row k takes row k+1 for every column and the label: removing t=3 moves row 4 to 3, row 5 to 4,
  // and so on up to the last row, which is then cleared so no observation appears twice.
  for (int k = t; k < kMaxObservations - 1; ++k) {
    std::copy_n(store.values[k + 1], kMaxSeries, store.values[k]);
    std::copy_n(store.presence[k + 1], kMaxSeries, store.presence[k]);
    std::memcpy(store.observationLabels[k], store.observationLabels[k + 1],
                kObservationLabelSize);
  }
  const int last = kMaxObservations - 1;
  std::fill_n(store.values[last], kMaxSeries, 0.0);
  std::fill_n(store.presence[last], kMaxSeries, 0);
  writeLabelField(store.observationLabels[last], "");
  return true;
}

void sortObservations(Workspace& work, int key, bool descending, int first, int last) {
  SeriesStore& store = work.seriesStore;
  if (key < 0 || key >= kMaxSeries) return;
  // The range is clamped to the store; when first is not below last after clamping, nothing is
  // exchanged.
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);
  const bool labels = work.settings.observationLabelsFlag != 0;
  // Only the columns below seriesCount are exchanged; any later column keeps its rows in place.
  const int count = std::min<int>(store.seriesCount, kMaxSeries);
  forgetAllHeldRows(store);
  // The exchange sort of the observations: ties may change their order.
  for (int i = first; i < last; ++i) {
    for (int k = i + 1; k <= last; ++k) {
      const double a = store.values[i][key];
      const double b = store.values[k][key];
      // A pair is exchanged only when row k's key is strictly smaller (ascending) or strictly
      // larger (descending) than row i's, so equal keys are left as they are; ascending 5, 2, 7
      // becomes 2, 5, 7 after the single exchange of rows 0 and 1.
      if (descending ? !(b > a) : !(b < a)) continue;
      for (int j = 0; j < count; ++j) {
        std::swap(store.values[i][j], store.values[k][j]);
        std::swap(store.presence[i][j], store.presence[k][j]);
      }
      // Labels follow their rows only when the work uses observation labels; otherwise they stay
      // where they are.
      if (labels) std::swap(store.observationLabels[i], store.observationLabels[k]);
    }
  }
}

void SortSeriesDialog::onInit(DialogControls& dialog) {
  const SeriesStore& store = work_.seriesStore;
  // The list holds the codes of the columns below seriesCount in column order; the first item that
  // cannot be added stops the filling, with a message.
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j) {
    if (dialog.addItem(kSortSeriesList, fieldText(store.seriesNames[j], kNameFieldSize)) < 0) {
      showMessage(dialog.handle(), "Error al crear la lista de series", "Aviso",
                  MessageIcon::kInformation, MessageButtons::kOk);
      break;
    }
  }
}

bool SortSeriesDialog::onCommand(DialogControls& dialog, int id, Notification) {
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  // Any command other than OK and Cancel returns false, as not handled here.
  if (id != kIdOk) return false;
  const int selected = dialog.selectedIndex(kSortSeriesList);
  const std::string chosen =
      selected >= 0 ? std::string(trimmedText(dialog.itemText(kSortSeriesList, selected)))
                    : std::string();
  int key = -1;
  const SeriesStore& store = work_.seriesStore;
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
    if (!chosen.empty() && trimmedText(fieldText(store.seriesNames[j], kNameFieldSize)) == chosen)
      key = j;  // the last match wins
  // An empty or unmatched selection keeps the dialog open, so the user can choose again.
  if (key < 0) {
    showMessage(dialog.handle(), "Serie desconocida", "Aviso", MessageIcon::kInformation,
                MessageButtons::kOk);
    return true;
  }
  setCursor(CursorShape::kHourglass);
  // Bounds and sample are brought up to date first, since the sort range is the current sample's
  // sampleFirst..sampleLast.
  recomputeObservationBounds(work_);
  recomputeSample(work_);
  sortObservations(work_, key, dialog.isChecked(kSortDescendingCheck), work_.settings.sampleFirst,
                   work_.settings.sampleLast);
  // sorted_ records that the store changed, for the caller to read after the dialog ends.
  sorted_ = true;
  setCursor(CursorShape::kArrow);
  dialog.endDialog(kIdOk);
  return true;
}

}  // namespace tarsil
