// Regressor terms of the last regression read back as the estimation read them, for what
// evaluates the equation again after it ran (the forecast, the residuals "_RESN").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel_rows.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

// A number or a scalar (a constant column), a series, a shifted series "X(-1)" / "X(+1)", or a
// series at one labelled observation "X[1990]".
struct RegressorTerm {
  double constant = 0;
  int column = -1;  // -1: a constant
  int shift = 0;
  int fixedObservation = -1;
};

// The term of `text`, or nothing with `missingName` naming what no longer exists.
std::optional<RegressorTerm> readRegressorTerm(const Workspace& work, const std::string& text,
                                               std::string& missingName);

// The term's value at observation t, or nothing where it is missing. In a panel work
// (`panel` given) a shift moves within t's individual, and nothing is read where the
// individual has no observation there.
std::optional<double> regressorTermValue(const SeriesStore& store, const RegressorTerm& term,
                                         int t, const PanelRows* panel = nullptr);

// At most `count` names of a "#"-joined list, trimmed; the last may lack its "#".
std::vector<std::string> splitRegressorNames(std::string_view joined, int count);

// The terms of every name, or nothing after "Se ha borrado la variable <name>. Pto 1".
std::optional<std::vector<RegressorTerm>> readRegressorTerms(
    const Workspace& work, WindowHandle owner, const std::vector<std::string>& names);

// Every term's value at observation t into `values` (one per term); false where one is
// missing, which leaves the observation out of what evaluates the equation.
bool regressorTermValues(const SeriesStore& store, const std::vector<RegressorTerm>& terms,
                         int t, std::vector<double>& values, const PanelRows* panel = nullptr);

}  // namespace tarsil
