// The assignments SER, ESC, MAT, OBS and SER FICTIC: the target read and checked by the
// name rule, the expression evaluated (by its row program, its compiled steps, or from the
// text) and stored in the work; SER name = {matrix} copies a one-column matrix.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"
#include "statements/interpreter_internal.h"
#include "statements/row_program.h"

namespace tarsil::interpreter {
namespace {

std::string ptoText(std::string_view text, int point) {
  return std::string(text) + ". Pto " + std::to_string(point);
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
  noteHeldRows(store, column, first, std::min(last, first + matrix.rows - 1));
  // A series the user writes is the user's data, whoever wrote it before.
  forgetEngineOutputSeries(work, targetName);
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

}  // namespace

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

namespace {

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

}  // namespace

// SER, ESC and OBS after "=": the expression at pos evaluated and stored.
int storeAssignment(Workspace& work, StatementLines& lines, std::size_t pos, WindowHandle owner,
                    int& first, int& last, int kind, const std::string& observationText,
                    const CompiledRest& compiled) {
  std::string& line = lines.levels[0];
  StatementState& state = work.statementState;
  // The stores below read only the evaluation's rows of the column stack.
  const SampleRowsOnly sampleRowsOnly(state);
  // Whose the target is changes only where a store writes it (the stores say so): a refused
  // statement, or one that stores nothing, leaves it with its owner.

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

}  // namespace tarsil::interpreter
