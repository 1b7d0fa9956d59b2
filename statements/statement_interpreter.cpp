// executeStatement: takes one statement line, normalises it, classifies its verb, checks the
// assignment target and hands the statement to the service that carries it out.
#include "statements/statement_interpreter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "shell/name_rule.h"
#include "statements/compiled_expression.h"
#include "statements/expression_evaluator.h"
#include "statements/row_program.h"

namespace tarsil {
namespace {

// The verb, target and observation-text fields hold at most this many characters.
constexpr std::size_t kWordField = 51;

struct VerbEntry {
  std::string_view verb;
  int kind;
};

constexpr VerbEntry kVerbTable[] = {
    {"AES", kStatementAes}, {"AED", kStatementAed}, {"SER", kStatementSer},
    {"CAL", kStatementCal}, {"ESC", kStatementEsc}, {"MAT", kStatementMat},
    {"MC", kStatementMc},   {"CR", kStatementCr},   {"MGN", kStatementMgn},
    {"MGD", kStatementMgd}, {"CWH", kStatementCwh}, {"MCP", kStatementMcp},
    {"OBS", kStatementObs}, {"CWA", kStatementCwa}, {"CHN", kStatementChn},
    {"CGQ", kStatementCgq}, {"CRA", kStatementCra}, {"CDU", kStatementCdu},
    {"VSR", kStatementVsr}};

std::size_t insertPrecedence(std::string& line, std::size_t start, std::size_t end, int depth);

std::string pointText(int point, std::string_view text) {
  return "Punto " + std::to_string(point) + ", " + std::string(text);
}

std::string ptoText(std::string_view text, int point) {
  return std::string(text) + ". Pto " + std::to_string(point);
}

void skipBlanks(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
}

bool isBlankRest(const std::string& line, std::size_t pos) {
  for (std::size_t i = pos; i < line.size(); ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

// Takes the statement line into level 0: the next line of the run's text, or the handed-in
// text; leading and trailing blanks removed.
void takeLine(const StatementSource& source, std::string& line) {
  std::string_view text;
  if (source.handedIn == 0) {
    const std::string_view run = source.runText;
    const std::size_t end = std::min(source.end, run.size());
    std::size_t p = *source.position;
    while (p < end && (run[p] == '\r' || run[p] == '\n' || run[p] == ' ' || run[p] == '\t')) ++p;
    std::size_t q = p;
    while (q < end && run[q] != '\r' && run[q] != '\n') ++q;
    text = run.substr(p, q - p);
    *source.position = q > *source.position ? q : end;
  } else {
    text = source.handedInText;
    if (source.position != nullptr) *source.position = 1;
  }
  std::size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  std::size_t e = text.size();
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  line.assign(text.substr(b, e - b));
}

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
  if (line.size() <= 2) return;
  static constexpr struct {
    char first, second, single;
  } kRewrites[] = {{'*', '*', ':'}, {'>', '=', '?'}, {'<', '=', '@'}, {'<', '>', '|'}};
  for (const auto& r : kRewrites) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == r.first && line[i + 1] == r.second) {
        line[i] = r.single;
        line[i + 1] = ' ';
      }
    }
  }
}

