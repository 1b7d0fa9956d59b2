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
    if (last.lastMethodCode != kStatementMcp) return;
    const int rows = last.lastSampleLast - last.lastSampleFirst + 1;
    const std::vector<double>& weights = last.dataRead.weights;
    // Weights all above 0 change neither which rows count nor the residuals' signs: the
    // statistics then take the unweighted loops.
    if (last.lastWeightsPositive == 1) return;
    if (last.regressionExists == 1 && last.weightedRegression == 1 && rows > 0 &&
        weights.size() >= static_cast<std::size_t>(rows)) {
      values_ = weights.data();
      first_ = last.lastSampleFirst;
      last_ = last.lastSampleLast;
      counted_ = last.lastCountedObservations;
    }
  }

  bool weighted() const { return values_ != nullptr; }
  // The weights of first..last (w[t - first] for observation t), when the regression read
  // them all; null otherwise.
  const double* over(int first, int last) const {
    if (values_ == nullptr || first < first_ || last > last_ || first > last) return nullptr;
    return values_ + (first - first_);
  }
  // The weight of observation t; 1 outside a weighted regression's sample.
  double at(int t) const {
    return values_ != nullptr && t >= first_ && t <= last_ ? values_[t - first_] : 1.0;
  }
  bool counts(int t) const { return at(t) != 0.0; }
  // The observations of first..last that count.
  int counted(int first, int last) const {
    if (values_ != nullptr && first == first_ && last == last_) return counted_;
    const double* w = over(first, last);
    if (w == nullptr) {
      if (values_ == nullptr) return last - first + 1;
      int count = 0;
      for (int t = first; t <= last; ++t) count += counts(t) ? 1 : 0;
      return count;
    }
    int count = 0;
    for (int i = 0; i <= last - first; ++i) count += w[i] != 0.0 ? 1 : 0;
    return count;
  }

 private:
  const double* values_ = nullptr;
  int first_ = 0;
  int last_ = -1;
  int counted_ = 0;
};

}  // namespace tarsil
