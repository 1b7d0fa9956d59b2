/*
 * Looks up a name in the work's matrix table, scalar table and series store, each search returning
 * the first matching index or -1. Names match when they are equal after trailing blanks are cut
 * from both the stored field and the wanted name, so an empty or all-blank name matches nothing.
 * Each loop is bounded by both the table's count and its capacity constant.
 */
#include "shell/editor/editor_names.h"

#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool sameName(const char* field, std::size_t size, std::string_view name) {
  const std::string_view wanted = withoutTrailingBlanks(name);
  return !wanted.empty() && withoutTrailingBlanks(fieldText(field, size)) == wanted;
}

}  // namespace

int findMatrixSlot(const Workspace& work, std::string_view name) {
  for (int k = 0; k < work.matrixTable.count && k < kMatrixSlots; ++k) {
    const MatrixEntry& entry = work.matrixTable.entries[k];
    if (sameName(entry.name, sizeof entry.name, name)) return k;
  }
  return -1;
}

int findScalarSlot(const Workspace& work, std::string_view name) {
  for (int k = 0; k < work.scalarCount && k < kScalarSlots; ++k) {
    const ScalarEntry& entry = work.scalarTable.entries[k];
    if (sameName(entry.name, sizeof entry.name, name)) return k;
  }
  return -1;
}

int findSeriesColumn(const Workspace& work, std::string_view name) {
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
    if (sameName(store.seriesNames[j], kNameFieldSize, name)) return j;
  return -1;
}

}  // namespace tarsil
