// Stand-ins, for these tests only, of services whose providers are not in the libraries yet:
// the shell's grid refresh and "No ensamblada" box, the report's entries (recording what the
// report would read), and a small column evaluator and brace-list builder covering the
// statements the engine generates. Weak, so real definitions win where they are linked.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "services.h"
#include "tests/estimation/engine_fixture.h"

namespace tarsil {

ReportCapture* reportCapture = nullptr;

__attribute__((weak)) int fillSeriesGrid(Workspace&, WindowHandle) { return 0; }
__attribute__((weak)) void showNotAssembled(WindowHandle owner) {
  showMessage(owner, "No ensamblada", "Opción del menú");
}
__attribute__((weak)) int chooseDecimals(int* decimals, WindowHandle) {
  *decimals = 4;
  return 0;
}

__attribute__((weak)) int showRegressionReport(Workspace& work, WindowHandle, int reportCode,
                                               int first, int last) {
  if (reportCapture != nullptr) reportCapture->take(work, reportCode, first, last);
  return 0;
}

__attribute__((weak)) int computeResidualSeries(Workspace& work, WindowHandle, std::string_view,
                                                int, int, int, std::string_view) {
  if (reportCapture != nullptr) ++reportCapture->residualSeriesCalls;
  (void)work;
  return 0;
}

__attribute__((weak)) int isExpressionChar(char c) {
  if (c == ' ') return 1;
  if (c < '(' || c > '|') return 0;
  return c == ',' || c == ';' || c == '[' || c == '\\' || c == ']' || c == '_' || c == '`' ? 0 : 1;
}

__attribute__((weak)) int isNumber(std::string_view word) {
  if (word.empty()) return 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= '0' && c <= '9') || c == '.') continue;
    if (c == '-' && i == 0 && word.size() >= 2) continue;
    return 0;
  }
  return 1;
}

__attribute__((weak)) int isSeriesName(const Workspace& work, std::string_view word) {
  if (work.statementState.seriesNamesAllowed == 0 || word.empty() || word.size() > 12) return 0;
  return findSeries(work, word) >= 0 ? 1 : 0;
}

__attribute__((weak)) int isScalarName(const Workspace& work, std::string_view word) {
  if (!word.empty() && word[0] == '-') word.remove_prefix(1);
  if (word.empty() || word.size() > 12) return 0;
  return findScalar(work, word) >= 0 ? 1 : 0;
}

__attribute__((weak)) int computeProbability(char kind, double statistic, double df1, double df2,
                                             double* probability, WindowHandle) {
  if (kind == 't') {
    if (!(df1 > 0)) { *probability = 0; return 0; }
    boost::math::students_t t(df1);
    *probability = 2 * boost::math::cdf(boost::math::complement(t, std::fabs(statistic)));
    return 1;
  }
  if (kind == 'f') {
    if (!(df1 > 0) || !(df2 > 0)) { *probability = 0; return 0; }
    if (!(statistic > 0)) { *probability = 1; return 1; }
    boost::math::fisher_f f(df1, df2);
    *probability = boost::math::cdf(boost::math::complement(f, statistic));
    return 1;
  }
  return 1;
}

