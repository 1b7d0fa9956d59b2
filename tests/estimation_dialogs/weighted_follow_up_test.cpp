// What follows a weighted regression run over a sub-sample of an annual work 1960-1983: the
// Goldfeld-Quandt sub-sample statements typed by the user are refused as the test's report
// refuses them, whatever sample is then in force, and the tests that repeat the regression run
// over its own sample; none names a weight that is not missing.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr const char* kUseOrdinary = "Utilice MC ordinarios";

class WeightedFollowUpTest : public DialogsTest {
 protected:
  // A new work with no regression: Y, X, Z and the weight W, present at every year; no
  // regressor a combination of the others.
  void load() {
    resetEstimationState(work);
    resetLeastSquaresMemory();
    leastSquaresContext() = LeastSquaresDialogContext{};
    SeriesStore& store = work.seriesStore;
    store.dataType = kAnnual;
    store.observationCount = 24;
    std::snprintf(store.rangeText, sizeof store.rangeText, "1960#1983");
    initNewWork(work, kNoWindow);
    std::vector<double> y, x, z, w;
    for (int t = 0; t < 24; ++t) {
      x.push_back(2.0 + 1.3 * t + ((7 * t) % 5) * 0.4);
      z.push_back(1.0 + ((11 * t) % 7) * 0.9);
      w.push_back(1.0 + (t % 3) * 0.5);
      y.push_back(2.0 + 0.8 * x.back() - 0.5 * z.back() + ((13 * t) % 4) * 0.3);
    }
    addSeries("Y", y);
    addSeries("X", x);
    addSeries("Z", z);
    addSeries("W", w);
    recomputeSample(work);
    platform.messages.clear();
  }
  std::string label(int t) const {
    std::string text(work.seriesStore.periodLabels[t]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The weighted regression over 1965-1983, typed or from its dialog.
  void weightedOverSubSample(bool fromDialog) {
    if (!fromDialog) {
      ASSERT_TRUE(run("VSR NO\nMUEST 1965 1983\nMCP (W) Y 1 X Z"))
          << ::testing::PrintToString(messages());
      return;
    }
    ASSERT_TRUE(run("VSR NO\nMUEST 1965 1983")) << ::testing::PrintToString(messages());
    platform.onDialog(kWeightedDialog, [](HeadlessDialog& d) {
      d.type(kWeightEdit, "W");
      d.type(kEquationEdit, "Y 1 X Z");
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    recomputeSample(work);
    openWeightedLeastSquaresDialog(work, kNoWindow, 13, work.settings.sampleFirst,
                                   work.settings.sampleLast);
  }
};

TEST_F(WeightedFollowUpTest, TypedSubSampleStatementsAreRefusedWithoutReadingTheWeights) {
  struct Case {
    const char* name;
    bool fromDialog;  // the weighted regression from its dialog rather than typed
    std::vector<std::string> runs;  // each on its own after the weighted regression
    std::vector<std::string> boxes;  // every box they show, in order
  };
  const Case cases[] = {
      {"numerator over a wider sample", false, {"MUEST 1960 1983\nMGN Y 1 X"}, {kUseOrdinary}},
      {"denominator over a wider sample", false, {"MUEST 1960 1983\nMGD Y 1 X"}, {kUseOrdinary}},
      {"numerator over the regression's sample", false, {"MUEST 1965 1983\nMGN Y 1 X Z"},
       {kUseOrdinary}},
      {"numerator over a narrower sample", false, {"MUEST 1970 1980\nMGN Y 1 X"}, {kUseOrdinary}},
      // A rank test's report is refused the same way; its variable is no weight.
      {"after a rank test", false, {"CRA Z", "MUEST 1960 1983\nMGN Y 1 X"},
       {kUseOrdinary, kUseOrdinary}},
      {"numerator, then denominator", false,
       {"MUEST 1960 1983\nMGN Y 1 X", "MUEST 1960 1983\nMGD Y 1 X Z"},
       {kUseOrdinary, kUseOrdinary}},
      {"both in one run", false, {"MUEST 1960 1983\nMGN Y 1 X\nMGD Y 1 X\nCAL 1"},
       {kUseOrdinary, kUseOrdinary, "   1.0000 "}},
      {"after the weighted dialog", true, {"MUEST 1960 1983\nMGN Y 1 X"}, {kUseOrdinary}},
      // The tests that repeat the regression run over its sample, whatever is in force.
      {"restricted model", false, {"MUEST 1960 1983\nCR Y 1 X"}, {}},
      {"White", false, {"MUEST 1960 1983\nCWH"}, {}},
      {"restricted model after the dialog", true, {"MUEST 1960 1983\nCR Y 1 X"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    weightedOverSubSample(c.fromDialog);
    const LastRegression& last = work.lastRegression;
    ASSERT_EQ(last.lastMethodCode, 13) << ::testing::PrintToString(messages());
    ASSERT_EQ(label(last.lastSampleFirst), "1965");
    ASSERT_EQ(label(last.lastSampleLast), "1983");
    platform.messages.clear();
    for (const std::string& statements : c.runs) {
      EXPECT_TRUE(run(statements)) << statements;
    }
    EXPECT_EQ(messages(), c.boxes);
    // The refused statements leave nothing of their own, and the weighted regression in force
    // with its sample.
    EXPECT_LT(findScalar(work, "_SCRGN"), 0);
    EXPECT_LT(findScalar(work, "_SCRGD"), 0);
    EXPECT_LT(findSeries(work, "_RESGN"), 0);
    EXPECT_EQ(last.lastMethodCode, 13);
    EXPECT_EQ(label(last.lastSampleFirst), "1965");
    EXPECT_EQ(work.settings.estimationSampleFirst, last.lastSampleFirst);
    EXPECT_EQ(work.settings.estimationSampleLast, last.lastSampleLast);
  }
}

}  // namespace
}  // namespace tarsil::testing
