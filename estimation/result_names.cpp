// The table of result names by row and method code.
#include "estimation/result_names.h"

#include <deque>

#include "estimation/work_objects.h"

namespace tarsil {
namespace {

ResultNameTable buildTable() {
  ResultNameTable table;
  for (int row = 0; row < kResultRows; ++row) {
    for (int column = 0; column < kMethodColumns; ++column) {
      std::string& text = table[row][column];
      // Columns 0..7 get three blanks and then the column digit, so column 3 reads "   3"; columns
      // from 14 on stay empty strings.
      if (column < 8) {
        text = "   " + std::to_string(column);
      } else if (column <= 13) {
        // The suffix comes from methodSuffix, so columns 8 and 13 hold the bare base name.
        text = std::string(kResultTable[row].baseName) + std::string(methodSuffix(column));
      }
    }
  }
  return table;
}

}  // namespace

const ResultNameTable& resultNames() {
  // Built on the first call only; later calls get the same table.
  static const ResultNameTable table = buildTable();
  return table;
}

std::string_view methodSuffix(int methodCode) {
  switch (methodCode) {
    case 9: return "R";
    case 10: return kWaitingNumeratorSuffix;
    case 11: return "GD";
    case 12: return "W";
    default: return "";
  }
}

const KnownName& knownResultName(int row, int methodCode) {
  static const std::deque<KnownName> table = [] {
    // Names go in row by row, kMethodColumns to a row, as the index below needs; the empty name
    // added after them answers requests outside the table.
    std::deque<KnownName> names;
    for (const auto& row : resultNames()) {
      for (const std::string& name : row) names.emplace_back(name);
    }
    names.emplace_back(std::string_view());
    return names;
  }();
  if (row < 0 || row >= kResultRows || methodCode < 0 || methodCode >= kMethodColumns) {
    return table.back();
  }
  // Row 2, method code 9: 2 * 20 + 9 = entry 49.
  return table[static_cast<std::size_t>(row) * kMethodColumns + methodCode];
}

std::string resultName(int row, int methodCode) {
  if (row < 0 || row >= kResultRows || methodCode < 0 || methodCode >= kMethodColumns) return {};
  return resultNames()[row][methodCode];
}

}  // namespace tarsil
