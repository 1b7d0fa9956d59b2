// Helpers shared by the model tests.
#include "estimation/test_support.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "estimation/test_messages.h"
#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "services.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"

namespace tarsil {

int evaluateIntoSeries(Workspace& work, StatementLines& lines, const std::string& text,
                       std::string_view target, int first, int last) {
  StatementState& state = work.statementState;
  // The guard holds the deeper level for the whole call. If it cannot be entered, nothing is
  // journalled or written.
  const NestedEvaluation nested(state, lines, text, state.evaluatorOwner);
  if (!nested.entered()) return 0;
  noteBeforeChange(work, ResultJournalEntry::Store::kSeries, target);
  // %.* copies just target.size() characters, because a string_view need not end in a null. A name
  // longer than the field is cut.
  std::snprintf(state.seriesTargetName, sizeof state.seriesTargetName, "%.*s",
                static_cast<int>(target.size()), target.data());
  int position = 0;
  // Evaluation starts at the beginning of the statement lines and covers observations first..last.
  int result = evaluateExpression(work, lines, position, first, last) ? 1 : 0;
  // An expression that gives nothing (an empty text, a character of no expression) failed
  // to evaluate: there is nothing to store.
  if (result == 1 && state.evaluatorDepth < 1) result = 0;
  // A refused store becomes -1, so callers can tell it apart from an evaluation that failed.
  if (result == 1 && storeSeriesResult(work) == 0) result = -1;
  // Only a series that was actually stored is reported as engine output.
  if (result == 1) noteEngineOutputSeries(work, target);
  return result;
}

// Words are runs of letters, digits, '_' and '.'. For example, "X1*2.5+LOG(Y)" gives X1, 2.5, LOG
// and Y; 2.5 is skipped as a number, and the others are looked up in upper case.
std::string firstUnknownName(const Workspace& work, std::string_view expression) {
  const auto wordCharacter = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
  };
  std::size_t i = 0;
  while (i < expression.size()) {
    if (expression[i] == '[') {  // an observation's label
      const std::size_t close = expression.find(']', i);
      // An unclosed bracket hides the rest of the expression, so no later word is reported.
      i = close == std::string_view::npos ? expression.size() : close + 1;
      continue;
    }
    if (!wordCharacter(expression[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < expression.size() && wordCharacter(expression[end])) ++end;
    std::string word(expression.substr(i, end - i));
    i = end;
    // A word that starts with a digit or '.', such as "2.5" or ".5", is a number and is not looked
    // up.
    if (std::isdigit(static_cast<unsigned char>(word[0])) != 0 || word[0] == '.') continue;
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Series first: the words of a weight or an ordering variable are mostly series.
    if (findSeries(work, word) >= 0 || isFunctionName(word.c_str()) != 0 ||
        findScalar(work, word) >= 0 || findMatrix(work, word) >= 0 ||
        isMatrixFunctionName(word.c_str()) != 0 || isLogicalOperator(word) != 0) {
      continue;
    }
    return word;
  }
  return std::string();
}

std::string unknownSeriesText(std::string_view name, std::string_view statement) {
  std::string text = "Serie no válida: [";
  text += name;
  text += "][";
  text += statement;
  text += ']';
  return text;
}

bool presentOver(const Workspace& work, int column, int first, int last) {
  // A negative column or a sample outside the store gives false. An empty range (first > last)
  // gives true.
  if (column < 0 || first < 0 || last >= kMaxObservations) return false;
  // Four rows' flags a step: the rows lie a store row apart, so one test of four saves branches.
  const int32_t(*presence)[kMaxSeries] = work.seriesStore.presence;
  int t = first;
  // For first=0 and last=9, two blocks check rows 0..7 and the tail loop checks rows 8..9.
  for (; t + 3 <= last; t += 4) {
    if ((presence[t][column] == 0) | (presence[t + 1][column] == 0) |
        (presence[t + 2][column] == 0) | (presence[t + 3][column] == 0)) {
      return false;
    }
  }
  for (; t <= last; ++t) {
    if (presence[t][column] == 0) return false;
  }
  return true;
}

void showNotice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, test_text::kNotice, MessageIcon::kInformation, MessageButtons::kOk);
}

// The pattern must hold exactly two int conversions, and anything beyond 159 characters is cut.
std::string formatNumbers(std::string_view pattern, int first, int second) {
  char buffer[160];
  const std::string format(pattern);
  std::snprintf(buffer, sizeof buffer, format.c_str(), first, second);
  return buffer;
}

std::string formatTextNumber(std::string_view pattern, std::string_view text, int number) {
  char buffer[160];
  const std::string format(pattern);
  // The text is copied so that %s receives a null-terminated string.
  std::snprintf(buffer, sizeof buffer, format.c_str(), std::string(text).c_str(), number);
  return buffer;
}

}  // namespace tarsil
