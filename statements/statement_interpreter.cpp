// executeStatement: takes one statement line, normalises it, classifies its verb and hands the
// statement to the service that carries it out (the assignments in assignment_statement.cpp,
// a flow-control block, an estimation or a test); the parentheses of precedence.
#include "statements/statement_interpreter.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/message_box.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/interpreter_internal.h"

namespace tarsil {
using namespace interpreter;

namespace interpreter {

// Builds the refusal text used by CAL and VSR when data is missing. For example, pointText(39, " :
// Faltan datos") gives "Punto 39,  : Faltan datos".
std::string pointText(int point, std::string_view text) {
  return "Punto " + std::to_string(point) + ", " + std::string(text);
}

// Skips spaces only; a tab stops it.
void skipBlanks(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
}

// True also when pos is at or past the end, so a verb with nothing after it counts as having a
// blank rest.
bool isBlankRest(const std::string& line, std::size_t pos) {
  for (std::size_t i = pos; i < line.size(); ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

// Takes the statement line into level 0: the next line of the run's text, or the handed-in
// text; leading and trailing blanks removed.
void takeLine(const StatementSource& source, std::string& line) {
  // Points into the run's text or the handed-in text; the line is only copied into `line` at the
  // end, after trimming.
  std::string_view text;
  if (source.handedIn == 0) {
    const std::string_view run = source.runText;
    const std::size_t end = std::min(source.end, run.size());
    // Starts at the run's position and skips line breaks, blanks and tabs, so empty lines between
    // statements are passed over. q then stops at the next CR or LF, and the position is left
    // there for the next call to skip.
    std::size_t p = *source.position;
    while (p < end && (run[p] == '\r' || run[p] == '\n' || run[p] == ' ' || run[p] == '\t')) ++p;
    std::size_t q = p;
    while (q < end && run[q] != '\r' && run[q] != '\n') ++q;
    text = run.substr(p, q - p);
    *source.position = q > *source.position ? q : end;
  } else {
    // A handed-in statement is its whole text, with no line splitting; the position is set to 1
    // only when the caller gave one.
    text = source.handedInText;
    if (source.position != nullptr) *source.position = 1;
  }
  std::size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  std::size_t e = text.size();
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  line.assign(text.substr(b, e - b));
}

// Compares only the totals of opening and closing characters: "(A)" and "A()" both balance, while
// "((A)" does not.
bool countsBalance(const std::string& line, char open, char close) {
  long balance = 0;
  for (char c : line) {
    if (c == open) ++balance;
    if (c == close) --balance;
  }
  return balance == 0;
}

// "**", ">=", "<=" and "<>" become one-character operators followed by a blank.
void rewriteOperators(std::string& line) {
  // Lines of two characters or fewer are left as they are.
  if (line.size() <= 2) return;
  static constexpr struct {
    char first, second, single;
  } kRewrites[] = {{'*', '*', ':'}, {'>', '=', '?'}, {'<', '=', '@'}, {'<', '>', '|'}};
  // Each pair is replaced in place by a one-character operator and a blank, so the line keeps its
  // length and positions found before the rewrite stay valid. For example, "A>=B" becomes "A? B".
  // "**" is rewritten first, as ":".
  for (const auto& r : kRewrites) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == r.first && line[i + 1] == r.second) {
        line[i] = r.single;
        line[i + 1] = ' ';
      }
    }
  }
}

// Resets the evaluator depth before each top-level evaluation. On failure it puts back the arrow
// cursor that executeStatement had set to the hourglass.
int evaluateRest(Workspace& work, StatementLines& lines, std::size_t pos, int first, int last) {
  int position = static_cast<int>(pos);
  work.statementState.evaluatorDepth = 0;
  if (evaluateExpression(work, lines, position, first, last) == 0) {
    setCursor(CursorShape::kArrow);
    return 0;
  }
  return 1;
}

// The verb is the text up to the first blank or "(". The character after the verb's blanks decides
// SER and MAT: "SER (X)" gives verb "SER" with next "(", and so kind 0.
int readVerb(const std::string& line, std::size_t& pos, std::string& verb) {
  pos = 0;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '(') ++pos;
  verb = line.substr(0, pos);
  skipBlanks(line, pos);
  return statementKindOfVerb(verb, pos < line.size() ? line[pos] : '\0');
}

}  // namespace interpreter