void upperCase(std::string& line) {
  for (char& c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// The target word checked by the name rule and padded: false when refused.
bool validateTarget(std::string_view word, char (&padded)[16]) {
  if (word.empty() || word.size() > kWordField || word.find('\0') != std::string_view::npos) {
    return false;
  }
  char buffer[kWordField + 16] = {};
  std::memcpy(buffer, word.data(), word.size());
  if (validateName(buffer) == 0) return false;
  std::memset(padded, 0, sizeof padded);
  std::memcpy(padded, buffer, kNameLength);
  return true;
}

void removeScalar(Workspace& work, std::string_view name) {
  const int k = findScalar(work, name);
  if (k < 0) return;
  for (int i = k; i + 1 < work.scalarCount; ++i) {
    work.scalarTable.entries[i] = work.scalarTable.entries[i + 1];
  }
  --work.scalarCount;
  work.scalarTable.entries[work.scalarCount] = ScalarEntry{};
}

// SER name = {matrix}: the one-column matrix copied into the series over the estimation
// sample, every other observation missing.
int storeMatrixColumn(Workspace& work, const std::string& line, std::size_t pos,
                      WindowHandle owner) {
  const char* target = work.statementState.seriesTargetName;
  const std::string_view targetName(target, kNameLength);
  if (findMatrix(work, targetName) >= 0) {
    showCancelled(owner, ptoText("Nombre Serie no Válido", 4));
    return 0;
  }
  if (findScalar(work, targetName) >= 0) {
    showCancelled(owner, ptoText("Nombre Serie no Válido", 5));
    return 0;
  }
  SeriesStore& store = work.seriesStore;
  int column = findSeries(work, targetName);
  const bool added = column < 0;
  if (added) {
    if (store.seriesCount >= kMaxSeriesByStatements) {
      showCancelled(owner, "Falta memoria. Pto 6");
      return 0;
    }
    column = store.seriesCount;
  }
  auto withdraw = [&] {
    if (added) std::memset(store.seriesNames[column], 0, kNameFieldSize);
  };

  ++pos;  // the "{"
  skipBlanks(line, pos);
  const std::size_t nameStart = pos;
  while (pos < line.size() && std::strchr(" ()}{,;[\\]`", line[pos]) == nullptr &&
         isOperatorChar(line[pos]) == 0) {
    ++pos;
  }
  std::string matrixName = line.substr(nameStart, pos - nameStart);
  if (matrixName.size() > static_cast<std::size_t>(kNameLength)) matrixName.resize(kNameLength);
  std::string padded = matrixName;
  padded.resize(kNameLength, ' ');
  skipBlanks(line, pos);
  if (matrixName.empty() || pos >= line.size() || line[pos] != '}') {
    withdraw();
    showCancelled(owner, ptoText(padded, 309));
    return 0;
  }
  const int slot = findMatrix(work, padded);
  if (slot < 0) {
    withdraw();
    showCancelled(owner, ptoText("Nombre Matriz no Válido", 30));
    return 0;
  }
  const MatrixEntry& matrix = work.matrixTable.entries[slot];
  if (matrix.cols > 1) {
    withdraw();
    showCancelled(owner, ptoText("Dimensiones de Matriz no Válidas", 30));
    return 0;
  }
  if (matrix.values == nullptr || work.matrixBlockStates[slot] == kNoBlock) {
    withdraw();
    showCancelled(owner, "Falta memoria. Pto 1");
    return 0;
  }
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][column] = 0.0;
    store.presence[t][column] = 0;
  }
  const int first = work.settings.estimationSampleFirst;
  const int last = std::min(work.settings.estimationSampleLast, kMaxObservations - 1);
  for (int r = 0; r < matrix.rows && first + r <= last; ++r) {
    if (first + r < 0) continue;
    store.values[first + r][column] = matrix.values[r];
    store.presence[first + r][column] = 1;
  }
  std::memcpy(store.seriesNames[column], target, kNameLength);
  store.seriesNames[column][kNameLength] = '\0';
  if (added) ++store.seriesCount;
  fillSeriesGrid(work, owner);
  return 1;
}

// Tells the user why a series or observation store refused.
void reportStoreRefusal(const Workspace& work, WindowHandle owner) {
  switch (work.statementState.storeRefusal) {
    case kStoreSeriesFull:
      showCancelled(owner, "Borre algunas series");
      break;
    case kStoreShown:
      break;
    default:
      showCancelled(owner, pointText(36, "Nombre no válido"));
      break;
  }
}

int evaluateRest(Workspace& work, StatementLines& lines, std::size_t pos, int first, int last) {
  int position = static_cast<int>(pos);
  work.statementState.evaluatorDepth = 0;
  if (evaluateExpression(work, lines, position, first, last) == 0) {
    setCursor(CursorShape::kArrow);
    return 0;
  }
  return 1;
}

