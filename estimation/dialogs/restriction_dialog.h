// Dialog 1160: the number of restrictions and their texts, run as CHN statements.
#pragma once

#include "workspace.h"

namespace tarsil {

inline constexpr int kRestrictionDialog = 1160;
inline constexpr int kRestrictionHelpPage = 1159;
inline constexpr int kRestrictionCountEdit = 223;
inline constexpr int kApplyCount = 5024;
inline constexpr int kFirstRestrictionEdit = 120;  // 120 .. 130
inline constexpr int kFirstRestrictionRadio = 4014;  // 4014 .. 4024
inline constexpr int kSymbolList = 3007;
inline constexpr int kAppendSymbol = 5032;
inline constexpr int kHelpCommand = 2046;

// The symbols offered for composing restrictions.
inline constexpr const char* kRestrictionSymbols[] = {
    "BETA(1) ", "BETA(2) ", "BETA(3) ", "BETA(4) ", "BETA(5) ", "BETA(6) ",
    "BETA(7) ", "BETA(8) ", " = ",      " * ",      "BETA",     " (",
    " )",       "0",        "1",        "2",        "3"};

}  // namespace tarsil
