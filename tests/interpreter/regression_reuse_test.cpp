// Regressions whose engine keeps its working memory from one estimation to the next: the
// objects a regression stores are the same to the last bit whatever ran before it (larger
// and smaller designs, lags that shorten the sample, weighted data, the extended-precision
// fit of a badly conditioned design) and inside a REPITE loop.
#include <cstdint>
#include <map>

#include "tests/interpreter/scenario.h"

namespace tarsil {
namespace {

constexpr int kObservations = 203;  // not a multiple of 4: the last rows take the short path

// Every scalar, matrix and series of the work as the bits of its values.
using Snapshot = std::map<std::string, std::vector<uint64_t>>;

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

class RegressionReuseTest : public StatementScenario {
 protected:
  void SetUp() override {
    StatementScenario::SetUp();
    makeWork(kUndated, kObservations);
    Values t, y, x1, x2, x3, w, p2, p3, p4, p5, p6;
    for (int i = 0; i < kObservations; ++i) {
      const double s = i + 1.0;
      t.push_back(s);
      x1.push_back(std::log(s + 3.0));
      x2.push_back(std::cos(0.37 * s) + s / 50.0);
      x3.push_back(std::sin(0.11 * s) * 3.0);
      w.push_back(1.0 + s / 100.0);
      y.push_back(2.0 + 0.5 * std::log(s + 3.0) - 0.3 * std::cos(0.37 * s) + std::sin(1.3 * s));
      for (auto [series, power] : {std::pair{&p2, 2}, {&p3, 3}, {&p4, 4}, {&p5, 5}, {&p6, 6}}) {
        series->push_back(std::pow(s / 10.0, power));
      }
    }
    for (const auto& [name, values] : std::map<std::string, Values>{
             {"T", t}, {"Y", y}, {"X1", x1}, {"X2", x2}, {"X3", x3}, {"W", w},
             {"P2", p2}, {"P3", p3}, {"P4", p4}, {"P5", p5}, {"P6", p6}}) {
      setSeries(name, values);
    }
    Values g = x2;
    g[50].reset();  // a missing value inside the work
    setSeries("G", g);
  }

