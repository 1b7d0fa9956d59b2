// The model tests' pieces that the engine calls and that tests check on their own.
#pragma once

#include <vector>

#include "estimation/estimation_run.h"

namespace tarsil {

// --- Rank test ------------------------------------------------------------------------------
// Ranks from 1: the position, in the values sorted by the exchange sort (by absolute value
// when `absolute`), of the first value exactly equal to each one. Equal values share the
// lowest position of their group.
std::vector<double> rankValues(const std::vector<double>& values, bool absolute);

struct RankCorrelation {
  double root = 0.0;         // sqrt of the product of the two sums of squares
  double correlation = 0.0;  // r
  double t = 0.0;
  double freedom = 0.0;      // n - 2
  double probability = 0.0;  // P(|T| > |t|)
  bool correlationDefined = false;  // a constant ranking has none
  bool tDefined = false;            // |r| = 1 or n - 2 <= 0 give none
};
// The rank correlation of the ordering values with the absolute residuals and its t test.
RankCorrelation computeRankCorrelation(const std::vector<double>& ordering,
                                       const std::vector<double>& residuals);

// --- White test (method 12) -------------------------------------------------------------------
// Reads the words PC and RA after the verb, makes "_RESCUAD" and writes the auxiliary
// equation ("_RESCUAD" and the last regression's regressors) as the current line, reading
// position 0. 1 done; 0 after its message.
int prepareWhiteTest(EstimationRun& run);
// Adds the constant when missing, the squares and (with PC) cross products of the regressors,
// drops regressors zero over the sample or equal to an earlier one relative to their sizes.
// 1 done; 0 after its message.
int expandWhiteRegressors(EstimationRun& run);
// Leaves out of the auxiliary regression its column `column`, which the fit found to be a
// combination of the earlier columns over the rows that count (zero there, or spanned by
// them): from the design "_XIND" (n rows of k columns, closed up in place), from the terms and
// the names the report shows; its temporary series goes with it. k becomes k - 1. False, with
// nothing changed, when there is no such column to leave out.
bool dropDependentWhiteColumn(EstimationRun& run, int column, int n, int& k);
// With more auxiliary columns than a regression takes: leaves out, before the design is built,
// each column that the earlier ones span over the sample's rows that count (as the fit would
// one by one), so that the limit counts the columns kept. Nothing is left out when a value or
// a weight is missing or not finite: the limit then counts every column.
void dropSpannedWhiteColumns(EstimationRun& run);
// "Contraste de White: la regresión auxiliar tendría N regresores; el máximo es M"; returns 0.
int refuseWhiteRegressorCount(EstimationRun& run);
// n R^2 of the auxiliary regression, its degrees of freedom and chi-square probability as
// "_TM11", "_TM12", "_TM13". 1 done; 0 after its message.
int storeWhiteStatistic(EstimationRun& run, int observations);

// --- Goldfeld-Quandt (method 11) ----------------------------------------------------------------
// The F statistic of the two sub-sample regressions; its probability as "_ESTFG".
int storeGoldfeldQuandtStatistic(EstimationRun& run);

}  // namespace tarsil