// The target of an assignment read from pos (after the verb): the word, checked by the name
// rule and padded, and for OBS the observation text; SER FICTIC sets its kind. false when
// the name rule refuses the word.
bool readAssignmentTarget(const std::string& line, std::size_t& pos, int& kind,
                          char (&padded)[16], std::string& observationText) {
  skipBlanks(line, pos);
  if (kind == kStatementSer) {
    std::size_t w = pos;
    while (w < line.size() && line[w] != ' ') ++w;
    if (line.compare(pos, w - pos, "FICTIC") == 0) {
      kind = kStatementFictic;
      pos = std::min(line.size(), w + 1);
    }
    skipBlanks(line, pos);
  }

  std::string target;
  const std::size_t wordStart = pos;
  if (kind == kStatementObs) {
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '[') ++pos;
    target = line.substr(wordStart, pos - wordStart);
    if (pos < line.size()) ++pos;  // the "["
    while (pos < line.size() && line[pos] != ']') {
      if (line[pos] != ' ') observationText.push_back(line[pos]);
      ++pos;
    }
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '=') ++pos;
  } else {
    const bool fictic = kind == kStatementFictic;
    while (pos < line.size() && line[pos] != ' ' && (fictic || line[pos] != '=')) ++pos;
    target = line.substr(wordStart, pos - wordStart);
  }
  return validateTarget(target, padded);
}

char* targetFieldOf(StatementState& state, int kind) {
  return kind == kStatementEsc   ? state.scalarTargetName
         : kind == kStatementMat ? state.matrixTargetName
                                 : state.seriesTargetName;
}

// The expression of a loop statement read once: evaluated by its compiled steps when they
// can be taken, else from the text.
struct CompiledRest {
  CompiledExpression* expression = nullptr;
  double loopValue = 0.0;
};

int evaluateAssignmentRest(Workspace& work, StatementLines& lines, std::size_t pos, int first,
                           int last, const CompiledRest& compiled) {
  if (compiled.expression != nullptr &&
      runCompiledExpression(work, *compiled.expression, compiled.loopValue, first, last)) {
    return 1;
  }
  return evaluateRest(work, lines, pos, first, last);
}

// What evaluateSeriesRest did: failed, evaluated (the caller stores the result), or
// evaluated and stored.
enum SeriesRest { kSeriesRestFailed = 0, kSeriesRestEvaluated = 1, kSeriesRestStored = 2 };

// An ordinary SER's expression: computed by its row program in one pass over the rows when
// it is row-local, leaving the column stack as the evaluator would, and stored in the same
// pass when the target can take it and the program reads the target at no other row; else
// evaluated.
int evaluateSeriesRest(Workspace& work, StatementLines& lines, std::size_t pos, int first,
                       int last, const CompiledRest& compiled) {
  StatementState& state = work.statementState;
  state.seriesProgramRows = 0;
  state.seriesProgramStored = 0;
  SeriesStore& store = work.seriesStore;
  if (state.plainRoadOnly == 0 && state.onlySampleRows != 0 && lines.currentLineLevel == 0 &&
      first >= 0 && first <= last && last < kMaxObservations && store.values != nullptr &&
      store.presence != nullptr && state.evaluatorValues.size() == kEvaluatorCells &&
      state.evaluatorValidity.size() == kEvaluatorCells) {
    RowProgram program;
    if (compileRowExpression(work, lines.levels[0], static_cast<int>(pos), program)) {
      // A refused target leaves the store to storeSeriesResult, which refuses it after the
      // evaluation as on the evaluator's road.
      SeriesTarget target;
      const bool storing =
          findSeriesTarget(work, target) && !readsOtherRowsOf(program, target.column);
      runRowExpression(program, store, state, first, last, storing ? target.column : -1);
      state.seriesProgramRows = last - first + 1;
      if (!storing) return kSeriesRestEvaluated;
      finishSeriesStore(work, target);
      state.storeRefusal = kStoreDone;
      state.seriesProgramStored = 1;
      return kSeriesRestStored;
    }
  }
  return evaluateAssignmentRest(work, lines, pos, first, last, compiled);
}

