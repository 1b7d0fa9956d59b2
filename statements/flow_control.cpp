// Flow control: REPITE, MIENTRAS and SI blocks with ROMPE and CONTINUA. A block's lines are
// read from the block text once per block run, and each statement line once per loop with
// the loop value as the one thing that changes from pass to pass (flow_lines.cpp); the
// headers' conditions are read and compared in flow_conditions.cpp. An SI part not taken
// whose lines were all seen to be statement lines is passed over whole.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "statements/flow_control.h"

namespace tarsil {
namespace flow {
namespace {

// A REPITE loop's counter: numeric steps in doubles, quarterly and monthly steps in whole
// (year, period) numbers so that each value equals its period label's value.
struct RepiteCounter {
  double value = 0.0;
  double bound = 0.0;
  double step = 1.0;
  int periods = 0;  // 4 quarterly, 12 monthly, 0 numeric
  double year = 0.0;
  long sub = 0;
  double boundYear = 0.0;
  long boundSub = 0;
};

// The enclosing loop of an SI block.
struct LoopContext {
  int kind = kRepite;
  double value = 0.0;
};

enum class SiEnd { kFailed, kEnded, kToLoopEnd };

// Each line of a block shows the hourglass; asked for again only after something may have
// changed the cursor.
void showHourglass(Flow& f) {
  if (f.hourglassShown) return;
  setCursor(CursorShape::kHourglass);
  f.hourglassShown = true;
}

// Finds the line that closes a block begun at `from`. An SI block refuses an SI line inside
// it before any line runs. false after the message.
bool findEndLine(Flow& f, int kind, std::size_t from, BlockLine& endLine) {
  const std::string_view endWord =
      kind == kRepite ? "FINREPITE" : kind == kMientras ? "FINMIENTRAS" : "FINSI";
  std::size_t offset = from;
  LineAtHand line;
  std::string lastLine;
  while (takeBlockLine(f, offset, Substitution{}, line)) {
    std::size_t pos = 0;
    const std::string_view word = nextWord(line.text, pos);
    if (word.empty() || word[0] == ';') continue;
    lastLine = line.text;
    if (word == endWord) {
      endLine.start = line.start;
      endLine.end = line.end;
      endLine.text = std::string(line.text);
      return true;
    }
    if (kind == kSi && word == "SI") {
      refuseLine(f, word, line.text);
      return false;
    }
  }
  refuse(f, "No se ha cerrado el bucle: [" + lastLine.substr(0, kLineField) + "]", 7);
  return false;
}

// The value of a (year, period) pair, read back from its label text.
double periodValue(double year, long sub, int periods) {
  char text[64];
  std::snprintf(text, sizeof text, periods == 4 ? "%.0f.%ld" : "%.0f.%02ld", year, sub);
  return readLoopNumber(text);
}

void splitPeriod(double value, int periods, double& year, long& sub) {
  year = std::trunc(value);
  const double scale = periods == 4 ? 10.0 : 100.0;
  const double fraction = (value - year) * scale;
  sub = std::isfinite(fraction) ? std::lround(fraction) : 0;
  if (sub < 0) sub = 0;
}

// The step rule at FINREPITE: true when another pass follows. A step that no longer moves
// the value ends the loop.
bool advanceRepite(RepiteCounter& c) {
  if (c.periods != 0) {
    double year = c.year;
    long sub = c.sub + 1;
    if (sub > c.periods) {
      if (year + 1.0 == year) return false;
      year += 1.0;
      sub = 1;
    }
    if (year > c.boundYear || (year == c.boundYear && sub > c.boundSub)) return false;
    c.year = year;
    c.sub = sub;
    c.value = periodValue(year, sub, c.periods);
    return true;
  }
  const double next = c.value + c.step;
  if (next == c.value) return false;
  if (c.step > 0 ? next <= c.bound : next >= c.bound) {
    c.value = next;
    return true;
  }
  return false;
}

// Whether an SI block's part not taken may be passed over at this pass: each of its lines
// that holds the loop value still fits in a line with this pass's value.
bool passOver(Flow& f, const SiHeaderRead& read, const Substitution& substitution) {
  if (read.passValued.empty()) return true;
  if (!substitution.loopValue) return false;
  const std::size_t valueLength = loopValueOf(f, substitution.value).length;
  for (const ValuedLine& valued : read.passValued) {
    if (valued.length + valued.marks * (valueLength - 1) > kLineField) return false;
  }
  return true;
}

// Notes a line met in an SI block's part not taken: false when the part cannot be passed
// over (a line other than a comment, a statement line or the end line; an estimation; a head
// read from this pass's text). A statement line holding the loop value is kept for the
// length check of later passes.
bool notePassedLine(std::vector<ValuedLine>& valued, const LineAtHand& line,
                    const LineHead& head, bool end) {
  const CachedLine* c = line.cached;
  if (c == nullptr) return false;
  const bool plain = &head == &c->plainHead;
  if (!plain && &head != &c->valueHead) return false;
  if (head.kind == LineKind::kSkip || end) return true;
  if (head.kind != LineKind::kVerb || head.estimation) return false;
  if (!plain) valued.push_back(ValuedLine{c->templateText.size(), c->marks});
  return true;
}

// What an SI block walks its lines with, kept by the loop around it for all its passes.
struct SiWalk {
  LineAtHand line;
  LineHead scratch;
  BlockLine endLine;
};

SiEnd runSiBlock(Flow& f, LineAtHand& headerLine, const Substitution& substitution,
                 std::size_t bodyStart, const LoopContext* loop, std::size_t& endOffset,
                 SiWalk& walk);

// The passes of a REPITE or MIENTRAS loop. The end line decides whether a pass follows.
template <typename SubstitutionRule, typename EndRule>
int runLoopPasses(Flow& f, int kind, std::size_t bodyStart, const BlockLine& endLine,
                  SubstitutionRule&& substitutionRule, const LoopContext& context,
                  EndRule&& endRule, std::size_t& consumed) {
  std::size_t offset = bodyStart;
  LineAtHand line;
  LineHead scratch;
  SiWalk siWalk;
  Substitution substitution = substitutionRule();
  std::size_t length = 0;
  while (const LineHead* next = nextBlockLine(f, offset, substitution, line, scratch, length)) {
    showHourglass(f);
    const LineHead& head = *next;
    if (head.kind == LineKind::kSkip) continue;
    if (length > kLineField) {
      refuseLine(f, head.word, lineText(f, line, substitution));
      return 0;
    }
    if (line.start == endLine.start) {
      if (!head.restEmpty) {
        refuse(f, kSyntax, kind == kRepite ? 15 : 16);
        return 0;
      }
      int again = endRule();
      if (again < 0) return 0;
      if (again == 0) {
        consumed = line.end;
        return 1;
      }
      offset = bodyStart;
      substitution = substitutionRule();
      continue;
    }
    if (head.kind == LineKind::kVerb) {
      if (!runBodyStatement(f, head, line, substitution)) return 0;
      continue;
    }
    if (head.kind == LineKind::kSi) {
      LoopContext nested = context;
      std::size_t after = offset;
      const SiEnd end = runSiBlock(f, line, substitution, offset, &nested, after, siWalk);
      if (end == SiEnd::kFailed) return 0;
      offset = end == SiEnd::kToLoopEnd ? endLine.start : after;
      continue;
    }
    // ROMPE and CONTINUA belong inside an SI part
    refuseLine(f, head.word, lineText(f, line, substitution));
    return 0;
  }
  consumed = f.text.size();
  return 1;
}

int runRepite(Flow& f, std::string_view header, std::size_t& consumed) {
  // The header's words are cut by blanks and parentheses only, so that -5 is one word.
  std::vector<std::string_view> words;
  auto isSeparator = [](char c) { return c == ' ' || c == '(' || c == ')'; };
  std::size_t pos = 0;
  while (pos < header.size()) {
    while (pos < header.size() && isSeparator(header[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < header.size() && !isSeparator(header[pos])) ++pos;
    if (pos > start) words.push_back(header.substr(start, pos - start));
  }
  auto word = [&words](std::size_t i) { return i < words.size() ? words[i] : std::string_view(); };

  if (word(1).size() > kLoopNameField) {
    refuseLine(f, word(0), header);
    return 0;
  }
  f.loopName = std::string(word(1));
  RepiteCounter c;
  if (word(2) != "DESDE") { refuse(f, kSyntax, 1); return 0; }
  if (!isLoopNumber(word(3))) { refuse(f, kSyntax, 2); return 0; }
  c.value = readLoopNumber(word(3));
  if (word(4) != "HASTA") { refuse(f, kSyntax, 3); return 0; }
  if (!isLoopNumber(word(5))) { refuse(f, kSyntax, 4); return 0; }
  c.bound = readLoopNumber(word(5));
  if (!word(6).empty()) {
    if (word(6) != "SALTA") { refuse(f, kSyntax, 43); return 0; }
    if (word(7) == "TRIMESTRAL") {
      c.step = -101;
    } else if (word(7) == "MENSUAL") {
      c.step = -102;
    } else if (isLoopNumber(word(7))) {
      c.step = readLoopNumber(word(7));
    } else {
      refuse(f, kSyntax, 44);
      return 0;
    }
    if (c.step == 0) { refuse(f, "Salto cero", 46); return 0; }
    if (!word(8).empty()) { refuse(f, kSyntax, 45); return 0; }
  }
  if (c.step == -101 || c.step == -102) {
    c.periods = c.step == -101 ? 4 : 12;
    splitPeriod(c.value, c.periods, c.year, c.sub);
    splitPeriod(c.bound, c.periods, c.boundYear, c.boundSub);
  }

  BlockLine endLine;
  if (!findEndLine(f, kRepite, 0, endLine)) return 0;
  LoopContext context{kRepite, c.value};
  auto substitution = [&] { return Substitution{f.loopName, {}, true, c.value}; };
  auto endRule = [&]() -> int {
    const int again = advanceRepite(c) ? 1 : 0;
    context.value = c.value;
    return again;
  };
  return runLoopPasses(f, kRepite, 0, endLine, substitution, context, endRule, consumed);
}

int runMientras(Flow& f, std::string_view header, std::size_t& consumed) {
  Condition c;
  bool holds = false;
  if (!readCondition(f, header, false, c, holds)) return 0;
  BlockLine endLine;
  if (!findEndLine(f, kMientras, 0, endLine)) return 0;
  if (!holds) {
    consumed = endLine.end;
    return 1;
  }
  std::size_t current = 0;
  auto substitution = [&] {
    return c.isEnum ? Substitution{"ENUM", c.names[current], false} : Substitution{};
  };
  auto endRule = [&]() -> int {
    bool again = false;
    if (c.isEnum) {
      ++current;
      again = current < c.names.size();
    } else {
      // The condition statements are the same text at every pass.
      static constexpr std::size_t kNoValue[2] = {0, 0};
      if (runConditionReads(f, c.reads, c.statements, kNoValue, LoopValue{}, 0.0) >= 0) {
        refuse(f, kSyntax, 36);
        return -1;
      }
      again = compareConditionScalars(f, c.op);
    }
    if (f.loopBreak) again = false;
    return again ? 1 : 0;
  };
  const LoopContext context{kMientras, 0.0};
  const int done =
      runLoopPasses(f, kMientras, 0, endLine, substitution, context, endRule, consumed);
  writeOwedLine(f);  // the condition statements' readings end here
  return done;
}

// An SI block: its header's condition decides which part runs; SINO switches parts; FINSI
// ends it. Inside a loop, ROMPE and CONTINUA return to the loop's end line.
SiEnd runSiBlock(Flow& f, LineAtHand& headerLine, const Substitution& headerSubstitution,
                 std::size_t bodyStart, const LoopContext* loop, std::size_t& endOffset,
                 SiWalk& walk) {
  showHourglass(f);
  bool holds = false;
  bool done = true;
  SiHeaderRead* read = nullptr;
  if (!runSiTemplate(f, headerLine, headerSubstitution, read, holds, done)) {
    Condition c;
    ConditionReads reads;
    if (headerLine.cached != nullptr) {
      reads = ConditionReads{headerLine.cached->conditionTexts, headerLine.cached->conditions};
    }
    const std::string_view header = lineText(f, headerLine, headerSubstitution);
    if (!readCondition(f, header, true, c, holds, reads)) return SiEnd::kFailed;
  } else if (!done) {
    return SiEnd::kFailed;
  }
  f.branchSkip = !holds;
  // The closing line is the same at every pass: found once for a header read once.
  const BlockLine* endLine = &walk.endLine;
  if (read != nullptr && read->endKnown) {
    endLine = &read->endLine;
  } else {
    if (!findEndLine(f, kSi, bodyStart, walk.endLine)) return SiEnd::kFailed;
    if (read != nullptr) {
      read->endLine = walk.endLine;
      read->endKnown = true;
      endLine = &read->endLine;
    }
  }

  Substitution substitution;
  if (loop != nullptr && loop->kind == kRepite) {
    substitution = Substitution{f.loopName, {}, true, loop->value};
  }
  if (read != nullptr && !holds && read->passKnown && passOver(f, *read, substitution)) {
    showHourglass(f);
    f.branchSkip = false;
    f.lastLine = read->passEnd;
    endOffset = read->passEnd->line.end;
    return SiEnd::kEnded;
  }
  // A part not taken is noted for passing over when each of its lines is a statement line
  // (or a comment) whose head was read once.
  bool noting = read != nullptr && !holds && !read->passKnown;
  if (noting) read->passValued.clear();
  bool alternative = false;
  std::size_t offset = bodyStart;
  LineAtHand& line = walk.line;
  LineHead& scratch = walk.scratch;
  std::size_t length = 0;
  while (const LineHead* next = nextBlockLine(f, offset, substitution, line, scratch, length)) {
    showHourglass(f);
    const LineHead& head = *next;
    if (noting) {
      noting = notePassedLine(read->passValued, line, head, line.start == endLine->start);
    }
    if (head.kind == LineKind::kSkip) continue;
    if (length > kLineField) {
      refuseLine(f, head.word, lineText(f, line, substitution));
      return SiEnd::kFailed;
    }
    if (line.start == endLine->start) {
      if (!head.restEmpty) {
        refuse(f, kSyntax, 17);
        return SiEnd::kFailed;
      }
      if (noting) {
        read->passKnown = true;
        read->passEnd = line.cached;
      }
      f.branchSkip = false;
      endOffset = line.end;
      return SiEnd::kEnded;
    }
    if (head.kind == LineKind::kVerb) {
      if (!runBodyStatement(f, head, line, substitution)) return SiEnd::kFailed;
      continue;
    }
    if (head.kind == LineKind::kSino && !alternative) {
      if (!head.restEmpty) {
        refuse(f, kSyntax, 35);
        return SiEnd::kFailed;
      }
      alternative = true;
      f.branchSkip = !f.branchSkip;
      continue;
    }
    if ((head.kind == LineKind::kRompe || head.kind == LineKind::kContinua) && loop != nullptr) {
      if (!head.restEmpty) {
        refuse(f, kSyntax, head.kind == LineKind::kRompe ? 18 : 19);
        return SiEnd::kFailed;
      }
      if (f.loopBreak || f.branchSkip) continue;
      if (head.kind == LineKind::kRompe) f.loopBreak = true;
      return SiEnd::kToLoopEnd;
    }
    refuseLine(f, head.word, lineText(f, line, substitution));
    return SiEnd::kFailed;
  }
  return SiEnd::kFailed;  // not reached: the end search found FINSI
}

// At the end of a block: the grid takes the refresh its plans owe.
void finishBlock(Flow& f) {
  writeOwedLine(f);
  settlePlanRefills(f.work);
}

}  // namespace
}  // namespace flow

int runControlBlock(Workspace& work, std::string_view header, std::string_view blockText,
                    std::size_t& consumed, WindowHandle owner, int first, int last,
                    ConditionScalarsMade& made) {
  setCursor(CursorShape::kHourglass);
  flow::Flow f{work, owner, blockText, first, last, made};
  f.hourglassShown = true;
  f.readOnce = work.statementState.plainRoadOnly == 0;
  std::size_t pos = 0;
  const std::string_view word = flow::nextWord(header, pos);
  if (header.size() > flow::kLineField) {
    flow::refuseLine(f, word, header);
    return 0;
  }
  consumed = 0;
  int done = 0;
  if (word == "REPITE") {
    done = flow::runRepite(f, header, consumed);
  } else if (word == "MIENTRAS") {
    done = flow::runMientras(f, header, consumed);
  } else {
    flow::LineAtHand line;
    line.text = header;
    line.ready = true;
    flow::SiWalk walk;
    const flow::SiEnd end =
        flow::runSiBlock(f, line, flow::Substitution{}, 0, nullptr, consumed, walk);
    done = end == flow::SiEnd::kEnded ? 1 : 0;
  }
  flow::finishBlock(f);
  return done;
}

}  // namespace tarsil