// A small annual work (1990..1999) with the last regression "MC Y 1 X X(-1)" over 1992..1998 and its
// results, computed once with R, for the forecast's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "estimation/forecast/forecast.h"
#include "tests/support/headless_platform.h"
#include "workspace.h"

namespace tarsil {

// Reference values, computed once with R 4.x:
//   x <- c(1,3,2,5,4,6,8,7,9,10); y <- c(2.1,4.0,4.9,7.2,7.9,9.8,12.5,13.1,NA,NA)
//   xl <- c(NA, x[1:9]); d <- data.frame(y=y[2:8], x=x[2:8], xl=xl[2:8])
//   m <- lm(y ~ x + xl, d); coef(m); t(vcov(m)); scr <- sum(resid(m)^2)
//   p <- predict(m, data.frame(x=x[5:10], xl=xl[5:10]), se.fit=TRUE)
//   p$fit; p$se.fit; sqrt(scr/4 + p$se.fit^2)
//   A <- p$fit[1:4]; O <- y[5:8]; e <- A-O; ecm <- mean(e^2)
//   mean(abs(e)); ecm; cor(A,O); sqrt(ecm)/sqrt(mean(O^2))
//   sA <- sqrt(mean((A-mean(A))^2)); sO <- sqrt(mean((O-mean(O))^2))
//   (mean(A)-mean(O))^2/ecm; (sA-sO)^2/ecm
inline const std::vector<double> kX = {1, 3, 2, 5, 4, 6, 8, 7, 9, 10};
// Only eight values are given, so observations 8 and 9 stay absent, as the NA values in the R
// script.
inline const std::vector<double> kY = {2.1, 4.0, 4.9, 7.2, 7.9, 9.8, 12.5, 13.1};
// The coefficients come in the order of the regressor names below: 1, X, X(-1).
inline const std::vector<double> kBeta = {0.68101045296167328, 1.00418118466898942,
                                   0.67195121951219527};
// The 3×3 covariance matrix, row by row. It is symmetric, so the transpose in the R script changes
// nothing.
inline const std::vector<double> kCov = {0.1157264869064820179,  -0.0188346799159878515,
                                  -0.0013592037052774693, -0.0188346799159878515,
                                  0.0078963262878024697,  -0.0049837469193507395,
                                  -0.0013592037052774693, -0.0049837469193507395,
                                  0.0063429506246282128};
// The sum of squared residuals of the seven fitted observations.
inline const double kScr = 0.44581881533101142;
// Predictions for observations 4..9, R's x[5:10].
inline const double kPrediction[] = {8.0574912891986070,  9.3939024390243908,  12.7461672473867615,
                              13.0858885017421613, 14.4222996515679469, 16.7703832752613238};
// Standard errors of the fitted mean, p$se.fit.
inline const double kMeanDeviation[] = {0.19241133015578829, 0.15928528650981180, 0.23093844295753244,
                                 0.25491740213146763, 0.28306941661967899, 0.34771310844391473};
// Standard errors of one observation: sqrt(kScr/4 + se²), where 4 is 7 observations less 3
// coefficients.
inline const double kIndividualDeviation[] = {0.38532690511443995, 0.36990067089864231,
                                       0.40593998111593088, 0.42004474254799246,
                                       0.43770195162708408, 0.48203641938808156};

// Blank-fills kNameLength characters, copies the text and terminates at kNameLength. The size
// argument is ignored, so text must not be longer than kNameLength.
inline void pad(char* field, std::size_t size, const std::string& text) {
  std::memset(field, ' ', kNameLength);
  std::memcpy(field, text.data(), text.size());
  field[kNameLength] = '\0';
  (void)size;
}

class ForecastTest : public ::testing::Test {
 protected:
  // The period labels hold "1990".."1999" for the first ten observations and blanks elsewhere. The
  // recorded sample is observations 1..7, labelled 1991..1997, the same rows as R's y[2:8].
  void SetUp() override {
    work = std::make_unique<Workspace>();
    ASSERT_TRUE(createWorkStores(*work, kNoWindow));
    SeriesStore& store = work->seriesStore;
    store.dataType = kAnnual;
    store.observationCount = 10;
    for (int t = 0; t < kMaxObservations; ++t) {
      std::memset(store.periodLabels[t], ' ', kPeriodLabelSize - 1);
      store.periodLabels[t][kPeriodLabelSize - 1] = '\0';
      if (t < 10) std::memcpy(store.periodLabels[t], std::to_string(1990 + t).data(), 4);
    }
    addSeries("Y", kY);
    addSeries("X", kX);
    addMatrix("_BETA", 3, 1, kBeta);
    addMatrix("_COV", 3, 3, kCov);
    // Twelve characters plus the terminator fill the name field.
    std::strcpy(work->scalarTable.entries[0].name, "_SCR        ");  // stored names: 12, padded
    work->scalarTable.entries[0].value = kScr;
    work->scalarCount = 1;
    // The last regression's names are stored unpadded, unlike the table names.
    std::strcpy(work->lastRegression.lastDependentName, "Y");
    for (const char* name : {"1", "X", "X(-1)"})
      std::strcpy(work->lastRegression.lastRegressorNames[work->lastRegression.lastRegressorCount++], name);
    work->lastRegression.lastSampleFirst = 1;
    work->lastRegression.lastSampleLast = 7;
    work->settings.estimationSampleFirst = 1;
    work->settings.estimationSampleLast = 7;
  }
  // Only the values given are marked present, from observation 0 on.
  void addSeries(const std::string& name, const std::vector<double>& values) {
    SeriesStore& store = work->seriesStore;
    const int column = store.seriesCount++;
    pad(store.seriesNames[column], kNameFieldSize, name);
    for (std::size_t t = 0; t < values.size(); ++t) {
      store.values[t][column] = values[t];
      store.presence[t][column] = 1;
    }
  }
  void addMatrix(const std::string& name, int rows, int cols, const std::vector<double>& v) {
    MatrixEntry& entry = work->matrixTable.entries[work->matrixTable.count++];
    std::memset(entry.name, ' ', kNameLength);
    std::memcpy(entry.name, name.data(), name.size());
    entry.name[kNameLength] = '\0';
    entry.rows = static_cast<int16_t>(rows);
    entry.cols = static_cast<int16_t>(cols);
    // std::list keeps each block at a fixed address as more are added, so entry.values stays
    // valid. A vector could reallocate.
    blocks.push_back(v);
    entry.values = blocks.back().data();
  }
  // Each run writes into the shared result member.
  int run(ForecastOptions options) { return computeForecast(*work, kNoWindow, options, result); }
  std::string lastMessage() const {
    return platform.messages.empty() ? "" : platform.messages.back().text;
  }
  HeadlessPlatform platform;
  std::unique_ptr<Workspace> work;
  std::list<std::vector<double>> blocks;
  ForecastResult result;
};

}  // namespace tarsil