namespace {

struct VerbEntry {
  std::string_view verb;
  int kind;
};

// Searched in order by statementKindOfVerb; the first exact match decides. Words not in the table,
// such as the block verbs and MUEST, get kind 0.
constexpr VerbEntry kVerbTable[] = {
    {"AES", kStatementAes}, {"AED", kStatementAed}, {"SER", kStatementSer},
    {"CAL", kStatementCal}, {"ESC", kStatementEsc}, {"MAT", kStatementMat},
    {"MC", kStatementMc},   {"CR", kStatementCr},   {"MGN", kStatementMgn},
    {"MGD", kStatementMgd}, {"CWH", kStatementCwh}, {"MCP", kStatementMcp},
    {"OBS", kStatementObs}, {"CWA", kStatementCwa}, {"CHN", kStatementChn},
    {"CGQ", kStatementCgq}, {"CRA", kStatementCra}, {"CDU", kStatementCdu},
    {"VSR", kStatementVsr}};

// Declared ahead so that addPrecedenceParentheses can be defined before the recursive body.
std::size_t insertPrecedence(std::string& line, std::size_t start, std::size_t end, int depth);

// Keeps the table in order by moving every later entry down one place and clearing the freed last
// slot. A name that is not found changes nothing.
void removeScalar(Workspace& work, std::string_view name) {
  const int k = findScalar(work, name);
  if (k < 0) return;
  for (int i = k; i + 1 < work.scalarCount; ++i) {
    work.scalarTable.entries[i] = work.scalarTable.entries[i + 1];
  }
  --work.scalarCount;
  work.scalarTable.entries[work.scalarCount] = ScalarEntry{};
}

// REPITE, MIENTRAS, SI: the header at level 0 and the block lines after it in the run's text.
int runBlockStatement(Workspace& work, const StatementSource& source, WindowHandle owner,
                      int first, int last) {
  // A copy, so the header stays intact even if level 0 is rewritten while the block runs.
  const std::string header = work.statementState.lines.levels[0];
  const std::string_view run = source.runText;
  // The block's lines are the rest of the selection after the header line. The range is empty when
  // the position has already reached the end.
  const std::size_t start = std::min(*source.position, run.size());
  const std::size_t end = std::min(source.end, run.size());
  const std::string_view blockText = run.substr(start, end > start ? end - start : 0);
  std::size_t consumed = 0;
  ConditionScalarsMade made;
  const int done = runControlBlock(work, header, blockText, consumed, owner, first, last, made);
  // Removes only the condition scalars this block made, whether the block succeeded or failed.
  if (made.left) removeScalar(work, kConditionLeftName);
  if (made.right) removeScalar(work, kConditionRightName);
  if (done == 0) {
    showCancelled(owner, "Secuencia no válida. Punto 89");
    return 0;
  }
  *source.position = std::min(end, start + consumed);
  return 1;
}

}  // namespace

void showCancelled(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, "Proceso cancelado", MessageIcon::kInformation, MessageButtons::kOk);
}

// std::to_chars in fixed format without a precision gives the shortest text that reads back as the
// same double. 400 bytes holds even the largest double written out in full.
std::string formatRoundTrip(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  std::string text(buffer, result.ptr);
  // A negative zero is written as "0".
  if (text == "-0") text = "0";
  return text;
}

int statementKindOfVerb(std::string_view verb, char next) {
  for (const VerbEntry& entry : kVerbTable) {
    if (entry.verb != verb) continue;
    // SER or MAT followed by "(" is not a statement verb. Falling to kind 0, "SER(" with its
    // three-letter word is then refused as invalid functions or parameters.
    if ((entry.kind == kStatementSer || entry.kind == kStatementMat) && next == '(') return 0;
    return entry.kind;
  }
  return 0;
}

std::size_t addPrecedenceParentheses(std::string& line, std::size_t start, std::size_t end) {
  return insertPrecedence(line, start, end, 0);
}

