// CGQ sorts its copies over an estimation sample that does not start at the first
// observation, on ordering values with many ties, into the exchange sort's order; its copies
// taken straight from the store and through the evaluator (the plain road) are the same.
#include <cstring>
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

// A work of 20 observations: Y, X, an ordering O with ties, G present over 2..17 only, M with
// a missing value at 9, and a scalar K.
void prepareCopiesWork(Workspace& work) {
  ASSERT_TRUE(createWorkStores(work, kNoWindow));
  initWorkSession(work);
  resetEstimationState(work);
  SeriesStore& store = work.seriesStore;
  store.dataType = kUndated;
  store.observationCount = 20;
  const char* names[] = {"Y", "X", "O", "G", "M"};
  for (int j = 0; j < 5; ++j) {
    std::snprintf(store.seriesNames[j], sizeof store.seriesNames[j], "%-12s", names[j]);
    store.firstObservation[j] = 0;
    store.lastObservation[j] = 19;
    for (int t = 0; t < 20; ++t) {
      const double v = j == 0 ? 100.0 + t * 1.5 + (t % 4) * 0.25 + (t % 3) * 0.1
                       : j == 1 ? 3.0 + t * 0.5 + (t % 3) * 0.75
                       : j == 2 ? static_cast<double>((20 - t) / 3 % 3)
                                : 1.0 + (t * 7 % 5) * 0.5;
      const bool present = !(j == 3 && (t < 2 || t > 17)) && !(j == 4 && t == 9);
      store.values[t][j] = present ? v : 0.0;
      store.presence[t][j] = present ? 1 : 0;
    }
  }
  store.seriesCount = 5;
  work.scalarCount = 1;
  std::snprintf(work.scalarTable.entries[0].name, sizeof work.scalarTable.entries[0].name,
                "%-12s", "K");
  work.scalarTable.entries[0].value = 2.5;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GoldfeldQuandtCopies, StraightFromTheStoreAsThroughTheEvaluator) {
  struct Case {
    const char* statement;
    int first = 2;  // the sample
    int last = 17;
  };
  const Case cases[] = {
      {"MC Y 1 X\nCGQ ( O ) 1 6 11 16"},
      {"MC Y X 1\nCGQ ( O ) RA 1 6 11 16"},
      {"MC Y 1 X(-1)\nCGQ (O) 1 6 11 16"},
      {"MC Y 1 X\nCGQ ( LOG(O + 10) ) 11 16 1 6"},
      {"MC Y 1 X\nCGQ ( G ) 1 6 11 16"},
      {"MC G 1 X\nCGQ ( Y ) 1 6 11 16"},
      {"MC Y 1 X\nCGQ ( M ) 1 6 11 16"},
      {"MC Y 1 M\nCGQ ( O ) 1 6 11 16"},
      {"MC Y 1 X\nCGQ ( K ) 1 6 11 16"},
      {"MC Y 1 X\nCGQ ( 1 ) 1 6 11 16"},
      {"MC Y 1 X\nCGQ ( X ) 1 6 11 16\nCGQ ( O ) 1 8 9 16"},
      // A user's series under a copy's name, met after some copies are made: refused, and
      // nothing of the copies left.
      {"SER _TMP2 = X * 2\nMC Y 1 _TMP2\nCGQ ( O ) 1 6 11 16"},
      {"SER _TMP3 = X * 2\nMC _TMP3 1 X\nCGQ ( O ) 11 16 1 6"},
      {"SER _TMP4 = X * 2\nMC Y 1 X\nCGQ ( O ) 11 16 1 6"},
      // The ordering read from a series named like a copy, from a lag, and from keys where 0
      // and -0 are tied.
      {"SER _TMP1 = O * 2\nMC Y 1 X\nCGQ ( _TMP1 ) 1 6 11 16"},
      {"SER _TMP2 = O + 1\nMC Y 1 X\nCGQ ( _TMP2 ) 1 6 11 16"},
      {"SER _TMP5 = O + 1\nMC Y 1 X\nCGQ ( _TMP5 ) 11 16 1 6"},
      {"MC Y 1 X\nCGQ ( O(-1) ) 1 6 11 16"},
      {"SER Z = (O - 1) * 0\nMC Y 1 X\nCGQ ( Z ) 1 6 11 16"},
      // Samples whose length is not a multiple of four, an ordering missing at their first or
      // last row or just after it.
      {"MC Y 1 X\nCGQ ( M ) 1 3 7 10", 0, 9},
      {"MC Y 1 X\nCGQ ( M ) 1 3 7 9", 0, 8},
      {"MC Y 1 X\nCGQ ( G ) 1 3 6 9", 1, 9},
      {"MC Y 1 X\nCGQ ( G ) 1 3 5 7", 11, 17},
      {"MC Y 1 X\nCGQ ( G ) 1 3 5 7", 12, 18},
  };
  for (const Case& c : cases) {
    const char* statement = c.statement;
    SCOPED_TRACE(testing::Message() << statement << " over " << c.first << ".." << c.last);
    HeadlessPlatform platform;
    std::unique_ptr<Workspace> works[2] = {std::make_unique<Workspace>(),
                                           std::make_unique<Workspace>()};
    ReportCapture captures[2];
    std::vector<std::string> messages[2];
    for (int road = 0; road < 2; ++road) {
      prepareCopiesWork(*works[road]);
      works[road]->statementState.plainRoadOnly = road;
      reportCapture = &captures[road];
      platform.messages.clear();
      runStatements(*works[road], kNoWindow, 0, statement, c.first, c.last);
      reportCapture = nullptr;
      for (const MessageRecord& m : platform.messages) messages[road].push_back(m.text);
    }
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(works[0]->statementState.statementRunFailed,
              works[1]->statementState.statementRunFailed);
    ASSERT_EQ(captures[0].reports.size(), captures[1].reports.size());
    for (std::size_t r = 0; r < captures[0].reports.size(); ++r) {
      const ReportCapture::Report& a = captures[0].reports[r];
      const ReportCapture::Report& b = captures[1].reports[r];
      EXPECT_EQ(a.code, b.code);
      ASSERT_EQ(a.series, b.series);
      for (const auto& [name, values] : a.seriesValues) {
        for (int t = 0; t < 20; ++t) {
          EXPECT_TRUE(sameBits(values[t], b.seriesValues.at(name)[t])) << name << " " << t;
        }
      }
      ASSERT_EQ(a.scalars.size(), b.scalars.size());
      for (const auto& [name, value] : a.scalars) {
        EXPECT_TRUE(sameBits(value, b.scalars.at(name))) << name;
      }
    }
    const SeriesStore& x = works[0]->seriesStore;
    const SeriesStore& y = works[1]->seriesStore;
    ASSERT_EQ(x.seriesCount, y.seriesCount);
    for (int j = 0; j < kMaxSeries; ++j) {
      EXPECT_STREQ(x.seriesNames[j], y.seriesNames[j]);
      for (int t = 0; t < kMaxObservations; ++t) {
        ASSERT_TRUE(sameBits(x.values[t][j], y.values[t][j]) &&
                    x.presence[t][j] == y.presence[t][j])
            << j << " " << t;
      }
    }
  }
}

}  // namespace
}  // namespace tarsil
