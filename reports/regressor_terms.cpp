// Reading a regressor term back from its name in the last regression's record.
#include "reports/regressor_terms.h"

#include <cstring>
#include <stdexcept>

#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

// A number as the language writes one: digits and ".", with an optional leading "-".
std::optional<double> numberTerm(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  try {
    return std::stod(std::string(text));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<RegressorTerm> readRegressorTerm(const Workspace& work, const std::string& text,
                                               std::string& missingName) {
  const SeriesStore& store = work.seriesStore;
  if (auto number = numberTerm(text)) return RegressorTerm{*number, -1, 0, -1};
  if (const int scalar = findScalar(work, trimmedText(text)); scalar >= 0)
    return RegressorTerm{work.scalarTable.entries[scalar].value, -1, 0, -1};
  std::string name = text;
  RegressorTerm term;
  const auto open = text.find_first_of("([");
  if (open != std::string::npos) {
    name = text.substr(0, open);
    const char close = text[open] == '(' ? ')' : ']';
    const auto end = text.find(close, open + 1);
    const std::string inside =
        trimmedText(text.substr(open + 1, end == std::string::npos ? std::string::npos
                                                                    : end - open - 1));
    if (text[open] == '(') {
      try {
        std::size_t used = 0;
        term.shift = std::stoi(inside, &used);
        if (used != inside.size()) throw std::invalid_argument(inside);
      } catch (...) {
        missingName = text;
        return std::nullopt;
      }
    } else {
      for (int t = 0; t < store.observationCount && t < kMaxObservations; ++t) {
        const char* label = store.periodLabels[t];
        if (trimmedText(std::string_view(label, strnlen(label, kPeriodLabelSize))) == inside) {
          term.fixedObservation = t;
          break;
        }
      }
      if (term.fixedObservation < 0) {
        missingName = text;
        return std::nullopt;
      }
    }
  }
  term.column = findSeries(work, trimmedText(name));
  if (term.column < 0) {
    missingName = trimmedText(name);
    return std::nullopt;
  }
  return term;
}

namespace {

// The value stored at row `at`, or nothing where the row is outside the store or missing.
inline std::optional<double> storedValue(const SeriesStore& store, const RegressorTerm& term,
                                         int at) {
  if (term.column < 0) return term.constant;
  if (at < 0 || at >= kMaxObservations || store.presence[at][term.column] == 0)
    return std::nullopt;
  return store.values[at][term.column];
}

// The row a term reads at observation t outside a panel work.
inline int plainRow(const RegressorTerm& term, int t) {
  return term.fixedObservation >= 0 ? term.fixedObservation : t + term.shift;
}

}  // namespace

std::optional<double> regressorTermValue(const SeriesStore& store, const RegressorTerm& term,
                                         int t, const PanelRows* panel) {
  int at = plainRow(term, t);
  if (panel != nullptr && term.column >= 0 && term.fixedObservation < 0 && term.shift != 0) {
    at = panel->source(t, term.shift);
  }
  return storedValue(store, term, at);
}

std::vector<std::string> splitRegressorNames(std::string_view joined, int count) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (static_cast<int>(names.size()) < count && start < joined.size()) {
    const auto end = joined.find('#', start);
    const auto piece = joined.substr(start, end == std::string_view::npos ? joined.size() - start
                                                                          : end - start);
    names.push_back(trimmedText(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

std::optional<std::vector<RegressorTerm>> readRegressorTerms(
    const Workspace& work, WindowHandle owner, const std::vector<std::string>& names) {
  std::vector<RegressorTerm> terms;
  for (const std::string& name : names) {
    std::string missing;
    auto term = readRegressorTerm(work, name, missing);
    if (!term) {
      showRefusal(owner, std::string(report_text::kVariableDeleted) + missing, 1);
      return std::nullopt;
    }
    terms.push_back(*term);
  }
  return terms;
}

bool regressorTermValues(const SeriesStore& store, const std::vector<RegressorTerm>& terms,
                         int t, std::vector<double>& values, const PanelRows* panel) {
  values.resize(terms.size());
  // Outside a panel work (the common case) each term reads its row directly.
  for (std::size_t j = 0; j < terms.size(); ++j) {
    const auto value = panel == nullptr ? storedValue(store, terms[j], plainRow(terms[j], t))
                                        : regressorTermValue(store, terms[j], t, panel);
    if (!value) return false;
    values[j] = *value;
  }
  return true;
}

}  // namespace tarsil
