// The weights of the last regression when it was weighted (MCP), as it read them: the tests on
// its residuals and the windows that show them count only the rows whose weight is not 0,
// and take each residual as |w|·e, the regression's own residual whatever the weight's sign.
#pragma once

#include <cstddef>

#include "workspace.h"

namespace tarsil {

class LastRegressionWeights {
 public:
  explicit LastRegressionWeights(const Workspace& work) {
    const LastRegression& last = work.lastRegression;
    const int rows = last.lastSampleLast - last.lastSampleFirst + 1;
    const std::vector<double>& weights = last.dataRead.weights;
    if (last.regressionExists == 1 && last.lastMethodCode == kStatementMcp &&
        last.weightedRegression == 1 && rows > 0 &&
        weights.size() >= static_cast<std::size_t>(rows)) {
      values_ = weights.data();
      first_ = last.lastSampleFirst;
      last_ = last.lastSampleLast;
    }
  }

  bool weighted() const { return values_ != nullptr; }
  // The weight of observation t; 1 outside a weighted regression's sample.
  double at(int t) const {
    return values_ != nullptr && t >= first_ && t <= last_ ? values_[t - first_] : 1.0;
  }
  bool counts(int t) const { return at(t) != 0.0; }
  // The residual w·e of a weighted regression at t as |w|·e.
  double residual(int t, double weightedResidual) const {
    return at(t) < 0 ? -weightedResidual : weightedResidual;
  }
  // The observations of first..last that count.
  int counted(int first, int last) const {
    if (values_ == nullptr) return last - first + 1;
    int count = 0;
    for (int t = first; t <= last; ++t) count += counts(t) ? 1 : 0;
    return count;
  }

 private:
  const double* values_ = nullptr;
  int first_ = 0;
  int last_ = -1;
};

}  // namespace tarsil
