#include "shell/series_grid.h"

#include <cstring>
#include <utility>

#include "fixed_text.h"
#include "services.h"

namespace tarsil {
namespace {

std::function<void()>& gridRefill() {
  static std::function<void()> refill;
  return refill;
}

// Whether the field is already in the form normaliseName gives: 12 characters and the
// terminator, with no leading blank unless all 12 are blanks.
bool nameIsNormal(const char (&field)[kNameFieldSize]) {
  bool terminator = false;
  bool allBlank = true;
  for (int i = 0; i < kNameLength; ++i) {
    terminator |= field[i] == '\0';
    allBlank &= field[i] == ' ';
  }
  return !terminator && field[kNameLength] == '\0' && (field[0] != ' ' || allBlank);
}

}  // namespace

void normaliseName(char (&field)[kNameFieldSize]) {
  if (nameIsNormal(field)) return;
  std::size_t length = strnlen(field, kNameLength);
  std::size_t first = 0;
  while (first < length && field[first] == ' ') ++first;
  // Whole bytes move left, so a character is never cut.
  std::memmove(field, field + first, length - first);
  length -= first;
  std::memset(field + length, ' ', kNameLength - length);
  field[kNameLength] = '\0';
}

void normaliseSeriesCodes(SeriesStore& store) {
  for (auto& name : store.seriesNames) normaliseName(name);
}

void normaliseLabel(char (&field)[kObservationLabelSize]) {
  const std::string_view text = textOfField(field, kObservationLabelSize);
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  std::memmove(field, field + first, text.size() - first);
  field[text.size() - first] = '\0';
  padFieldToCharacters(field, kObservationLabelSize, kLabelLength);
}

void normaliseObservationLabels(SeriesStore& store) {
  if (store.observationLabels == nullptr) return;
  for (int t = 0; t < kMaxObservations; ++t) normaliseLabel(store.observationLabels[t]);
}

void setSeriesGridRefill(std::function<void()> refill) { gridRefill() = std::move(refill); }

int fillSeriesGrid(Workspace& work, WindowHandle) {
  SeriesStore& store = work.seriesStore;
  if (work.settings.observationLabelsFlag != 0) normaliseObservationLabels(store);
  normaliseSeriesCodes(store);
  if (gridRefill()) gridRefill()();
  return 0;
}

}  // namespace tarsil
