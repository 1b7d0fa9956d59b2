#include "shell/series_grid.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The grid is refreshed after every store, so the check runs on all 100 codes each time: the
// 12 characters are looked at as one word of 8 and one of 4.
bool nameIsNormal(const char (&field)[kNameFieldSize]) {
  static_assert(kNameLength == 12);
  std::uint64_t head;
  std::uint32_t tail;
  std::memcpy(&head, field, sizeof head);
  std::memcpy(&tail, field + sizeof head, sizeof tail);
  // A word holds a zero byte exactly when this leaves a top bit set.
  const bool terminator =
      ((head - 0x0101010101010101u) & ~head & 0x8080808080808080u) != 0 ||
      ((tail - 0x01010101u) & ~tail & 0x80808080u) != 0;
  const bool allBlank = head == 0x2020202020202020u && tail == 0x20202020u;
  return !terminator && field[kNameLength] == '\0' && (field[0] != ' ' || allBlank);
}

// The same check with the code's 13 bytes and the first 3 of the next code in one 16-byte
// register: no zero byte among the 12 characters, the terminator zero, and a leading blank only
// when all 12 are blanks. `field` must be followed by at least 3 more bytes of the table.
bool nameIsNormalInTable(const char* field) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  // Most codes of the table are the twelve blanks of a free slot: one comparison settles them.
  const __m128i freeSlot = _mm_setr_epi8(' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', 0, 0, 0, 0);
  if ((_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, freeSlot)) & 0x1fff) == 0x1fff) return true;
  const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0x1fff;
  return zeros == (1 << kNameLength) && field[0] != ' ';
#else
  char name[kNameFieldSize];
  std::memcpy(name, field, sizeof name);
  return nameIsNormal(name);
#endif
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
  // The grid is refreshed after every store, and nearly every code is already in form: each is
  // checked in one register, and only the others are rewritten. The last code has no bytes of
  // the table after it, so it takes the plain check.
  static_assert(sizeof store.seriesNames == kMaxSeries * kNameFieldSize);
  const char* table = &store.seriesNames[0][0];
  for (int j = 0; j + 1 < kMaxSeries; ++j) {
    if (!nameIsNormalInTable(table + j * kNameFieldSize)) normaliseName(store.seriesNames[j]);
  }
  normaliseName(store.seriesNames[kMaxSeries - 1]);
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
