#include "shell/setup/range_validation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/setup/setup_texts.h"
#include "shell/setup/text_fields.h"

namespace tarsil {
namespace {

namespace text = setup_text;

// One typed period split into its year and sub-period as typed.
struct TypedPeriod {
  std::string year;  // trimmed pieces, before cutting to their fields
  std::string sub;
};

// Box text of the quarterly and monthly dialogs: split at the first ".".
TypedPeriod splitPeriod(std::string_view typed) {
  const std::string_view whole = trimmedText(typed);
  const auto point = whole.find('.');
  if (point == std::string_view::npos) return {std::string(whole), {}};
  return {std::string(whole.substr(0, point)), std::string(whole.substr(point + 1))};
}

bool allBlank(std::string_view piece) { return trimmedText(piece).empty(); }

void store(char* field, std::size_t size, std::string_view value) { writeField(field, size, value); }

RangeCheck refuse(std::string_view message) { return {false, message}; }

RangeCheck checkAnnual(RangeMemory& memory, std::string_view startText, std::string_view endText) {
  // The first 4 characters after the leading blanks, padded to 4.
  const std::string_view start = withoutLeadingBlanks(startText);
  const std::string_view end = withoutLeadingBlanks(endText);
  store(memory.rangeStartYear, sizeof memory.rangeStartYear, fitWithBlanks(start, 4));
  store(memory.rangeEndYear, sizeof memory.rangeEndYear, fitWithBlanks(end, 4));

  if (allBlank(memory.rangeStartYear) && allBlank(memory.rangeEndYear)) return {true, {}};
  const int first = readSignedDecimal(memory.rangeStartYear);
  const int last = readSignedDecimal(memory.rangeEndYear);
  if (first < 1900 && first != 0) return refuse(text::kStartYearInvalid);
  if (last > 0 && first > last) return refuse(text::kYearRangeInvalid);
  if (last < 1900 && last != 0) return refuse(text::kEndYearInvalid);
  if (last - first + 1 > kMaxObservations) return refuse(text::kEndYearTooLarge);
  return {true, {}};
}

RangeCheck checkSubAnnual(RangeMemory& memory, RangeKind kind, std::string_view startText,
                          std::string_view endText) {
  const bool monthly = kind == RangeKind::kMonthly;
  const std::size_t boxLimit = monthly ? 8 : 18;  // characters a box gives
  const std::size_t subWidth = monthly ? 2 : 1;
  const TypedPeriod start = splitPeriod(startText.substr(0, boxLimit));
  const TypedPeriod end = splitPeriod(endText.substr(0, boxLimit));
  // A single-digit month gets its leading "0".
  auto subField = [&](const std::string& sub) {
    return monthly && sub.size() == 1 ? fitWithBlanks("0" + sub, 2) : fitWithBlanks(sub, subWidth);
  };
  char* startSub = monthly ? memory.rangeStartMonth : memory.rangeStartQuarter;
  char* endSub = monthly ? memory.rangeEndMonth : memory.rangeEndQuarter;
  const std::size_t subSize = monthly ? sizeof memory.rangeStartMonth : sizeof memory.rangeStartQuarter;
  store(memory.rangeStartYear, sizeof memory.rangeStartYear, fitWithBlanks(start.year, 4));
  store(memory.rangeEndYear, sizeof memory.rangeEndYear, fitWithBlanks(end.year, 4));
  store(startSub, subSize, subField(start.sub));
  store(endSub, subSize, subField(end.sub));

  const std::string_view startSubMessage = monthly ? text::kStartMonthInvalid : text::kStartQuarterInvalid;
  const std::string_view endSubMessage = monthly ? text::kEndMonthInvalid : text::kEndQuarterInvalid;

  if (allBlank(memory.rangeStartYear) && allBlank(memory.rangeEndYear) && allBlank(startSub) &&
      allBlank(endSub))
    return {true, {}};
  const int firstYear = readSignedDecimal(memory.rangeStartYear);
  const int lastYear = readSignedDecimal(memory.rangeEndYear);
  const int firstSub = readSignedDecimal(startSub);
  const int lastSub = readSignedDecimal(endSub);
  const int subPeriods = monthly ? 12 : 4;
  if (firstYear < 1900 && firstYear != 0) return refuse(text::kStartYearInvalid);
  if (lastYear > 0 && firstYear > lastYear) return refuse(text::kYearRangeInvalid);
  if (lastYear < 1900 && lastYear != 0) return refuse(text::kEndYearInvalid);
  if (firstSub < 0 || firstSub > subPeriods) return refuse(startSubMessage);
  if (lastSub < 0 || lastSub > subPeriods) return refuse(endSubMessage);
  const long long span = monthly ? (static_cast<long long>(lastYear) - firstYear + 1) * 12
                                 : (static_cast<long long>(lastYear) - firstYear) * 4 + 4;
  if (span > kMaxObservations) return refuse(text::kEndYearTooLarge);

  if (firstSub < 1) store(startSub, subSize, monthly ? "01" : "1");
  if (lastSub < 1) store(endSub, subSize, monthly ? "12" : "4");
  return {true, {}};
}

}  // namespace

RangeCheck validateRange(RangeMemory& memory, RangeKind kind, std::string_view startText,
                         std::string_view endText) {
  if (kind == RangeKind::kAnnual) return checkAnnual(memory, startText, endText);
  return checkSubAnnual(memory, kind, startText, endText);
}

void writeRangeText(SeriesStore& store, std::string_view value) {
  std::memset(store.rangeText, ' ', kRangeTextSize - 1);
  store.rangeText[kRangeTextSize - 1] = '\0';
  const std::size_t length = value.size() < kRangeTextSize - 1 ? value.size() : kRangeTextSize - 1;
  if (length > 0) std::memcpy(store.rangeText, value.data(), length);
}

void composeRangeText(SeriesStore& store, const RangeMemory& memory) {
  auto piece = [](const char* field, std::size_t size) { return std::string(fieldText(field, size)); };
  const std::string startYear = piece(memory.rangeStartYear, sizeof memory.rangeStartYear);
  const std::string endYear = piece(memory.rangeEndYear, sizeof memory.rangeEndYear);
  switch (store.dataType) {
    case kUndated: {
      char composed[kRangeTextSize];
      std::snprintf(composed, sizeof composed, " 1 # %d", store.observationCount);
      writeRangeText(store, composed);
      break;
    }
    case kAnnual:
      writeRangeText(store, startYear + "#" + endYear);
      break;
    case kQuarterly:
      writeRangeText(store, startYear + "#" + piece(memory.rangeStartQuarter, 4) + "#" + endYear +
                                "#" + piece(memory.rangeEndQuarter, 4));
      break;
    case kMonthly:
      writeRangeText(store, startYear + "#" + piece(memory.rangeStartMonth, 4) + "#" + endYear +
                                "#" + piece(memory.rangeEndMonth, 4));
      break;
    default:
      break;  // the panel dialogs write their own
  }
}

}  // namespace tarsil
