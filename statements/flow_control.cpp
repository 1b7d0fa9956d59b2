// Flow control: REPITE, MIENTRAS and SI blocks with ROMPE and CONTINUA. A block's lines are
// read from the block text once per block run, and each statement line once per loop with
// the loop value as the one thing that changes from pass to pass; on the plain road
// (plainRoadOnly) every pass re-reads its lines and hands each statement over as text.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/message_box.h"
#include "statements/expression_evaluator.h"
#include "statements/statement_interpreter.h"

namespace tarsil {
namespace {

enum BlockKind { kRepite = 0, kMientras = 1, kSi = 2 };

// Headers, block lines after substitution and the condition statements hold at most 99
// characters; the REPITE variable's name 55; the ENUM list 100 names of 12.
constexpr std::size_t kLineField = 99;
constexpr std::size_t kWordField = 59;
constexpr std::size_t kLoopNameField = 55;
constexpr std::size_t kEnumNames = 100;

constexpr std::string_view kSyntax = "Sintaxis no adecuada";
constexpr std::string_view kSyntaxSi = "Sintaxis no idónea";

struct BlockLine {
  std::size_t start = 0;  // offset of the line's first character in the block text
  std::size_t end = 0;    // offset just after its last character
  std::string text;       // trailing blanks removed, upper case
};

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
  for (char& c : line.text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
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

// The condition of a MIENTRAS or SI header.
struct Condition {
  bool isEnum = false;
  std::vector<std::string> names;  // ENUM form, each padded to 12
  std::string leftStatement;
  std::string rightStatement;
  int op = 0;  // 1 ">", 2 "<", 3 ">=", 4 "<=", 5 "<>", 6 "="
  // The two statements as read once, for a MIENTRAS loop's passes.
  LoopStatement leftRead;
  LoopStatement rightRead;
};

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

// What a line's first word makes of it.
enum class LineKind { kSkip, kVerb, kSi, kSino, kRompe, kContinua, kOther };

// A line's first word, whether anything follows it, and its kind.
struct LineHead {
  std::string word;
  bool restEmpty = true;
  LineKind kind = LineKind::kSkip;
  bool estimation = false;  // the verb begins with MC
};

// An SI header inside a loop read once from its template: its two condition statements with
// the loop value's places, and the FINSI line that closes it.
struct SiHeaderRead {
  bool made = false;
  bool usable = false;  // read without fault: the conditions run from their templates
  int op = 0;
  std::string statements[2];
  std::size_t marks[2] = {0, 0};
  LoopStatement reads[2];
  bool endKnown = false;
  BlockLine endLine;
};

// A line of the block text read once per block run. For the loop's substitution it keeps
// the line with kLoopValueMark wherever the substituted word stood, cut at the marks.
struct CachedLine {
  bool read = false;
  bool found = false;
  BlockLine line;
  std::size_t next = 0;  // where reading goes on after it
  std::string word;      // the substituted word the pieces were made for
  const char* wordSource = nullptr;  // where that word was last read from
  bool piecesMade = false;
  bool substituted = false;  // the word stands in the line
  bool markInLine = false;   // the line holds the mark character itself: text road only
  std::string templateText;
  std::vector<std::string> pieces;
  std::string text;  // this pass's line
  bool textFor = false;    // text holds the line for textValue
  double textValue = 0.0;
  LoopStatement statement;
  std::size_t marks = 0;     // places of the loop value in templateText
  bool plainHeadMade = false;
  LineHead plainHead;        // the head of the line as read
  bool valueHeadMade = false;
  bool valueHeadUsable = false;  // the value does not stand in the template's first word
  LineHead valueHead;            // the head of the template
  CachedLine* following = nullptr;  // the line read after this one
  std::size_t jumpOffset = 0;       // where reading last went on elsewhere (a loop's body)
  CachedLine* jump = nullptr;
  SiHeaderRead si;
  // An SI header's two condition statements, read once while their text stays the same.
  std::string conditionTexts[2];
  LoopStatement conditions[2];
};

// A body line ready to be read: the loop value or the ENUM name substituted.
struct Substitution {
  std::string_view word;
  std::string_view replacement;  // an ENUM name; the loop value's text is written when needed
  bool loopValue = false;        // the replacement is the loop value
  double value = 0.0;
};

struct Flow {
  Workspace& work;
  WindowHandle owner;
  std::string_view text;  // the block text
  int first;              // the block's own copies of the sample
  int last;
  ConditionScalarsMade& made;
  std::string loopName = " ";
  bool loopBreak = false;
  bool branchSkip = false;
  // Lines and statements read once per block run; off on the plain road.
  bool readOnce = false;
  std::unordered_map<std::size_t, CachedLine> lines{};
  // The text of the loop value last written, and the number the evaluator reads from it.
  bool valueWritten = false;
  double writtenValue = 0.0;
  std::string valueText{};
  double valueRead = 0.0;
  // The loop value as the statements of the pass read it.
  bool valueKnown = false;
  double knownValue = 0.0;
  LoopValue value{};
  // The line read last (the next is found from it), and the statement run last when it ran
  // by its plan, with its pass's value: its line goes into the level buffer at the end.
  CachedLine* lastLine = nullptr;
  LoopStatement* lastPlanned = nullptr;
  double lastPlannedValue = 0.0;
  // The condition scalars' slots, and the count of statements read from text they were
  // found at.
  int64_t conditionsFoundAt = -1;
  int conditionSlots[2] = {-1, -1};
};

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

bool isLoopValueText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

// Whole values below this are written as their digits alone.
constexpr double kDigitsOnly = 1e15;

// The loop value as a statement reads it from its text, without writing the text for a whole
// value: its digits are the text, and they read back as the value itself.
const LoopValue& loopValueOf(Flow& f, double value) {
  if (f.valueKnown && std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(f.knownValue)) {
    return f.value;
  }
  if (value >= 0.0 && value < kDigitsOnly && value == std::trunc(value)) {
    auto digits = static_cast<uint64_t>(value);
    std::size_t length = 1;
    while (digits >= 10) {
      digits /= 10;
      ++length;
    }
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

bool substitutes(const Substitution& substitution) {
  return !substitution.word.empty() && substitution.word != " ";
}

std::string_view replacementOf(Flow& f, const Substitution& substitution) {
  return substitution.loopValue ? loopValueText(f, substitution.value)
                                : substitution.replacement;
}

std::string prepareLine(Flow& f, const std::string& text, const Substitution& substitution) {
  if (!substitutes(substitution)) return text;
  return substituteWord(text, substitution.word, replacementOf(f, substitution));
}

// A line taken from the block text. Its text with the substitution made is written only when
// something reads it (lineText).
struct LineAtHand {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view text;  // when ready
  bool ready = false;
  CachedLine* cached = nullptr;  // the line read once; none on the plain road
  BlockLine plainLine;           // the plain road's line and text
  std::string plainText;
};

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

// A statement text with the loop value's text where kLoopValueMark stands.
struct MarkedText final : LoopLineText {
  MarkedText(Flow& flow, std::string_view marked, bool valued, double loopValue)
      : f(flow), text(marked), hasValue(valued), value(loopValue) {}
  std::string_view line() override {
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
  std::string_view valueText() override {
    return hasValue ? loopValueText(f, value) : std::string_view();
  }
  Flow& f;
  std::string_view text;
  bool hasValue;
  double value;
  std::string written;
};

// Runs a statement read once and notes whether its line is owed to the level buffer.
int runReadStatement(Flow& f, LoopStatement& statement, std::string_view templateText,
                     LoopLineText& text, const LoopValue& value, double rawValue) {
  const int done = executeLoopStatement(f.work, statement, templateText, text, value, f.owner,
                                        f.first, f.last);
  f.lastPlanned = statement.byPlan ? &statement : nullptr;
  f.lastPlannedValue = rawValue;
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

// Runs one condition statement; refuses a name that flow control did not make.
enum class ConditionRun { kDone, kFailed, kReserved };

// A condition statement of an SI header met at every pass of a loop: read once from the
// second pass on which its text is the same as at the pass before.
struct ConditionReads {
  std::string* texts = nullptr;  // two
  LoopStatement* reads = nullptr;
};

int executeCondition(Flow& f, const std::string& statement, const ConditionReads& reads,
                     int side) {
  if (reads.texts == nullptr || !f.readOnce) return runHandedIn(f, statement);
  std::string& before = reads.texts[side];
  LoopStatement& read = reads.reads[side];
  if (before != statement) {
    before = statement;
    read = LoopStatement{};
    return runHandedIn(f, statement);
  }
  MarkedText text(f, statement, false, 0.0);
  return runReadStatement(f, read, statement, text, LoopValue{}, 0.0);
}

ConditionRun runConditionStatement(Flow& f, const std::string& statement,
                                   std::string_view name, bool& made,
                                   const ConditionReads& reads, int side) {
  if (!made && (findSeries(f.work, name) >= 0 || findScalar(f.work, name) >= 0 ||
                findMatrix(f.work, name) >= 0)) {
    showCancelled(f.owner, "Nombre reservado en uso: " + std::string(name));
    return ConditionRun::kReserved;
  }
  if (executeCondition(f, statement, reads, side) == 0) {
    return ConditionRun::kFailed;
  }
  made = true;
  return ConditionRun::kDone;
}

bool compareConditionScalars(Flow& f, int op) {
  // Found again after any statement read from its text: only such a statement adds or
  // removes scalars.
  if (f.conditionsFoundAt != f.work.statementState.textStatements) {
    f.conditionSlots[0] = findScalar(f.work, kConditionLeftName);
    f.conditionSlots[1] = findScalar(f.work, kConditionRightName);
    f.conditionsFoundAt = f.work.statementState.textStatements;
  }
  const int left = f.conditionSlots[0];
  const int right = f.conditionSlots[1];
  if (left < 0 || right < 0) return false;
  const double a = f.work.scalarTable.entries[left].value;
  const double b = f.work.scalarTable.entries[right].value;
  switch (op) {
    case 1: return a > b;
    case 2: return a < b;
    case 3: return a >= b;
    case 4: return a <= b;
    case 5: return a != b;
    default: return a == b;
  }
}

int readOperator(std::string_view header, std::size_t& pos) {
  if (pos < header.size()) {
    switch (header[pos]) {
      case '?': ++pos; return 3;
      case '@': ++pos; return 4;
      case '|': ++pos; return 5;
      default: break;
    }
  }
  const std::size_t start = pos;
  while (pos < header.size() &&
         (header[pos] == '<' || header[pos] == '>' || header[pos] == '=')) {
    ++pos;
  }
  const std::string_view op = header.substr(start, pos - start);
  if (op == ">") return 1;
  if (op == "<") return 2;
  if (op == ">=") return 3;
  if (op == "<=") return 4;
  if (op == "<>") return 5;
  if (op == "=") return 6;
  return 0;
}

// The left side of a MIENTRAS or SI header: from its "(" up to the comparison operator (or
// the header's end), and whether it is the list form's ENUM.
struct HeaderLeft {
  std::size_t end = 0;  // where the operator stands
  std::string_view text;
  bool isEnum = false;
};

// Reads past the header's first word and its blanks to the "(" and the left side after it:
// false when no "(" stands there (pos on what stands instead).
bool readHeaderLeft(std::string_view header, std::size_t& pos, HeaderLeft& left) {
  nextWord(header, pos);
  while (pos < header.size() && header[pos] == ' ') ++pos;
  if (pos >= header.size() || header[pos] != '(') return false;
  const std::size_t open = pos;
  std::size_t k = header.find_first_of("<>=?@|", open);
  if (k == std::string_view::npos) k = header.size();
  left.end = k;
  left.text = header.substr(open, k - open);
  std::size_t a = 1;
  std::size_t b = left.text.size();
  while (a < b && left.text[a] == ' ') ++a;
  while (b > a && left.text[b - 1] == ' ') --b;
  left.isEnum = left.text.substr(a, b - a) == "ENUM";
  return true;
}

// The condition statement of the left side, its "(" closed.
std::string leftConditionStatement(std::string_view left) {
  return "ESC " + std::string(kConditionLeftName) + " =  " + std::string(left) + ")";
}

// The condition statement of the right side read from pos (just past the operator) up to
// its ")" or the header's end; pos moves past it.
std::string rightConditionStatement(std::string_view header, std::size_t& pos) {
  while (pos < header.size() && header[pos] == ' ') ++pos;
  const std::size_t close = header.find(')', pos);
  const std::size_t rightEnd = close == std::string_view::npos ? header.size() : close + 1;
  std::string statement = "ESC " + std::string(kConditionRightName) + " = (  " +
                          std::string(header.substr(pos, rightEnd - pos));
  pos = rightEnd;
  return statement;
}

// Reads a MIENTRAS or SI header, runs its condition statements and compares: false after
// the message.
bool readCondition(Flow& f, std::string_view header, bool si, Condition& c, bool& holds,
                   const ConditionReads& reads = {}) {
  const std::string_view text = si ? kSyntaxSi : kSyntax;
  const int base = si ? 100 : 0;
  std::size_t pos = 0;
  HeaderLeft left;
  if (!readHeaderLeft(header, pos, left)) {
    const char found = pos < header.size() ? header[pos] : ' ';
    refuse(f,
           "Error:[" + std::string(1, found) + "][" +
               std::string(header.substr(0, kLineField)) + "]",
           7);
    return false;
  }
  const std::size_t k = left.end;

  if (left.isEnum) {
    if (si) {  // the list form belongs to MIENTRAS
      refuse(f, text, base + 2);
      return false;
    }
    c.isEnum = true;
    pos = k < header.size() ? k + 1 : k;
    while (pos < header.size() && header[pos] == ' ') ++pos;
    while (pos < header.size() && header[pos] != ')') {
      const std::size_t start = pos;
      while (pos < header.size() && header[pos] != ' ' && header[pos] != ')') ++pos;
      const std::string_view name = header.substr(start, pos - start);
      if (!name.empty()) {
        if (name.size() > static_cast<std::size_t>(kNameLength) || c.names.size() >= kEnumNames) {
          refuse(f, text, base + 2);
          return false;
        }
        std::string padded(name);
        padded.resize(kNameLength, ' ');
        c.names.push_back(std::move(padded));
      }
      while (pos < header.size() && header[pos] == ' ') ++pos;
    }
    if (c.names.empty()) {
      refuse(f, text, base + 2);
      return false;
    }
    if (pos < header.size()) ++pos;  // the ")"
  } else {
    c.leftStatement = leftConditionStatement(left.text);
    if (c.leftStatement.size() > kLineField) {
      refuseLine(f, "ESC", c.leftStatement);
      return false;
    }
    switch (runConditionStatement(f, c.leftStatement, kConditionLeftName, f.made.left, reads,
                                  0)) {
      case ConditionRun::kReserved: return false;
      case ConditionRun::kFailed: refuse(f, text, base + 2); return false;
      case ConditionRun::kDone: break;
    }
    pos = k;
    c.op = readOperator(header, pos);
    if (c.op == 0) {
      refuse(f, text, base + 3);
      return false;
    }
    c.rightStatement = rightConditionStatement(header, pos);
    if (c.rightStatement.size() > kLineField) {
      refuseLine(f, "ESC", c.rightStatement);
      return false;
    }
    switch (runConditionStatement(f, c.rightStatement, kConditionRightName, f.made.right, reads,
                                  1)) {
      case ConditionRun::kReserved: return false;
      case ConditionRun::kFailed: refuse(f, text, base + 4); return false;
      case ConditionRun::kDone: break;
    }
  }
  if (nextWord(header, pos) != "ENTONCES") {
    refuse(f, text, base + 5);
    return false;
  }
  if (!restIsEmpty(header, pos)) {
    refuse(f, text, base + 6);
    return false;
  }
  holds = c.isEnum || compareConditionScalars(f, c.op);
  return true;
}

// Reads an SI header's template as readCondition reads the header, without running anything:
// false at any fault, and for the ENUM form (such a header is read at every pass, and refused
// there).
bool readSiTemplate(std::string_view header, SiHeaderRead& read) {
  std::size_t pos = 0;
  HeaderLeft left;
  if (!readHeaderLeft(header, pos, left) || left.isEnum) return false;
  read.statements[0] = leftConditionStatement(left.text);
  pos = left.end;
  read.op = readOperator(header, pos);
  if (read.op == 0) return false;
  read.statements[1] = rightConditionStatement(header, pos);
  if (nextWord(header, pos) != "ENTONCES" || !restIsEmpty(header, pos)) return false;
  for (int side = 0; side < 2; ++side) {
    const std::string& statement = read.statements[side];
    read.marks[side] =
        static_cast<std::size_t>(std::count(statement.begin(), statement.end(), kLoopValueMark));
  }
  return true;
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

SiEnd runSiBlock(Flow& f, LineAtHand& headerLine, const Substitution& substitution,
                 std::size_t bodyStart, const LoopContext* loop, std::size_t& endOffset);

// The passes of a REPITE or MIENTRAS loop. The end line decides whether a pass follows.
template <typename SubstitutionRule, typename EndRule>
int runLoopPasses(Flow& f, int kind, std::size_t bodyStart, const BlockLine& endLine,
                  SubstitutionRule&& substitutionRule, const LoopContext& context,
                  EndRule&& endRule, std::size_t& consumed) {
  std::size_t offset = bodyStart;
  LineAtHand line;
  LineHead scratch;
  Substitution substitution = substitutionRule();
  while (takeBlockLine(f, offset, substitution, line)) {
    setCursor(CursorShape::kHourglass);
    std::size_t length = 0;
    const LineHead& head = lineHead(f, line, substitution, scratch, length);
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
      const SiEnd end = runSiBlock(f, line, substitution, offset, &nested, after);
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
      auto run = [&f](LoopStatement& read, const std::string& statement) {
        MarkedText text(f, statement, false, 0.0);
        return runReadStatement(f, read, statement, text, LoopValue{}, 0.0);
      };
      if (run(c.leftRead, c.leftStatement) == 0 || run(c.rightRead, c.rightStatement) == 0) {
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

// The condition of an SI header inside a loop, from its template read once: false when the
// header must be read as text (its first pass, a fault, a value not written in plain digits,
// a statement that would be too long). done is false after the failure's message.
bool runSiTemplate(Flow& f, LineAtHand& headerLine, const Substitution& substitution,
                   SiHeaderRead*& read, bool& holds, bool& done) {
  done = true;
  CachedLine* c = headerLine.cached;
  read = nullptr;
  if (c == nullptr || !f.readOnce) return false;
  std::string_view templateText;
  if (headerLine.ready && headerLine.text.data() == c->line.text.data()) {
    // A header holding the mark character itself is read as text.
    if (c->line.text.find(kLoopValueMark) != std::string::npos) return false;
    templateText = c->line.text;
  } else if (!headerLine.ready && substitution.loopValue && !c->markInLine) {
    templateText = c->templateText;
  } else {
    return false;
  }
  read = &c->si;
  if (!read->made) {
    read->usable = readSiTemplate(templateText, *read);
    read->made = true;
    return false;
  }
  if (!read->usable || !f.made.left || !f.made.right) return false;
  const bool valued = read->marks[0] + read->marks[1] > 0;
  const LoopValue value = valued ? loopValueOf(f, substitution.value) : LoopValue{};
  if (valued && !value.plain) return false;
  for (int side = 0; side < 2; ++side) {
    const std::size_t length = read->statements[side].size() + read->marks[side] * (value.length - 1);
    if (read->marks[side] > 0 && length > kLineField) return false;
  }
  for (int side = 0; side < 2; ++side) {
    MarkedText text(f, read->statements[side], read->marks[side] > 0, substitution.value);
    if (runReadStatement(f, read->reads[side], read->statements[side], text,
                         read->marks[side] > 0 ? value : LoopValue{}, substitution.value) == 0) {
      refuse(f, kSyntaxSi, side == 0 ? 102 : 104);
      done = false;
      return true;
    }
  }
  holds = compareConditionScalars(f, read->op);
  return true;
}

// An SI block: its header's condition decides which part runs; SINO switches parts; FINSI
// ends it. Inside a loop, ROMPE and CONTINUA return to the loop's end line.
SiEnd runSiBlock(Flow& f, LineAtHand& headerLine, const Substitution& headerSubstitution,
                 std::size_t bodyStart, const LoopContext* loop, std::size_t& endOffset) {
  setCursor(CursorShape::kHourglass);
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
  BlockLine found;
  const BlockLine* endLine = &found;
  if (read != nullptr && read->endKnown) {
    endLine = &read->endLine;
  } else {
    if (!findEndLine(f, kSi, bodyStart, found)) return SiEnd::kFailed;
    if (read != nullptr) {
      read->endLine = found;
      read->endKnown = true;
      endLine = &read->endLine;
    }
  }

  Substitution substitution;
  if (loop != nullptr && loop->kind == kRepite) {
    substitution = Substitution{f.loopName, {}, true, loop->value};
  }
  bool alternative = false;
  std::size_t offset = bodyStart;
  LineAtHand line;
  LineHead scratch;
  while (takeBlockLine(f, offset, substitution, line)) {
    setCursor(CursorShape::kHourglass);
    std::size_t length = 0;
    const LineHead& head = lineHead(f, line, substitution, scratch, length);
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

int runControlBlock(Workspace& work, std::string_view header, std::string_view blockText,
                    std::size_t& consumed, WindowHandle owner, int first, int last,
                    ConditionScalarsMade& made) {
  setCursor(CursorShape::kHourglass);
  Flow f{work, owner, blockText, first, last, made};
  f.readOnce = work.statementState.plainRoadOnly == 0;
  std::size_t pos = 0;
  const std::string_view word = nextWord(header, pos);
  if (header.size() > kLineField) {
    refuseLine(f, word, header);
    return 0;
  }
  consumed = 0;
  int done = 0;
  if (word == "REPITE") {
    done = runRepite(f, header, consumed);
  } else if (word == "MIENTRAS") {
    done = runMientras(f, header, consumed);
  } else {
    LineAtHand line;
    line.text = header;
    line.ready = true;
    done = runSiBlock(f, line, Substitution{}, 0, nullptr, consumed) == SiEnd::kEnded ? 1 : 0;
  }
  finishBlock(f);
  return done;
}

}  // namespace tarsil