  Snapshot snapshot() const {
    Snapshot objects;
    for (int k = 0; k < work.scalarCount; ++k) {
      objects["scalar " + trimmedName(work.scalarTable.entries[k].name)] = {
          bitsOf(work.scalarTable.entries[k].value)};
    }
    for (int k = 0; k < work.matrixTable.count; ++k) {
      const MatrixEntry& entry = work.matrixTable.entries[k];
      std::vector<uint64_t>& bits = objects["matrix " + trimmedName(entry.name)];
      bits = {static_cast<uint64_t>(entry.rows), static_cast<uint64_t>(entry.cols)};
      for (int i = 0; i < entry.rows * entry.cols; ++i) bits.push_back(bitsOf(entry.values[i]));
    }
    const SeriesStore& store = work.seriesStore;
    for (int j = 0; j < store.seriesCount; ++j) {
      std::vector<uint64_t>& bits = objects["series " + trimmedName(store.seriesNames[j])];
      for (int t = 0; t < kMaxObservations; ++t) {
        bits.push_back(static_cast<uint64_t>(store.presence[t][j]));
        bits.push_back(bitsOf(store.values[t][j]));
      }
    }
    return objects;
  }
};

struct ReuseCase {
  const char* name;
  const char* statement;  // run alone on the work
  const char* history;    // run before it, as a run of its own that may fail
};

class RegressionAfterOthers : public RegressionReuseTest,
                              public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(RegressionAfterOthers, StoresTheSameBitsAsWhenRunAlone) {
  const ReuseCase& c = GetParam();
  run(std::string("VSR NO\n") + c.statement);
  ASSERT_FALSE(failed()) << firstMessage();
  const Snapshot alone = snapshot();
  ASSERT_TRUE(alone.count("matrix _BETA")) << "the regression keeps its coefficients";

  // The same statement on a new copy of the work, after the history.
  SetUp();
  run(std::string("VSR NO\n") + c.history);
  run(std::string("VSR NO\n") + c.statement);
  ASSERT_FALSE(failed()) << firstMessage();
  const Snapshot after = snapshot();
  for (const auto& [name, bits] : alone) {
    const auto found = after.find(name);
    ASSERT_NE(found, after.end()) << name;
    EXPECT_EQ(found->second, bits) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Histories, RegressionAfterOthers,
    ::testing::Values(
        ReuseCase{"AfterALargerDesignOverAShorterSample", "MC Y 1 X1 X2(-1)",
                  "MC Y 1 X1 X2 X3 X1(-2) X2(3) T"},
        ReuseCase{"AfterASmallerDesign", "MC Y 1 X1 X2 X3 T", "MC Y 1"},
        ReuseCase{"AfterTheExtendedPrecisionFit", "MC Y 1 X1 X2",
                  "MC Y 1 T P2 P3 P4 P5 P6"},
        ReuseCase{"ExtendedPrecisionFitAfterAnOrdinaryOne", "MC Y 1 T P2 P3 P4 P5 P6",
                  "MC Y 1 X1 X2 X3"},
        ReuseCase{"WeightedTwice", "MCP (W) Y 1 X1 X2", "MCP (W) Y 1 X1 X2"},
        ReuseCase{"OrdinaryAfterWeighted", "MC Y 1 X1 X2", "MCP (W) Y 1 X1 X2 X3"},
        ReuseCase{"ConsistentCovariancesAfterEachOther", "MC (CH) Y 1 X1 X2",
                  "MC (CA 2) Y 1 X1 X2 X3(-1)"},
        ReuseCase{"LagsInsideALoop", "MC Y 1 X1(-1) X2(-2) X3(1)",
                  "REPITE I DESDE 1 HASTA 3\nMC Y 1 T P2 P3 X1(-4)\n"
                  "MC Y 1 X1(-1) X2(-2) X3(1)\nMCP (W) Y 1 X2\nFINREPITE"},
        ReuseCase{"AfterARegressionRefusedAsSingular", "MC Y 1 X1 X2 X3", "MC Y 1 X1 X1"},
        ReuseCase{"AfterAListRefusedForAMissingValue", "MC Y 1 X1 X2", "MC Y 1 X1 G X3 T"},
        ReuseCase{"LeadsAndLagsAfterALargerListWithoutThem", "MC Y 1 X1(-3) X2(2) X3(1)",
                  "MC Y 1 X1 X2 X3 T P2 P3"},
        ReuseCase{"OverASampleNarrowerThanTheWork", "MUEST 20 120\nMC Y 1 X1 X2(-1) X3(2)",
                  "MC Y 1 X1 X2 X3 T"},
        ReuseCase{"OverTheWholeWorkAfterANarrowerSample", "MUEST 1 203\nMC Y 1 X1 X2",
                  "MUEST 20 120\nMC Y 1 X1 X2 X3 T P2\nMC Y G"}),
    [](const ::testing::TestParamInfo<ReuseCase>& info) { return info.param.name; });

// A regression repeated in a loop leaves the same objects on every pass.
TEST_F(RegressionReuseTest, EveryPassOfALoopStoresTheSameResults) {
  run("VSR NO\nMC Y 1 X1(-1) X2 X3(-2)\nMAT B0 = _BETA\nMAT C0 = _COV\nSER R0 = _RES");
  ASSERT_FALSE(failed()) << firstMessage();
  run("VSR NO\nREPITE I DESDE 1 HASTA 4\nMC Y 1 X1(-1) X2 X3(-2)\nMC Y 1 X1 X2 X3 T\n"
      "FINREPITE\nMC Y 1 X1(-1) X2 X3(-2)\nMAT B1 = _BETA\nMAT C1 = _COV\nSER R1 = _RES");
  ASSERT_FALSE(failed()) << firstMessage();
  const Snapshot objects = snapshot();
  EXPECT_EQ(objects.at("matrix B1"), objects.at("matrix B0"));
  EXPECT_EQ(objects.at("matrix C1"), objects.at("matrix C0"));
  EXPECT_EQ(objects.at("series R1"), objects.at("series R0"));
}

}  // namespace
}  // namespace tarsil
