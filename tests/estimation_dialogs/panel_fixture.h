// Panel works for the tests of lags within individuals: the Grunfeld panel (10 firms,
// 1935-1954) stored individual by individual or period by period, and a small unbalanced panel
// of three individuals in either order.
// grunfeld.csv is the Grunfeld panel as gretl ships it, exported with
//   open grunfeld
//   store grunfeld.csv invest value kstock firm year
// (codes renamed INV, VAL, KST, FIRM, YEAR), one firm after another.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/estimation_dialogs/dialogs_fixture.h"

namespace tarsil::testing {

inline constexpr int kFirms = 10;
inline constexpr int kYears = 20;
inline constexpr int kFirstYear = 1935;

inline const bool kForms[] = {true, false};
inline const char* formName(bool byIndividual) {
  return byIndividual ? "individual first" : "period first";
}

class PanelTest : public DialogsTest {
 protected:
  FixtureColumns data;
  bool individualFirst = true;

  // A constant annual panel of the ten firms over 1935-1954, stored individual by individual
  // or period by period.
  void loadPanel(bool byIndividual) {
    individualFirst = byIndividual;
    data = readFixtureColumns("estimation/grunfeld.csv");
    ASSERT_EQ(data.columns.size(), 5u);
    ASSERT_EQ(data.columns[0].size(), static_cast<std::size_t>(kFirms * kYears));
    work.seriesStore.dataType = kPanel;
    PanelStructure& panel = work.panelStructure;
    resetPanelStructure(panel);
    panel.count = kFirms;
    panel.periodKind = 1;
    panel.firstConcept = byIndividual ? 1 : 0;
    std::snprintf(work.seriesStore.rangeText, sizeof work.seriesStore.rangeText, "1935#1954");
    initNewWork(work, kNoWindow);
    ASSERT_EQ(work.seriesStore.observationCount, kFirms * kYears);
    ASSERT_EQ(label(row(3, 1954)), byIndividual ? "3-1954" : "1954-3");
    for (std::size_t j = 0; j < 3; ++j) {
      std::vector<double> stored(data.columns[j].size());
      for (std::size_t i = 0; i < stored.size(); ++i) {
        const int firm = static_cast<int>(data.columns[3][i]);
        const int year = static_cast<int>(data.columns[4][i]);
        stored[static_cast<std::size_t>(row(firm, year))] = data.columns[j][i];
      }
      addSeries(data.codes[j], stored);
    }
    recomputeSample(work);
  }

  // An unbalanced panel of the variable forms, 1990-1992: individual 3 has 1990 and 1992 but
  // not 1991 (individual first), or period 1991 holds individuals 1 and 2 only (period first).
  // Returns each (individual, year)'s row; X = 10000 individual + year.
  std::map<std::pair<int, int>, int> loadUnbalancedPanel(bool byIndividual) {
    individualFirst = byIndividual;
    work.seriesStore.dataType = kPanel;
    PanelStructure& panel = work.panelStructure;
    resetPanelStructure(panel);
    panel.variableMode = 1;
    panel.firstConcept = byIndividual ? 1 : 0;
    panel.count = 3;
    if (byIndividual) {
      const int periods[3] = {3, 3, 2};
      const char* texts[3][3] = {{"1990", "1991", "1992"}, {"1990", "1991", "1992"},
                                 {"1990", "1992", ""}};
      for (int g = 0; g < 3; ++g) {
        PanelIndividualGroup& group = panel.individualGroups[g];
        group.individual = g + 1;
        group.periodCount = periods[g];
        for (int p = 0; p < periods[g]; ++p) {
          std::snprintf(group.periods[p], sizeof group.periods[p], "%s", texts[g][p]);
        }
      }
    } else {
      const int counts[3] = {3, 2, 3};
      const char* texts[3] = {"1990", "1991", "1992"};
      for (int e = 0; e < 3; ++e) {
        panel.periodEntries[e].individualCount = counts[e];
        std::snprintf(panel.periodEntries[e].period, sizeof panel.periodEntries[e].period, "%s",
                      texts[e]);
      }
    }
    initNewWork(work, kNoWindow);
    const int rows = work.seriesStore.observationCount;
    EXPECT_EQ(rows, 8);
    std::map<std::pair<int, int>, int> rowOf;
    std::vector<double> x(static_cast<std::size_t>(rows));
    for (int t = 0; t < rows; ++t) {
      int individual = 0;
      int year = 0;
      const std::string text = label(t);
      EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d", byIndividual ? &individual : &year,
                            byIndividual ? &year : &individual),
                2)
          << text;
      rowOf[{individual, year}] = t;
      x[static_cast<std::size_t>(t)] = 10000.0 * individual + year;
    }
    EXPECT_EQ(rowOf.size(), 8u);
    addSeries("X", x);
    recomputeSample(work);
    return rowOf;
  }

  int row(int firm, int year) const {
    return individualFirst ? (firm - 1) * kYears + (year - kFirstYear)
                           : (year - kFirstYear) * kFirms + (firm - 1);
  }
  std::string label(int t) const {
    std::string text(work.seriesStore.periodLabels[t]);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The fixture's value of a code (0 INV, 1 VAL, 2 KST) for a firm and year.
  double value(int code, int firm, int year) const {
    return data.columns[static_cast<std::size_t>(code)]
                       [static_cast<std::size_t>((firm - 1) * kYears + (year - kFirstYear))];
  }
  bool present(const std::string& name, int t) const {
    return work.seriesStore.presence[t][findSeries(work, name)] != 0;
  }
  bool runOver(const std::string& text, int first, int last) {
    runStatements(work, kNoWindow, 0, text, first, last);
    return work.statementState.statementRunFailed == 0;
  }
};

}  // namespace tarsil::testing
