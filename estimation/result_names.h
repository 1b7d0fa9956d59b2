// The names under which every estimation leaves its results: a base name per result row,
// completed by the suffix of the method (none for MC and MCP, "R" CR, "GN" MGN, "GD" MGD,
// "W" CWH).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "result_table.h"

namespace tarsil {

inline constexpr int kMethodColumns = 20;

using ResultNameTable = std::array<std::array<std::string, kMethodColumns>, kResultRows>;

// resultNames[row][method code]: columns 0..7 hold the fillers "   0".."   7", 8..13 the
// names of the six methods, 14..19 nothing. Built once; never changed.
const ResultNameTable& resultNames();

// The method's suffix ("" for 8 and 13 and for codes outside 8..13).
std::string_view methodSuffix(int methodCode);

// resultNames()[row][methodCode], or "" outside the table.
std::string resultName(int row, int methodCode);

struct KnownName;
// The same name made into its lookup forms (work_objects.h), once for the whole run.
const KnownName& knownResultName(int row, int methodCode);

}  // namespace tarsil
