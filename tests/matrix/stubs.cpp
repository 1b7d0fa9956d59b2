// Stand-ins, for these tests only, of the column evaluator's character and word tests while
// that part is not in the library. Weak, so the real definitions win once they are linked.
#include <string_view>

#include "services.h"

namespace tarsil {

__attribute__((weak)) int isExpressionChar(char c) {
  if (c == ' ') return 1;
  if (c < '(' || c > '|') return 0;
  return c == ',' || c == ';' || c == '[' || c == '\\' || c == ']' || c == '_' || c == '`' ? 0 : 1;
}

__attribute__((weak)) int isDelimiterChar(char c) { return c == ' ' || c == '(' || c == ')' ? 1 : 0; }

__attribute__((weak)) int isMatrixOperatorChar(char c) {
  return c == '\'' || c == '$' || c == '+' || c == '*' || c == '/' || c == '-' ? 1 : 0;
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

}  // namespace tarsil
