// Reading and checking the typed range of dated data, and the range text the data-type
// dialog composes from the remembered range texts.
#pragma once

#include <string_view>

#include "workspace.h"

namespace tarsil {

enum class RangeKind { kAnnual, kQuarterly, kMonthly };

// The outcome of a range check: accepted, or the message to show (under "Proceso cancelado").
struct RangeCheck {
  bool accepted = false;
  std::string_view message;
};

// Reads the two typed texts (first and last period as typed in the range boxes) into the
// remembered range texts, then checks them in order. Each piece is cut to its field (4
// characters for a year, 1 for a quarter, 2 for a month) and read by its leading number, as
// readSignedDecimal does: "2001x" is 2001, "19955" 1995, a month "123" 12, and a piece
// without digits counts as 0. The remembered texts keep what was typed also when the check
// refuses it. On acceptance a start quarter (month) not given becomes 1 (01) and an end one
// 4 (12).
RangeCheck validateRange(RangeMemory& memory, RangeKind kind, std::string_view startText,
                         std::string_view endText);

// The range text of dialog "Tipos de datos" for data types 0 to 3, composed from the
// remembered texts (undated: from observationCount), in the 30-byte rangeText.
void composeRangeText(SeriesStore& store, const RangeMemory& memory);

// Writes `text` over a rangeText first filled with 29 blanks.
void writeRangeText(SeriesStore& store, std::string_view text);

}  // namespace tarsil
