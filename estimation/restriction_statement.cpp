// The statement CHN: "CHN IR n" announces n restrictions, "CHN MR k text" gives restriction
// k, "CHN FR n" runs the test on the n restrictions received.
#include <algorithm>
#include <cstdio>
#include <string>

#include "estimation/restriction_test.h"
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {
namespace {

void refuse(RestrictionState& state, WindowHandle owner, const std::string& text, int point) {
  state.restrictionStateReady = 0;
  showMessage(owner, text + ". Pto " + std::to_string(point), "Proceso cancelado",
              MessageIcon::kInformation, MessageButtons::kOk);
}

void resetCounts(RestrictionState& state) {
  state.phase = RestrictionPhase::kIr;
  state.declaredRestrictionCount = 0;
  state.receivedRestrictionCount = 0;
  state.finalRestrictionCount = 0;
  state.restrictionNumbers.fill(0);
}

// The next word from `at`: expression characters and "_" up to a delimiter or operator; a
// lone delimiter or operator when the word would be empty.
std::string readWord(const std::string& line, std::size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  std::string word;
  while (at < line.size()) {
    const char c = line[at];
    if (isRestrictionDelimiter(c) != 0 || isMatrixOperatorChar(c) != 0) break;
    if (isExpressionChar(c) == 0 && c != '_') break;
    word += c;
    ++at;
  }
  if (word.empty() && at < line.size() && line[at] != ' ') word = line[at++];
  return word;
}

// The whole number at the start of the word (the word already passed isNumber).
int wholeNumber(const std::string& word) {
  long value = 0;
  std::size_t i = word[0] == '-' ? 1 : 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
    value = std::min(value * 10 + (word[i] - '0'), 1000000L);
  return static_cast<int>(word[0] == '-' ? -value : value);
}

std::string bracketed(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += "[" + std::to_string(n) + "]";
  return text;
}

}  // namespace

int runRestrictionStatement(Workspace& work, StatementLines& lines, int position,
                            WindowHandle owner) {
  RestrictionState& state = work.statementState.restriction;
  if (state.restrictionStateReady == 0) {
    state.restrictionStateReady = 1;
    resetCounts(state);
  }
  const std::string line = lines.current();
  std::size_t at = static_cast<std::size_t>(std::max(position, 0));
  const std::string form = readWord(line, at);
  if (form == "IR") {
    resetCounts(state);
  } else if (form == "MR") {
    state.phase = RestrictionPhase::kMr;
  } else if (form == "FR") {
    state.phase = RestrictionPhase::kFr;
  } else {
    refuse(state, owner, "Introduzca factor restricciones: [" + form + "]", 2663);
    return 0;
  }
  const std::string count = readWord(line, at);
  if (isNumber(count) == 0) {
    refuse(state, owner, "Introduzca número restricciones: [" + count + "]", 2664);
    return 0;
  }
  const int n = wholeNumber(count);
  // At most 11 restrictions fit the test's tables.
  if (n < 1 || n > kMaxRestrictions) {
    refuse(state, owner, "Número restricciones no válido: [" + count + "]", 2668);
    return 0;
  }
  switch (state.phase) {
    case RestrictionPhase::kIr:
      state.declaredRestrictionCount = n;
      return 1;
    case RestrictionPhase::kMr: {
      const int received = state.receivedRestrictionCount;
      if (received >= kMaxRestrictions) {
        refuse(state, owner,
               "Secuencia de restricciones no válidas: " + bracketed({received + 1, n}), 2665);
        return 0;
      }
      state.restrictionNumbers[static_cast<std::size_t>(received)] = n;
      state.receivedRestrictionCount = received + 1;
      if (n != state.receivedRestrictionCount) {
        refuse(state, owner,
               "Secuencia de restricciones no válidas: " +
                   bracketed({state.receivedRestrictionCount, n}),
               2665);
        return 0;
      }
      const std::string text = at < line.size() ? line.substr(at) : std::string();
      // The limit is on the restriction as typed: the blanks that part it from its number
      // (two where the dialog writes the statement) do not count.
      const std::size_t typed = std::min(text.find_first_not_of(' '), text.size());
      int characters = 0;
      for (std::size_t i = typed; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
      if (characters > kRestrictionTextLength) {
        refuse(state, owner, "Restricción demasiado larga: [" + std::to_string(n) + "]", 2667);
        return 0;
      }
      state.statementRestrictionTexts[static_cast<std::size_t>(n - 1)] = text;
      return 1;
    }
    case RestrictionPhase::kFr:
      state.finalRestrictionCount = n;
      state.restrictionCount = n;
      if (state.receivedRestrictionCount == n && state.declaredRestrictionCount == n)
        return runRestrictionTest(work, owner, state.statementRestrictionTexts);
      refuse(state, owner,
             "Secuencia de restricciones no válidas: " +
                 bracketed({state.receivedRestrictionCount, n, state.declaredRestrictionCount}),
             2666);
      return 0;
  }
  return 0;
}

}  // namespace tarsil