// SER, ESC and OBS after "=": the expression at pos evaluated and stored.
int storeAssignment(Workspace& work, StatementLines& lines, std::size_t pos, WindowHandle owner,
                    int& first, int& last, int kind, const std::string& observationText,
                    const CompiledRest& compiled) {
  std::string& line = lines.levels[0];
  StatementState& state = work.statementState;
  // The stores below read only the evaluation's rows of the column stack.
  const SampleRowsOnly sampleRowsOnly(state);

  switch (kind) {
    case kStatementSer: {
      if (line[pos] == '{') return storeMatrixColumn(work, line, pos, owner);
      // A compiled expression never begins with a name followed by "(": not this form.
      if (compiled.expression == nullptr) {
        const int handled = runObsAssignment(work, pos, owner, lines, first, last);
        if (handled != 0) return handled > 0 ? 1 : 0;
      }
      const int rest = evaluateSeriesRest(work, lines, pos, first, last, compiled);
      if (rest == kSeriesRestFailed) return 0;
      if (rest == kSeriesRestStored) return 1;
      state.storeRefusal = kStoreDone;
      if (storeSeriesResult(work) == 0) {
        reportStoreRefusal(work, owner);
        return 0;
      }
      return 1;
    }
    case kStatementObs:
      if (evaluateAssignmentRest(work, lines, pos, first, last, compiled) == 0) return 0;
      state.storeRefusal = kStoreDone;
      if (storeObservation(work, observationText) == 0) {
        reportStoreRefusal(work, owner);
        return 0;
      }
      return 1;
    default: {  // ESC
      if (evaluateAssignmentRest(work, lines, pos, first, last, compiled) == 0) return 0;
      const int stored = storeScalarResult(work);
      if (stored == kScalarStoreShown) return 0;
      if (stored > 0) {
        showCancelled(owner, "Error en la generación de escalares");
        return 0;
      }
      return 1;
    }
  }
}

// SER, ESC, MAT, OBS and SER FICTIC.
int runAssignment(Workspace& work, StatementLines& lines, std::size_t pos, WindowHandle owner,
                  int& first, int& last, int& kind) {
  std::string& line = lines.levels[0];
  StatementState& state = work.statementState;
  char padded[16];
  std::string observationText;
  if (!readAssignmentTarget(line, pos, kind, padded, observationText)) {
    showCancelled(owner, pointText(36, "Nombre no válido"));
    return 0;
  }
  std::memcpy(targetFieldOf(state, kind), padded, sizeof padded);

  if (kind == kStatementFictic) return makeDummySeries(work, owner, first, last);

  skipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') {
    char text[64];
    std::snprintf(text, sizeof text, "Caracter no válido. Punto %d, caracter: [%s]", 32,
                  pos < line.size() ? std::string(1, line[pos]).c_str() : "");
    showCancelled(owner, text);
    return 0;
  }
  ++pos;
  skipBlanks(line, pos);
  if (isBlankRest(line, pos)) {
    showCancelled(owner, pointText(40, "Faltan datos"));
    return 0;
  }
  addPrecedenceParentheses(line, pos, line.size());
  if (kind == kStatementMat) {
    return runMatrixStatement(work, lines, static_cast<int>(pos), owner, first, last) != 0 ? 1 : 0;
  }
  return storeAssignment(work, lines, pos, owner, first, last, kind, observationText, {});
}