namespace {

// Groups nested deeper than this are passed over whole: the evaluator refuses them anyway
// (it nests 11 levels), and the recursion stays bounded whatever the text.
constexpr int kPrecedenceDepth = 64;

// Scans left to right. An additive operator becomes `pending`; a following multiplicative operator
// (*, /, the ":" that "**" became, ' or $) starts a product; and the next additive operator closes
// it. For "A+B*C-D": pending=1, the product starts at 3, close=5, and the wrap gives "A+(B*C)-D".
// A product with no additive operator before it, as in "A*B+C", is not wrapped.
std::size_t insertPrecedence(std::string& line, std::size_t start, std::size_t end, int depth) {
  constexpr std::size_t kNone = std::string::npos;
  end = std::min(end, line.size());
  std::size_t pending = kNone;
  std::size_t close = kNone;
  bool inProduct = false;
  // The ")" position is counted after the "(" has been inserted, which is why callers pass close+1
  // for the operator at close.
  auto wrap = [&line](std::size_t open, std::size_t closeAt) {
    line.insert(std::min(open, line.size()), 1, '(');
    line.insert(std::min(closeAt, line.size()), 1, ')');
  };
  for (std::size_t i = start; i < end && i < line.size(); ++i) {
    const char c = line[i];
    if (c == '+' || c == '-') {
      if (inProduct) {
        close = i;
      } else {
        pending = i;
      }
    } else if (c == '*' || c == '/' || c == ':' || c == '\'' || c == '$') {
      if (pending != kNone) inProduct = true;
    } else if (c == '(') {
      // Finds the matching ")" by counting nesting; without one, the group runs to the end of the
      // line. The inner range is processed first, and `end` is shifted by what it inserted. i
      // lands on the shifted ")" and the loop's ++i then passes it.
      int open = 0;
      std::size_t match = line.size();
      for (std::size_t j = i; j < line.size(); ++j) {
        if (line[j] == '(') ++open;
        if (line[j] == ')' && --open == 0) {
          match = j;
          break;
        }
      }
      const std::size_t innerEnd =
          depth < kPrecedenceDepth ? insertPrecedence(line, i + 1, match, depth + 1) : match;
      end += innerEnd - match;
      i = innerEnd;
      if (i >= line.size()) break;
    }
    if (pending != kNone && close != kNone) {
      // "(" after the pending operator, ")" before the operator at close (moved by one).
      wrap(pending + 1, close + 1);
      // The operator that closed the product has moved two places right and becomes the new
      // pending operator, so "A+B*C-D*E" also wraps "D*E".
      pending = close + 2;
      close = kNone;
      inProduct = false;
      end += 2;
      i = pending;
    }
  }
  // A product still open at the end of the range is closed there. For "A+B*C", end goes 5→7,
  // giving "A+(B*C)".
  if (pending != kNone && inProduct) {
    line.insert(std::min(pending + 1, line.size()), 1, '(');
    ++end;
    line.insert(std::min(end, line.size()), 1, ')');
    ++end;
  }
  return std::min(end, line.size());
}

}  // namespace

