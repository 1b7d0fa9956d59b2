// Periods typed in a panel work: a label typed as it stands names its own observation, even
// when an earlier label reads as the same number ("1984-6" reads 1984 as "1984-1" does,
// "2-1975" reads 2 as "2-1970" does); a text that is no label is read as a number. Every
// reader of a typed period, in both storage orders: the forecast's period fields, the graphs'
// X bounds, the observation statement OBS (both evaluation roads), MUEST and the sample
// dialog; and the readings of dated works that stay as they were.
#include <cmath>
#include <span>

#include "estimation/forecast/forecast_window.h"
#include "reports/graphs.h"
#include "shell/setup/sample_dialogs.h"
#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {
namespace {

constexpr int kIndividuals = 6;
constexpr int kYears = 15;
constexpr int kFirstYear = 1970;

class PanelPeriodFieldsTest : public DialogsTest {
 protected:
  bool individualFirst = true;

  // A constant annual panel of six individuals over 1970-1984, made as the panel set-up makes
  // it, with a cost and an output series for each individual and year.
  void loadPanel(bool byIndividual) {
    individualFirst = byIndividual;
    SeriesStore& store = work.seriesStore;
    store.seriesCount = 0;
    store.dataType = kPanel;
    PanelStructure& panel = work.panelStructure;
    resetPanelStructure(panel);
    panel.count = kIndividuals;
    panel.periodKind = 1;
    panel.firstConcept = byIndividual ? 1 : 0;
    std::snprintf(store.rangeText, sizeof store.rangeText, "1970#1984");
    initNewWork(work, kNoWindow);
    ASSERT_EQ(store.observationCount, kIndividuals * kYears);
    ASSERT_EQ(label(row(6, 1984)), byIndividual ? "6-1984" : "1984-6");
    std::vector<double> cost(kIndividuals * kYears), output(cost.size()), mark(cost.size());
    for (int i = 1; i <= kIndividuals; ++i)
      for (int y = kFirstYear; y < kFirstYear + kYears; ++y) {
        const auto r = static_cast<std::size_t>(row(i, y));
        output[r] = 1.0 + 0.3 * i + 0.05 * (y - kFirstYear) + 0.02 * std::sin(i * 3.0 + y);
        cost[r] = 2.0 + 0.8 * output[r] + 0.01 * ((i * 7 + y * 3) % 11);
      }
    addSeries("COSTE", cost);
    addSeries("PROD", output);
    addSeries("MARCA", mark);
    recomputeSample(work);
  }
  int row(int individual, int year) const {
    return individualFirst ? (individual - 1) * kYears + (year - kFirstYear)
                           : (year - kFirstYear) * kIndividuals + (individual - 1);
  }
  std::string label(int t) const {
    std::string text(work.seriesStore.periodLabels[t]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The observation OBS stores into for the typed period: MARCA is 0 everywhere before.
  int storedBy(const std::string& typed, bool plainRoad) {
    const int column = findSeries(work, "MARCA");
    for (int t = 0; t < kIndividuals * kYears; ++t) work.seriesStore.values[t][column] = 0;
    work.statementState.plainRoadOnly = plainRoad ? 1 : 0;
    EXPECT_TRUE(run("OBS MARCA[" + typed + "] = 1")) << typed;
    work.statementState.plainRoadOnly = 0;
    int found = -1;
    for (int t = 0; t < kIndividuals * kYears; ++t)
      if (work.seriesStore.values[t][column] == 1) {
        EXPECT_EQ(found, -1) << typed << " stored twice";
        found = t;
      }
    return found;
  }
};

struct TypedPeriod {
  const char* typed;
  int individual;  // the observation it names
  int year;
};

// Exact labels, one with blanks around it, and texts that are no label (read as a number:
// the first label of that number).
const TypedPeriod kPeriodFirst[] = {
    {"1980-1", 1, 1980}, {"1984-6", 6, 1984}, {" 1984-6 ", 6, 1984}, {"1975-3", 3, 1975},
    {"1984", 1, 1984},   {"1984-9", 1, 1984},
};
const TypedPeriod kIndividualFirst[] = {
    {"2-1975", 2, 1975}, {"3-1984", 3, 1984}, {" 6-1984", 6, 1984}, {"1-1970", 1, 1970},
    {"3", 3, 1970},      {"2-1999", 2, 1970},
};

TEST_F(PanelPeriodFieldsTest, EveryReaderTakesATypedLabelAsItsOwnObservation) {
  for (const bool byIndividual : {false, true}) {
    loadPanel(byIndividual);
    const int n = work.seriesStore.observationCount;
    for (const TypedPeriod& c : byIndividual ? std::span<const TypedPeriod>(kIndividualFirst)
                                             : std::span<const TypedPeriod>(kPeriodFirst)) {
      SCOPED_TRACE(std::string(byIndividual ? "individual first, " : "period first, ") + '"' +
                   c.typed + '"');
      const int expected = row(c.individual, c.year);
      EXPECT_EQ(matchPeriodLabel(work.seriesStore, c.typed), expected) << "forecast";
      EXPECT_EQ(findPeriodLabel(work, 0, n - 1, c.typed), expected) << "graph X bound";
      EXPECT_EQ(storedBy(c.typed, false), expected) << "OBS";
      EXPECT_EQ(storedBy(c.typed, true), expected) << "OBS, plain road";
    }
    // A graph's bounds search the graph's range only: a label outside it is read as a number.
    EXPECT_EQ(findPeriodLabel(work, 0, row(6, 1984) - 1, byIndividual ? "6-1984" : "1984-6"),
              byIndividual ? row(6, 1970) : row(1, 1984));
  }
}

// MUEST and the sample dialog compare a panel's bounds with the labels as typed; a bound that
// is no label leaves its side at the default.
TEST_F(PanelPeriodFieldsTest, SampleBoundsTakeTheTypedLabels) {
  for (const bool byIndividual : {false, true}) {
    loadPanel(byIndividual);
    SCOPED_TRACE(byIndividual ? "individual first" : "period first");
    const std::string from = byIndividual ? "2-1975" : "1980-1";
    const std::string to = byIndividual ? "3-1984" : "1984-6";
    const int first = byIndividual ? row(2, 1975) : row(1, 1980);
    const int last = byIndividual ? row(3, 1984) : row(6, 1984);
    ASSERT_TRUE(run("MUEST " + from + " " + to));
    EXPECT_EQ(work.settings.sampleFirst, first);
    EXPECT_EQ(work.settings.sampleLast, last);
    platform.onDialog(1208, [&](HeadlessDialog& d) {
      EXPECT_EQ(d.text(177), from);
      d.type(177, " " + from);
      d.type(178, to + " ");
      d.press(kIdOk);
    });
    openSampleDialog(work, kNoWindow);
    EXPECT_EQ(work.settings.sampleFirst, first);
    EXPECT_EQ(work.settings.sampleLast, last);
    ASSERT_TRUE(run(byIndividual ? "MUEST 2-1975 9-1999" : "MUEST 1980-1 1999-1"));
    EXPECT_EQ(work.settings.sampleFirst, first);
    EXPECT_EQ(work.settings.sampleLast, kIndividuals * kYears - 1);
  }
}

// The forecast as a user meets it: after MC COSTE 1 PROD, the periods typed in the
// options dialog are the evaluation period the report shows, with every observation between.
TEST_F(PanelPeriodFieldsTest, TheForecastEvaluatesThePeriodTyped) {
  for (const bool byIndividual : {false, true}) {
    loadPanel(byIndividual);
    SCOPED_TRACE(byIndividual ? "individual first" : "period first");
    platform.messages.clear();
    ASSERT_TRUE(run("MC COSTE 1 PROD")) << ::testing::PrintToString(messages());
    platform.messages.clear();
    const std::string from = byIndividual ? "2-1975" : "1980-1";
    const std::string to = byIndividual ? "3-1984" : "1984-6";
    platform.onDialog(kForecastOptionsDialog, [&](HeadlessDialog& d) {
      d.type(185, from);
      d.type(186, to);
      d.press(kIdOk);
      d.press(kIdCancel);
    });
    std::vector<std::string> report;
    platform.onModalWindow("prediccion", [&](HeadlessWindow& w) {
      report = w.paint().texts();
      w.procedure().onCommand(w, kIdCancel);
    });
    onForecastCommand(work, kNoWindow);
    EXPECT_TRUE(platform.messages.empty()) << messages()[0];
    EXPECT_EQ(forecastState().options.first, byIndividual ? row(2, 1975) : row(1, 1980));
    EXPECT_EQ(forecastState().options.last, byIndividual ? row(3, 1984) : row(6, 1984));
    ASSERT_GE(report.size(), 4u);
    char line[100];
    std::snprintf(line, sizeof line, " Período inicial pred.: %8s Período final pred.: %8s",
                  from.c_str(), to.c_str());
    EXPECT_EQ(report[3], line);
    platform.messages.clear();
  }
}

// Dated works read their periods as before: an exact label, else the number ("1980.1" in a
// monthly work is October, whose label reads 1980.1; a bare year names no quarter).
TEST_F(PanelPeriodFieldsTest, DatedWorksKeepTheirReadings) {
  struct Case {
    int dataType;
    const char* range;
    const char* typed;
    int expected;
  };
  const Case cases[] = {
      {kAnnual, "1970#1984", "1980", 10},        {kAnnual, "1970#1984", " 1980.0", 10},
      {kQuarterly, "1980#1#1984#4", "1980.1", 0}, {kQuarterly, "1980#1#1984#4", "1981.3", 6},
      {kQuarterly, "1980#1#1984#4", "1981", -1},  {kMonthly, "1980#01#1984#12", "1980.01", 0},
      {kMonthly, "1980#01#1984#12", "1980.1", 9}, {kMonthly, "1980#01#1984#12", "1980.10", 9},
      {kUndated, " 1 # 40", "7", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " \"" + c.typed + '"');
    work.seriesStore.dataType = c.dataType;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, "%s", c.range);
    if (c.dataType == kUndated) work.seriesStore.observationCount = 40;
    initNewWork(work, kNoWindow);
    const int n = work.seriesStore.observationCount;
    EXPECT_EQ(findPeriodLabel(work, 0, n - 1, c.typed), c.expected) << "graph X bound";
    EXPECT_EQ(matchPeriodLabel(work.seriesStore, c.typed), c.expected) << "forecast";
  }
}

// A loop value names an observation as its text would: the label written as it stands before
// an earlier label of the same number ("3" after "3.0"), on the compiled road as on the plain.
TEST_F(PanelPeriodFieldsTest, ALoopValueTakesTheLabelOfItsText) {
  const int column = findSeries(work, "Y");
  for (const bool plainRoad : {false, true}) {
    SCOPED_TRACE(plainRoad ? "plain road" : "compiled road");
    const char* labels[] = {"3.0", "3", "4", "5"};
    for (int t = 0; t < 4; ++t) {
      std::memset(work.seriesStore.periodLabels[t], ' ', kPeriodLabelSize - 1);
      std::memcpy(work.seriesStore.periodLabels[t], labels[t], std::strlen(labels[t]));
    }
    for (int t = 0; t < 12; ++t) work.seriesStore.values[t][column] = 0;
    work.statementState.plainRoadOnly = plainRoad ? 1 : 0;
    ASSERT_TRUE(run("REPITE I DESDE 3 HASTA 5\nOBS Y[I] = I\nFINREPITE"));
    work.statementState.plainRoadOnly = 0;
    EXPECT_EQ(seriesAt("Y", 0), 0);
    EXPECT_EQ(seriesAt("Y", 1), 3);
    EXPECT_EQ(seriesAt("Y", 2), 4);
    EXPECT_EQ(seriesAt("Y", 3), 5);
  }
}

}  // namespace
}  // namespace tarsil::testing