// REPITE, MIENTRAS, SI: the header at level 0 and the block lines after it in the run's text.
int runBlockStatement(Workspace& work, const StatementSource& source, WindowHandle owner,
                      int first, int last) {
  const std::string header = work.statementState.lines.levels[0];
  const std::string_view run = source.runText;
  const std::size_t start = std::min(*source.position, run.size());
  const std::size_t end = std::min(source.end, run.size());
  const std::string_view blockText = run.substr(start, end > start ? end - start : 0);
  std::size_t consumed = 0;
  ConditionScalarsMade made;
  const int done = runControlBlock(work, header, blockText, consumed, owner, first, last, made);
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

std::string formatRoundTrip(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  std::string text(buffer, result.ptr);
  if (text == "-0") text = "0";
  return text;
}

int statementKindOfVerb(std::string_view verb, char next) {
  for (const VerbEntry& entry : kVerbTable) {
    if (entry.verb != verb) continue;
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

std::size_t insertPrecedence(std::string& line, std::size_t start, std::size_t end, int depth) {
  constexpr std::size_t kNone = std::string::npos;
  end = std::min(end, line.size());
  std::size_t pending = kNone;
  std::size_t close = kNone;
  bool inProduct = false;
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
      pending = close + 2;
      close = kNone;
      inProduct = false;
      end += 2;
      i = pending;
    }
  }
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
  StatementState& state = work.statementState;
  state.evaluatorDepth = 0;
  state.lines.currentLineLevel = 0;
  state.seriesNamesAllowed = 1;
  setCursor(CursorShape::kHourglass);
  kind = 0;

  std::string& line = state.lines.levels[0];
  takeLine(source, line);

  if (!countsBalance(line, '(', ')')) {
    showCancelled(owner, "Número inadecuado de paréntesis");
    return 0;
  }
  if (!countsBalance(line, '[', ']')) {
    showCancelled(owner, "Número inadecuado de corchetes");
    return 0;
  }
  rewriteOperators(line);
  upperCase(line);

  std::size_t pos = 0;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '(') ++pos;
  const std::string verb = line.substr(0, pos);
  skipBlanks(line, pos);
  kind = statementKindOfVerb(verb, pos < line.size() ? line[pos] : '\0');

  if (kind == 0) {
    if (source.handedIn == 0 && (verb == "REPITE" || verb == "MIENTRAS" || verb == "SI")) {
      return runBlockStatement(work, source, owner, first, last);
    }
    if (verb == "MUEST") {
      parseSampleStatement(work, line);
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
      addPrecedenceParentheses(line, pos, line.size());
      const SampleRowsOnly sampleRowsOnly(state);
      if (evaluateRest(work, state.lines, pos, first, last) == 0) return 0;
      return showResult(work, owner) == 0 ? 1 : 0;
    }
    case kStatementVsr: {
      if (isBlankRest(line, pos)) {
        showCancelled(owner, pointText(39, line.substr(pos) + " : Faltan datos"));
        return 0;
      }
      std::size_t e = line.size();
      while (e > pos && line[e - 1] == ' ') --e;
      work.settings.regressionDisplayFlag = line.compare(pos, e - pos, "SI") == 0 ? 1 : 0;
      return 1;
    }
    case kStatementMc:
    case kStatementCr:
    case kStatementMgn:
    case kStatementMgd:
    case kStatementCwh:
    case kStatementMcp: {
      if (kind == kStatementMc || kind == kStatementMcp) {
        work.settings.estimationSampleFirst = first;
        work.settings.estimationSampleLast = last;
      }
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
  source.handedIn = 1;
  source.handedInText = text;
  source.position = &position;
  source.end = 1;
  int kind = 0;
  return executeStatement(work, source, owner, first, last, kind);
}

namespace {

void splitAtMarks(std::string_view text, std::vector<std::string>& pieces) {
  pieces.clear();
  std::size_t from = 0;
  for (std::size_t mark = text.find(kLoopValueMark); mark != std::string_view::npos;
       mark = text.find(kLoopValueMark, from)) {
    pieces.emplace_back(text.substr(from, mark - from));
    from = mark + 1;
  }
  pieces.emplace_back(text.substr(from));
}

void joinWithValue(const std::vector<std::string>& pieces, std::string_view value,
                   std::string& text) {
  text = pieces[0];
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    text.append(value);
    text.append(pieces[i]);
  }
}

// Reads the template line as executeStatement and runAssignment read a handed-in line, up
// to the precedence parentheses; the line then only waits for the loop value's text. Any
// line that would be refused, that is not SER, ESC or OBS, or whose target, verb or
// observation text holds the value, stays on the text road (state -1).
void prepareLoopStatement(LoopStatement& statement, std::string_view templateText) {
  statement.state = -1;
  StatementSource source;
  source.handedIn = 1;
  source.handedInText = templateText;
  std::string line;
  takeLine(source, line);
  // The value's text is never shorter than its mark: a line longer than 2 characters with
  // the mark is so with the value too.
  if (line.size() <= 2) return;
  if (!countsBalance(line, '(', ')') || !countsBalance(line, '[', ']')) return;
  rewriteOperators(line);
  upperCase(line);
  std::size_t pos = 0;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '(') ++pos;
  const std::string verb = line.substr(0, pos);
  skipBlanks(line, pos);
  int kind = statementKindOfVerb(verb, pos < line.size() ? line[pos] : '\0');
  if (kind != kStatementSer && kind != kStatementEsc && kind != kStatementObs) return;
  char padded[16];
  std::string observationText;
  if (!readAssignmentTarget(line, pos, kind, padded, observationText)) return;
  if (kind == kStatementFictic) return;
  skipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != '=') return;
  ++pos;
  skipBlanks(line, pos);
  if (isBlankRest(line, pos)) return;
  // Before the expression the value may stand only in an observation text, which then
  // holds its text as the line does.
  const auto marks = [](std::string_view text) {
    return std::count(text.begin(), text.end(), kLoopValueMark);
  };
  const auto marksBefore = marks(std::string_view(line).substr(0, pos));
  if (marksBefore != marks(observationText)) return;
  addPrecedenceParentheses(line, pos, line.size());
  if (kind == kStatementSer && line[pos] == '{') return;

  splitAtMarks(line, statement.pieces);
  splitAtMarks(observationText, statement.observationPieces);
  statement.kind = kind;
  std::memcpy(statement.target, padded, sizeof padded);
  statement.expressionStart = pos;
  statement.marksBeforeExpression = static_cast<std::size_t>(marksBefore);
  statement.compiled = compileExpression(line, pos, statement.expression);
  if (kind == kStatementObs) {
    const std::size_t parts = statement.observationPieces.size();
    statement.observation =
        parts == 1 ? PlanObservation::kFixed
        : parts == 2 && statement.observationPieces[0].empty() &&
                statement.observationPieces[1].empty()
            ? PlanObservation::kLoopValue
            : PlanObservation::kOther;
  }
  statement.state = 1;
}

}  // namespace

