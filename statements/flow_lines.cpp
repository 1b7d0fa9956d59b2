// Flow control's reading of a block's lines: each line taken from the block text once per
// block run, the loop value or ENUM name put in its place, the line's first word, and the
// statements run from what was read of them. On the plain road (plainRoadOnly) every pass
// re-reads its lines and hands each statement over as text.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/flow_control.h"

namespace tarsil::flow {
namespace {

// The next non-empty line at or after offset; offset moves to its end.
bool readBlockLine(std::string_view text, std::size_t& offset, BlockLine& line) {
  std::size_t p = offset;
  while (p < text.size() &&
         (text[p] == '\r' || text[p] == '\n' || text[p] == ' ' || text[p] == '\t')) {
    ++p;
  }
  if (p >= text.size()) {
    offset = text.size();
    return false;
  }
  std::size_t q = p;
  while (q < text.size() && text[q] != '\r' && text[q] != '\n') ++q;
  std::size_t e = q;
  while (e > p && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  line.start = p;
  line.end = q;
  line.text.assign(text.substr(p, e - p));
  upperCaseLetters(line.text);
  offset = q;
  return true;
}

bool isWordBreak(char c) {
  switch (c) {
    case ' ': case '(': case ')': case '[': case ']': case '\'': case '$': case '+':
    case '*': case '/': case '-':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The next word of a line: a break character other than the blank stands alone when first.
std::string_view nextWord(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return {};
  const std::size_t start = pos;
  if (isWordBreak(line[pos])) {
    ++pos;
  } else {
    while (pos < line.size() && !isWordBreak(line[pos])) ++pos;
  }
  return line.substr(start, pos - start);
}

bool restIsEmpty(std::string_view line, std::size_t pos) {
  return nextWord(line, pos).empty();
}

namespace {

// Every word equal to `word` becomes the replacement with one blank before and after.
std::string substituteWord(std::string_view line, std::string_view word,
                           std::string_view replacement) {
  std::string out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t blanks = pos;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) {
      out.append(line.substr(blanks));
      break;
    }
    const std::size_t start = pos;
    nextWord(line, pos);
    if (line.substr(start, pos - start) == word) {
      out.push_back(' ');
      out.append(replacement);
      out.push_back(' ');
    } else {
      out.append(line.substr(blanks, pos - blanks));
    }
  }
  return out;
}

}  // namespace

// A non-empty word of digits and points, "-" allowed first in a word of two or more.
bool isLoopNumber(std::string_view word) {
  if (word.empty()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= '0' && c <= '9') || c == '.') continue;
    if (c == '-' && i == 0 && word.size() >= 2) continue;
    return false;
  }
  return true;
}

double readLoopNumber(std::string_view word) { return decimalTextValue(word); }

// The loop value written into a line: the shortest text that reads back as the same double.
std::string_view loopValueText(Flow& f, double value) {
  if (!f.valueWritten || std::memcmp(&value, &f.writtenValue, sizeof value) != 0) {
    f.valueText = formatRoundTrip(value);
    f.valueRead = readDecimalNumber(f.valueText);
    f.writtenValue = value;
    f.valueWritten = true;
  }
  return f.valueText;
}

namespace {

bool isLoopValueText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

// Whole values below this are written as their digits alone.
constexpr double kDigitsOnly = 1e15;

}  // namespace

// The loop value as a statement reads it from its text, without writing the text for a whole
// value: its digits are the text, and they read back as the value itself.
const LoopValue& loopValueOf(Flow& f, double value) {
  if (f.valueKnown && std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(f.knownValue)) {
    return f.value;
  }
  const auto digits = value >= 0.0 && value < kDigitsOnly ? static_cast<uint64_t>(value) : 0;
  if (value >= 0.0 && value < kDigitsOnly && static_cast<double>(digits) == value) {
    static constexpr uint64_t kPowers[] = {1ULL,
                                           10ULL,
                                           100ULL,
                                           1000ULL,
                                           10000ULL,
                                           100000ULL,
                                           1000000ULL,
                                           10000000ULL,
                                           100000000ULL,
                                           1000000000ULL,
                                           10000000000ULL,
                                           100000000000ULL,
                                           1000000000000ULL,
                                           10000000000000ULL,
                                           100000000000000ULL,
                                           1000000000000000ULL};
    // floor(log10) from the bit width (1233/4096 is just above log10 2), one step corrected.
    const auto guess = static_cast<std::size_t>((std::bit_width(digits) * 1233) >> 12);
    const std::size_t length = digits == 0 ? 1 : guess + (digits >= kPowers[guess] ? 1 : 0);
    f.value = LoopValue{value + 0.0, true, length};  // -0 is written 0
  } else {
    const std::string_view text = loopValueText(f, value);
    f.value = LoopValue{f.valueRead, isLoopValueText(text), text.size()};
  }
  f.knownValue = value;
  f.valueKnown = true;
  return f.value;
}

void refuse(const Flow& f, std::string_view text, int point) {
  showCancelled(f.owner, std::string(text) + ". Pto " + std::to_string(point));
}

void refuseLine(const Flow& f, std::string_view word, std::string_view line) {
  refuse(f,
         std::string(kSyntax) + ": [" + std::string(word.substr(0, kWordField)) + "]: " +
             std::string(line.substr(0, kLineField)),
         6);
}

namespace {

bool substitutes(const Substitution& substitution) {
  const std::string_view word = substitution.word;
  return word.size() > 1 || (word.size() == 1 && word[0] != ' ');
}

std::string_view replacementOf(Flow& f, const Substitution& substitution) {
  return substitution.loopValue ? loopValueText(f, substitution.value)
                                : substitution.replacement;
}

std::string prepareLine(Flow& f, const std::string& text, const Substitution& substitution) {
  if (!substitutes(substitution)) return text;
  return substituteWord(text, substitution.word, replacementOf(f, substitution));
}

void makePieces(CachedLine& c, std::string_view word) {
  c.word = std::string(word);
  c.piecesMade = true;
  c.statement = LoopStatement{};
  c.si = SiHeaderRead{};
  c.valueHeadMade = false;
  c.pieces.clear();
  c.textFor = false;
  c.markInLine = c.line.text.find(kLoopValueMark) != std::string::npos;
  c.templateText = substituteWord(c.line.text, word, std::string_view(&kLoopValueMark, 1));
  c.substituted = c.templateText != c.line.text;
  c.marks = static_cast<std::size_t>(
      std::count(c.templateText.begin(), c.templateText.end(), kLoopValueMark));
  if (c.markInLine || !c.substituted) return;
  std::size_t from = 0;
  for (std::size_t mark = c.templateText.find(kLoopValueMark); mark != std::string::npos;
       mark = c.templateText.find(kLoopValueMark, from)) {
    c.pieces.push_back(c.templateText.substr(from, mark - from));
    from = mark + 1;
  }
  c.pieces.push_back(c.templateText.substr(from));
}

// The line read once at offset: found from the line read before it when it follows that one.
CachedLine& cachedLineAt(Flow& f, std::size_t offset) {
  CachedLine* before = f.lastLine;
  CachedLine* c = nullptr;
  if (before == nullptr || !before->read) {
    c = &f.lines[offset];
  } else if (before->next == offset) {
    if (before->following == nullptr) before->following = &f.lines[offset];
    c = before->following;
  } else {
    if (before->jump == nullptr || before->jumpOffset != offset) {
      before->jump = &f.lines[offset];
      before->jumpOffset = offset;
    }
    c = before->jump;
  }
  f.lastLine = c;
  return *c;
}

}  // namespace

// The next non-empty line at or after offset (offset moves past it), substituted.
bool takeBlockLine(Flow& f, std::size_t& offset, const Substitution& substitution,
                   LineAtHand& at) {
  if (!f.readOnce) {
    if (!readBlockLine(f.text, offset, at.plainLine)) return false;
    at.plainText = prepareLine(f, at.plainLine.text, substitution);
    at.start = at.plainLine.start;
    at.end = at.plainLine.end;
    at.text = at.plainText;
    at.ready = true;
    at.cached = nullptr;
    return true;
  }
  CachedLine& c = cachedLineAt(f, offset);
  if (!c.read) {
    std::size_t next = offset;
    c.found = readBlockLine(f.text, next, c.line);
    c.next = next;
    c.read = true;
  }
  offset = c.next;
  if (!c.found) return false;
  at.start = c.line.start;
  at.end = c.line.end;
  at.cached = &c;
  at.text = c.line.text;
  at.ready = true;
  if (!substitutes(substitution)) return true;
  // The loop's name is one string for the whole block run: its address answers first.
  if (!c.piecesMade || (substitution.word.data() != c.wordSource && c.word != substitution.word)) {
    makePieces(c, substitution.word);
  }
  c.wordSource = substitution.word.data();
  at.ready = !c.substituted;
  return true;
}

// The line's text with the substitution made.
std::string_view lineText(Flow& f, LineAtHand& at, const Substitution& substitution) {
  if (at.ready) return at.text;
  CachedLine& c = *at.cached;
  if (c.markInLine || !substitution.loopValue) {
    c.text = substituteWord(c.line.text, substitution.word, replacementOf(f, substitution));
    c.textFor = false;
  } else if (!c.textFor ||
             std::bit_cast<uint64_t>(c.textValue) != std::bit_cast<uint64_t>(substitution.value)) {
    const std::string_view value = replacementOf(f, substitution);
    c.text = c.pieces[0];
    for (std::size_t i = 1; i < c.pieces.size(); ++i) {
      c.text.append(value);
      c.text.append(c.pieces[i]);
    }
    c.textFor = true;
    c.textValue = substitution.value;
  }
  at.text = c.text;
  at.ready = true;
  return at.text;
}

namespace {

bool isBodyVerb(std::string_view word) {
  static constexpr std::string_view kVerbs[] = {"CAL", "ESC", "SER", "MAT", "OBS", "MC",
                                                "CR",  "MGN", "MGD", "CWH", "MCP", "CDU",
                                                "CWA", "CRA", "CHN", "CGQ"};
  for (std::string_view verb : kVerbs) {
    if (word == verb) return true;
  }
  return false;
}

LineHead readHead(std::string_view text) {
  LineHead head;
  std::size_t pos = 0;
  const std::string_view word = nextWord(text, pos);
  head.word = std::string(word);
  head.restEmpty = restIsEmpty(text, pos);
  if (word.empty() || word[0] == ';') {
    head.kind = LineKind::kSkip;
  } else if (isBodyVerb(word)) {
    head.kind = LineKind::kVerb;
    head.estimation = word.substr(0, 2) == "MC";
  } else if (word == "SI") {
    head.kind = LineKind::kSi;
  } else if (word == "SINO") {
    head.kind = LineKind::kSino;
  } else if (word == "ROMPE") {
    head.kind = LineKind::kRompe;
  } else if (word == "CONTINUA") {
    head.kind = LineKind::kContinua;
  } else {
    head.kind = LineKind::kOther;
  }
  return head;
}

// The head of a line and the length of its text with the substitution made: read from the
// line once, or from its template where the loop value does not stand in the first word.
const LineHead& lineHead(Flow& f, LineAtHand& at, const Substitution& substitution,
                         LineHead& scratch, std::size_t& length) {
  CachedLine* c = at.cached;
  if (c != nullptr && at.ready && at.text.data() == c->line.text.data()) {
    if (!c->plainHeadMade) {
      c->plainHead = readHead(c->line.text);
      c->plainHeadMade = true;
    }
    length = c->line.text.size();
    return c->plainHead;
  }
  if (c != nullptr && !at.ready && substitution.loopValue && !c->markInLine) {
    if (!c->valueHeadMade) {
      c->valueHead = readHead(c->templateText);
      c->valueHeadUsable = c->valueHead.word.find(kLoopValueMark) == std::string::npos;
      c->valueHeadMade = true;
    }
    if (c->valueHeadUsable) {
      const std::size_t valueLength = loopValueOf(f, substitution.value).length;
      length = c->templateText.size() + c->marks * (valueLength - 1);
      return c->valueHead;
    }
  }
  const std::string_view text = lineText(f, at, substitution);
  scratch = readHead(text);
  length = text.size();
  return scratch;
}

// The next line and its head read as takeBlockLine and lineHead read them.
[[gnu::noinline]] const LineHead* readNextLine(Flow& f, std::size_t& offset,
                                               const Substitution& substitution, LineAtHand& at,
                                               LineHead& scratch, std::size_t& length) {
  if (!takeBlockLine(f, offset, substitution, at)) return nullptr;
  return &lineHead(f, at, substitution, scratch, length);
}

}  // namespace

// The next line and its head, from what was read of it when nothing about it is new: the
// line follows (or was last jumped to from) the line read before it, its head is known, and
// the loop's name is the one its pieces were made for.
const LineHead* nextBlockLine(Flow& f, std::size_t& offset, const Substitution& substitution,
                              LineAtHand& at, LineHead& scratch, std::size_t& length) {
  CachedLine* before = f.lastLine;
  CachedLine* c = nullptr;
  if (f.readOnce && before != nullptr && before->read) {
    c = before->next == offset ? before->following
        : before->jumpOffset == offset ? before->jump
                                       : nullptr;
  }
  if (c != nullptr && c->read && c->found) {
    const LineHead* head = nullptr;
    bool ready = true;
    if (!substitutes(substitution)) {
      if (c->plainHeadMade) head = &c->plainHead;
    } else if (c->piecesMade && substitution.word.data() == c->wordSource) {
      if (!c->substituted) {
        if (c->plainHeadMade) head = &c->plainHead;
      } else if (substitution.loopValue && !c->markInLine && c->valueHeadMade &&
                 c->valueHeadUsable) {
        head = &c->valueHead;
        ready = false;
      }
    }
    if (head != nullptr) {
      f.lastLine = c;
      offset = c->next;
      at.start = c->line.start;
      at.end = c->line.end;
      at.cached = c;
      at.text = c->line.text;
      at.ready = ready;
      length = ready ? c->line.text.size()
                     : c->templateText.size() +
                           c->marks * (loopValueOf(f, substitution.value).length - 1);
      return head;
    }
  }
  return readNextLine(f, offset, substitution, at, scratch, length);
}

namespace {

// The text of a line handed to a statement read once.
struct FlowLineText final : LoopLineText {
  FlowLineText(Flow& flow, LineAtHand& line, const Substitution& with)
      : f(flow), at(line), substitution(with) {}
  std::string_view line() override { return lineText(f, at, substitution); }
  std::string_view valueText() override {
    return substitution.loopValue ? loopValueText(f, substitution.value) : std::string_view();
  }
  Flow& f;
  LineAtHand& at;
  const Substitution& substitution;
};

}  // namespace

std::string_view MarkedText::line() {
  if (!hasValue) return text;
  written.clear();
  for (char c : text) {
    if (c == kLoopValueMark) {
      written.append(valueText());
    } else {
      written.push_back(c);
    }
  }
  return written;
}

std::string_view MarkedText::valueText() {
  return hasValue ? loopValueText(f, value) : std::string_view();
}

// Runs a statement read once and notes whether its line is owed to the level buffer.
int runReadStatement(Flow& f, LoopStatement& statement, std::string_view templateText,
                     LoopLineText& text, const LoopValue& value, double rawValue) {
  const int done = executeLoopStatement(f.work, statement, templateText, text, value, f.owner,
                                        f.first, f.last);
  f.lastPlanned = statement.byPlan ? &statement : nullptr;
  f.lastPlannedValue = rawValue;
  if (!statement.byPlan) f.hourglassShown = false;
  return done;
}

// The level buffer takes the line of the statement last run by its plan (before that
// statement's reading is dropped).
void writeOwedLine(Flow& f) {
  if (f.lastPlanned != nullptr) {
    writeLoopStatementLine(f.work, *f.lastPlanned, loopValueText(f, f.lastPlannedValue));
  }
  f.lastPlanned = nullptr;
}

int runHandedIn(Flow& f, std::string_view text) {
  f.lastPlanned = nullptr;
  f.hourglassShown = false;
  return executeHandedIn(f.work, text, f.owner, f.first, f.last);
}

// A statement line of a block: run unless ROMPE or an SI part not taken holds it back. A line
// read once runs from what was read of it; an ENUM name goes in as text.
bool runBodyStatement(Flow& f, const LineHead& head, LineAtHand& at,
                      const Substitution& substitution) {
  if (head.estimation) {
    f.work.settings.estimationSampleFirst = f.first;
    f.work.settings.estimationSampleLast = f.last;
  }
  if (f.loopBreak || f.branchSkip) return true;
  CachedLine* c = at.cached;
  if (c != nullptr && !(c->substituted && (c->markInLine || !substitution.loopValue))) {
    const bool valued = c->substituted;
    FlowLineText text(f, at, substitution);
    const LoopValue value = valued ? loopValueOf(f, substitution.value) : LoopValue{};
    return runReadStatement(f, c->statement, valued ? c->templateText : c->line.text, text,
                            value, substitution.value) != 0;
  }
  return runHandedIn(f, lineText(f, at, substitution)) != 0;
}

}  // namespace tarsil::flow
