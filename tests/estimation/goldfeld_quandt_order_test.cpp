// CGQ sorts its copies over an estimation sample that does not start at the first
// observation, on ordering values with many ties, into the exchange sort's order.
#include <numeric>

#include "tests/estimation/engine_fixture.h"

namespace tarsil {
namespace {

class GoldfeldQuandtOrderTest : public EngineTest {};

TEST_F(GoldfeldQuandtOrderTest, CopiesOverALaterSampleEndInTheExchangeSortsOrder) {
  constexpr int kFirst = 5, kLast = 19;
  std::vector<double> y(20), x(20), ordering(20);
  for (int t = 0; t < 20; ++t) {
    y[t] = 100.0 + t * 1.5 + (t % 4) * 0.25;
    x[t] = 3.0 + t * 0.5 + (t % 3) * 0.75;
    ordering[t] = static_cast<double>((20 - t) / 3 % 3);  // falling runs of three values
  }
  work.seriesStore.observationCount = 20;
  addSeries("Y", y);
  addSeries("X", x);
  addSeries("O", ordering);
  // The exchange sort over the sample, written out: where each observation ends.
  std::vector<int> order(kLast - kFirst + 1);
  std::iota(order.begin(), order.end(), kFirst);
  std::vector<double> keys(ordering.begin() + kFirst, ordering.end());
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
  // The ties decide something: the order is neither the input order nor a stable sort's.
  std::vector<int> stable(order.size());
  std::iota(stable.begin(), stable.end(), kFirst);
  std::stable_sort(stable.begin(), stable.end(),
                   [&](int a, int b) { return ordering[a] < ordering[b]; });
  ASSERT_NE(order, stable);

  runStatements(work, kNoWindow, 0, "MC Y 1 X\nCGQ ( O ) 1 5 11 15", kFirst, kLast);
  ASSERT_EQ(work.statementState.statementRunFailed, 0)
      << (platform.messages.empty() ? "" : platform.messages.back().text);
  ASSERT_FALSE(capture.reports.empty());
  const auto& values = capture.reports.back().seriesValues;
  for (int p = 0; p <= kLast - kFirst; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(values.at("_TMP1")[kFirst + p], ordering[order[p]]);
    EXPECT_EQ(values.at("_TMP2")[kFirst + p], y[order[p]]);
    EXPECT_EQ(values.at("_TMP3")[kFirst + p], 1.0);
    EXPECT_EQ(values.at("_TMP4")[kFirst + p], x[order[p]]);
  }
  for (int t = 0; t < 20; ++t) EXPECT_EQ(work.seriesStore.values[t][0], y[t]);
}

}  // namespace
}  // namespace tarsil
