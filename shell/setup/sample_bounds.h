// Sample bounds (dialog and MUEST) and the current sample computed from them and the data.
#pragma once

#include <string>
#include <string_view>

#include "workspace.h"

namespace tarsil {

// Sets sampleFirst and sampleLast (0-based, both included) from the bounds and the data of
// the series store. Writes nothing else. Returns 0. With `resultSeries`, the columns it marks
// (kMaxSeries flags) hold results of the engine and take no part in the default sample.
int computeSampleBounds(const SeriesStore& store, int& sampleFirst, int startYear, int endYear,
                        int startSubPeriod, int endSubPeriod, int& sampleLast,
                        std::string_view startLabel, std::string_view endLabel,
                        const bool* resultSeries = nullptr);

// Whether the work's series in `column` holds results the engine wrote: the engine's write is
// the newest to it (whatever its name; a series the user wrote last is the user's).
bool isResultSeries(const Workspace& work, int column);

// Which side of the sample a typed bound sets.
enum class BoundSide { kStart, kEnd };

// Reads one typed bound into the sample bounds: its year, sub-period and label. Panel data
// read it in the form of their first concept; other data always as period first.
void readSampleBound(Workspace& work, BoundSide side, std::string_view text);

// The texts dialog 1208 shows for the bounds in force.
struct SampleBoundTexts {
  std::string startBoundText;
  std::string endBoundText;
};
SampleBoundTexts formatSampleBounds(const Workspace& work);

// The longest bound MUEST takes; a longer run of period characters sets no bound.
inline constexpr std::size_t kMaxStatementBound = 19;

}  // namespace tarsil