namespace {

// The evaluated column of the stand-in evaluator.
struct Column {
  std::vector<double> values;
  std::vector<char> valid;
  int first = 0;
  int last = -1;
  int shift = 0;
};
Column lastColumn;

std::string trim(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool atom(const Workspace& work, const std::string& word, int t, double& value, bool& valid) {
  const int column = findSeries(work, word);
  const SeriesStore& store = work.seriesStore;
  if (column >= 0) {
    valid = t >= 0 && t < kMaxObservations && store.presence[t][column] != 0;
    value = valid ? store.values[t][column] : 0.0;
    return true;
  }
  const int scalar = findScalar(work, word);
  if (scalar >= 0) {
    value = work.scalarTable.entries[scalar].value;
    valid = true;
    return true;
  }
  if (isNumber(word)) {
    value = std::strtod(word.c_str(), nullptr);
    valid = true;
    return true;
  }
  return false;
}

}  // namespace

// Forms: NAME, NUMBER, NAME(k), NAME[label], A/B, A*B.
__attribute__((weak)) int evaluateExpression(Workspace& work, StatementLines& lines, int& position,
                                             int first, int last) {
  const std::string text = trim(lines.current().substr(static_cast<std::size_t>(position)));
  lastColumn = Column{};
  lastColumn.first = first;
  lastColumn.last = last;
  const int rows = last - first + 1;
  lastColumn.values.assign(rows, 0.0);
  lastColumn.valid.assign(rows, 0);
  std::string left = text, right;
  char op = 0;
  int shift = 0;
  int pick = -1;
  const std::size_t paren = text.find('(');
  const std::size_t bracket = text.find('[');
  const std::size_t slash = text.find_first_of("/*");
  if (paren != std::string::npos) {
    left = text.substr(0, paren);
    shift = std::atoi(text.c_str() + paren + 1);
    lastColumn.shift = shift;
  } else if (bracket != std::string::npos) {
    left = text.substr(0, bracket);
    const std::string label = text.substr(bracket + 1, text.find(']') - bracket - 1);
    for (int t = 0; t < kMaxObservations; ++t) {
      if (trim(work.seriesStore.periodLabels[t]) == label) { pick = t; break; }
    }
    if (pick < 0) {
      showMessage(kNoWindow, "Error en el cálculo. Pto 1", "Proceso cancelado");
      return 0;
    }
  } else if (slash != std::string::npos) {
    op = text[slash];
    left = trim(text.substr(0, slash));
    right = trim(text.substr(slash + 1));
  }
  for (int i = 0; i < rows; ++i) {
    const int t = first + i;
    double a = 0, b = 1;
    bool va = false, vb = true;
    if (!atom(work, trim(left), pick >= 0 ? pick : t + shift, a, va)) {
      showMessage(kNoWindow, "Función desconocida [" + left + "]", "Proceso cancelado");
      return 0;
    }
    if (op != 0 && !atom(work, right, t, b, vb)) return 0;
    double value = a;
    if (op == '/') value = b != 0 ? a / b : 0;
    if (op == '*') value = a * b;
    lastColumn.values[i] = value;
    lastColumn.valid[i] = va && vb;
  }
  return 1;
}

__attribute__((weak)) int storeSeriesResult(Workspace& work) {
  const char* name = work.statementState.seriesTargetName;
  if (findMatrix(work, name) >= 0 || findScalar(work, name) >= 0) return 0;
  if (findSeries(work, name) < 0 && work.seriesStore.seriesCount >= kMaxSeriesByStatements) return 0;
  std::vector<bool> valid(lastColumn.valid.begin(), lastColumn.valid.end());
  if (lastColumn.shift < 0) {
    for (int i = 0; i < static_cast<int>(valid.size()); ++i) {
      if (lastColumn.first + i < -lastColumn.shift) valid[i] = false;
    }
  }
  if (lastColumn.shift > 0) {
    for (int i = 0; i < static_cast<int>(valid.size()); ++i) {
      if (i >= static_cast<int>(valid.size()) - lastColumn.shift) valid[i] = false;
    }
  }
  std::unique_ptr<bool[]> flags(new bool[valid.size() + 1]);
  for (std::size_t i = 0; i < valid.size(); ++i) flags[i] = valid[i];
  return storeResultSeries(work, kNoWindow, name, lastColumn.first,
                           static_cast<int>(valid.size()), lastColumn.values.data(),
                           flags.get()) == 0 ? 1 : 0;
}

// Brace lists only: "{A B 1 }" over first..last.
__attribute__((weak)) int runMatrixStatement(Workspace& work, StatementLines& lines, int position,
                                             WindowHandle owner, int first, int last) {
  std::string text = trim(lines.current().substr(static_cast<std::size_t>(position)));
  if (text.empty() || text[0] != '{') return 0;
  text = text.substr(1, text.find('}') - 1);
  std::vector<std::string> items;
  std::string item;
  for (char c : text + " ") {
    if (c == ' ') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  const int rows = last - first + 1;
  const int cols = static_cast<int>(items.size());
  if (rows * cols > 40000) {
    showMessage(owner, "Escoja matrices mas pequeñas o quite regresores. Pto 62", "Proceso cancelado");
    return 0;
  }
  std::vector<double> values(static_cast<std::size_t>(rows) * cols);
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i) {
      double v = 0;
      bool valid = false;
      if (!atom(work, items[j], first + i, v, valid)) return 0;
      if (!valid) {
        showMessage(owner, "Existen valores missing. Pto 62", "Proceso cancelado");
        return 0;
      }
      values[static_cast<std::size_t>(i) * cols + j] = v;
    }
  }
  double* block = prepareResultMatrix(work, owner, work.statementState.matrixTargetName, rows, cols);
  if (block == nullptr) return 0;
  std::copy(values.begin(), values.end(), block);
  return 1;
}

}  // namespace tarsil