int executeLoopStatement(Workspace& work, LoopStatement& statement, std::string_view templateText,
                         LoopLineText& text, const LoopValue& value, WindowHandle owner,
                         int& first, int& last) {
  StatementState& state = work.statementState;
  statement.byPlan = false;
  if (state.plainRoadOnly != 0) return executeHandedIn(work, text.line(), owner, first, last);
  if (statement.state == 0) prepareLoopStatement(statement, templateText);
  if (statement.state < 0 || (statement.pieces.size() > 1 && !value.plain)) {
    return executeHandedIn(work, text.line(), owner, first, last);
  }
  // What executeHandedIn and executeStatement set before reading the line.
  resetEvaluatorState(state);
  state.evaluatorDepth = 0;
  state.lines.currentLineLevel = 0;
  state.seriesNamesAllowed = 1;
  std::memcpy(targetFieldOf(state, statement.kind), statement.target, sizeof statement.target);
  // A statement run by its plan shows nothing: the flow's hourglass for its line stays.
  if (statement.compiled && statement.kind != kStatementSer &&
      runScalarPlan(work, statement.plan, statement.expression, statement.kind,
                    statement.target, statement.observation,
                    statement.observationPieces.empty() ? std::string_view()
                                                        : statement.observationPieces[0],
                    value, first, last)) {
    statement.byPlan = true;
    return 1;
  }
  beforeTextStatement(work);
  setCursor(CursorShape::kHourglass);

  const std::string_view valueText = text.valueText();
  joinWithValue(statement.pieces, valueText, state.lines.levels[0]);
  joinWithValue(statement.observationPieces, valueText, statement.observationText);
  CompiledRest compiled;
  if (statement.compiled) {
    compiled.expression = &statement.expression;
    compiled.loopValue = value.read;
  }
  // Each value written before the expression moves it by the length of its text.
  std::size_t pos = statement.expressionStart;
  if (statement.marksBeforeExpression > 0) {
    pos += statement.marksBeforeExpression * (valueText.size() - 1);
  }
  return storeAssignment(work, state.lines, pos, owner, first, last, statement.kind,
                         statement.observationText, compiled);
}

void writeLoopStatementLine(Workspace& work, const LoopStatement& statement,
                            std::string_view valueText) {
  if (statement.pieces.empty()) return;
  joinWithValue(statement.pieces, valueText, work.statementState.lines.levels[0]);
}

}  // namespace tarsil