int executeStatement(Workspace& work, const StatementSource& source, WindowHandle owner,
                     int& first, int& last, int& kind) {
  // Resets the evaluator depth, the current level and series-name permission on every statement.
  // The hourglass set here stays up unless a failing branch resets it.
  StatementState& state = work.statementState;
  state.evaluatorDepth = 0;
  state.lines.currentLineLevel = 0;
  state.seriesNamesAllowed = 1;
  setCursor(CursorShape::kHourglass);
  kind = 0;

  std::string& line = state.lines.levels[0];
  takeLine(source, line);

  // Brackets are counted on the trimmed line before operators are rewritten or letters changed.
  if (!countsBalance(line, '(', ')')) {
    showCancelled(owner, "Número inadecuado de paréntesis");
    return 0;
  }
  if (!countsBalance(line, '[', ']')) {
    showCancelled(owner, "Número inadecuado de corchetes");
    return 0;
  }
  rewriteOperators(line);
  upperCaseLetters(line);

  std::size_t pos = 0;
  std::string verb;
  kind = readVerb(line, pos, verb);

  if (kind == 0) {
    // Blocks are only run from the run's text. A handed-in "SI" or "REPITE" falls through and is
    // refused as an invalid word, because it is longer than one character.
    if (source.handedIn == 0 && (verb == "REPITE" || verb == "MIENTRAS" || verb == "SI")) {
      return runBlockStatement(work, source, owner, first, last);
    }
    if (verb == "MUEST") {
      parseSampleStatement(work, line);
      // MUEST hands its sample back through first/last, so the statements that follow in the run
      // use it.
      first = work.settings.sampleFirst;
      last = work.settings.sampleLast;
      return 1;
    }
    if (verb == "GRAF") {
      runGraphStatement(work, owner, line, first, last);
      return 1;
    }
    if (verb == "HIST") {
      runHistogramStatement(work, owner, line, first, last);
      return 1;
    }
    if (verb == "DECI") {
      parseDecimalsArgument(work, line);
      return 1;
    }
    if (verb.size() > 1 && verb[0] != ';') {
      // Only the first kWordField characters of the unknown word are shown in the refusal.
      const std::string shown = verb.substr(0, kWordField);
      showMessage(owner, "Funciones o parámetros no válidos: \n (" + shown + ")",
                  "Proceso Cancelado", MessageIcon::kInformation, MessageButtons::kOk);
      return 0;
    }
    return 1;  // an empty line, a comment or a one-character word does nothing
  }

  switch (kind) {
    case kStatementAes:
    case kStatementAed:
      return 1;
    case kStatementCal: {
      if (isBlankRest(line, pos)) {
        showCancelled(owner, pointText(39, line.substr(pos) + " : Faltan datos"));
        return 0;
      }
      // The whole rest of the line gets precedence parentheses before evaluation, so "CAL 1+2*3"
      // evaluates "1+(2*3)".
      addPrecedenceParentheses(line, pos, line.size());
      const SampleRowsOnly sampleRowsOnly(state);
      if (evaluateRest(work, state.lines, pos, first, last) == 0) return 0;
      // A 0 from showResult counts as success here; any other value fails the statement.
      return showResult(work, owner) == 0 ? 1 : 0;
    }
    case kStatementVsr: {
      if (isBlankRest(line, pos)) {
        showCancelled(owner, pointText(39, line.substr(pos) + " : Faltan datos"));
        return 0;
      }
      std::size_t e = line.size();
      while (e > pos && line[e - 1] == ' ') --e;
      // Turns the flag on only when the rest, with trailing blanks removed, is exactly "SI". "VSR
      // SI " gives 1; "VSR NO" gives 0.
      work.settings.regressionDisplayFlag = line.compare(pos, e - pos, "SI") == 0 ? 1 : 0;
      return 1;
    }
    // The estimations and the typed sub-sample regressions run over the sample in force;
    // the restricted model and White's test over that of the regression they test.
    case kStatementMc:
    case kStatementMgn:
    case kStatementMgd:
    case kStatementMcp:
      work.settings.estimationSampleFirst = first;
      work.settings.estimationSampleLast = last;
      [[fallthrough]];
    case kStatementCr:
    case kStatementCwh: {
      if (runRegressionStatement(work, state.lines, static_cast<int>(pos), owner, kind) == 0) {
        setCursor(CursorShape::kArrow);
        return 0;
      }
      return 1;
    }
    case kStatementCwa:
    case kStatementChn:
    case kStatementCgq:
    case kStatementCra:
    case kStatementCdu: {
      const int at = static_cast<int>(pos);
      int done = 0;
      // Exactly one of these runs, chosen by kind; a failure restores the arrow cursor.
      if (kind == kStatementCwa) done = runWallisTest(work, state.lines, at, owner);
      if (kind == kStatementChn) done = runRestrictionStatement(work, state.lines, at, owner);
      if (kind == kStatementCgq) done = runGoldfeldQuandtTest(work, state.lines, at, owner);
      if (kind == kStatementCra) done = runRankTest(work, state.lines, at, owner);
      if (kind == kStatementCdu) done = runDurbinHTest(work, state.lines, at, owner);
      if (done == 0) {
        setCursor(CursorShape::kArrow);
        return 0;
      }
      return 1;
    }
    default:  // SER, ESC, MAT, OBS
      return runAssignment(work, state.lines, pos, owner, first, last, kind);
  }
}

int executeHandedIn(Workspace& work, std::string_view text, WindowHandle owner, int& first,
                    int& last) {
  StatementState& state = work.statementState;
  beforeTextStatement(work);
  resetEvaluatorState(state);
  std::size_t position = 0;
  StatementSource source;
  // A handed-in source: takeLine reads the whole text and sets the local position to 1. The block
  // verbs are refused on this road, and the returned kind is discarded.
  source.handedIn = 1;
  source.handedInText = text;
  source.position = &position;
  source.end = 1;
  int kind = 0;
  return executeStatement(work, source, owner, first, last, kind);
}

}  // namespace tarsil
