// Series transformation (dialog 1214): Box-Cox, seasonal and non-seasonal differences of one
// series over the current sample, stored as a series of the work.
#pragma once

#include <string>
#include <vector>

#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kTransformationDialog = 1214;

struct TransformationRequest {
  bool boxCox = false;
  double lambda = 1.0;
  bool seasonal = false;
  int seasonalOrder = 0;
  bool nonSeasonal = false;
  int order = 0;
  int seasonLength = 12;
};

// The transformed values of `values` (with their presence) as the request asks: the result
// holds values.size() − L entries, L the observations the differences remove; an entry is
// missing where Box-Cox is undefined (y < 0, or y = 0 with λ ≤ 0), an input is missing, or a
// difference uses such a value.
struct TransformedValues {
  std::vector<double> values;
  std::vector<int> present;
  int removed = 0;  // L
};
TransformedValues transformValues(const std::vector<double>& values,
                                  const std::vector<int>& present,
                                  const TransformationRequest& request);

// λ as typed: a decimal number, or nothing when the text is not one.
bool readLambda(const std::string& text, double& lambda);

}  // namespace tarsil
