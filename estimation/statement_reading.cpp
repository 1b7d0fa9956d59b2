// The first phase of an estimation statement: options, the remembered texts, the dependent
// variable, the regressor terms with the temporaries of shifted and observation terms, and
// the narrowing of the estimation sample by the largest lag and lead.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "estimation/estimation_run.h"
#include "estimation/messages.h"
#include "estimation/model_tests.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "panel_rows.h"
#include "platform/message_box.h"
#include "reports/report_text.h"
#include "services.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

namespace text = estimation_text;

void setTarget(char (&field)[16], std::string_view name) { copyCutToField(field, name); }

bool atEnd(EstimationRun& run) {
  return run.position >= static_cast<int>(run.text().size());
}

void skipBlanks(EstimationRun& run) {
  const std::string& line = run.text();
  while (run.position < static_cast<int>(line.size()) && line[run.position] == ' ') ++run.position;
}

bool cutsWord(char c) { return std::strchr("()+*/-[]", c) != nullptr && c != '\0'; }

}  // namespace

int readStatementWord(EstimationRun& run) {
  skipBlanks(run);
  const std::string& line = run.text();
  for (std::size_t i = static_cast<std::size_t>(run.position); i < line.size(); ++i) {
    const char c = line[i];
    if (!isExpressionChar(c) && c != '_' && c != '[' && c != ']') {
      showEngineMessage(run.owner, text::kBadCharacter, 121);
      return 0;
    }
  }
  const int start = run.position;
  const int size = static_cast<int>(line.size());
  if (run.position < size && cutsWord(line[run.position])) {
    ++run.position;
  } else {
    while (run.position < size && line[run.position] != ' ' && !cutsWord(line[run.position])) {
      ++run.position;
    }
  }
  run.word = line.substr(static_cast<std::size_t>(start),
                         static_cast<std::size_t>(run.position - start));
  if (run.word.size() >= 13) {
    showEngineMessage(run.owner, text::kNameTooLong, 121);
    return 0;
  }
  return 1;
}

namespace {

int failWith(EstimationRun& run, std::string_view message, int point) {
  showEngineMessage(run.owner, message, point);
  return 0;
}

// Runs `statement` one level deeper as a series statement into `target` over first..last:
// 1 stored, 0 evaluation failed, -1 store refused.
int runSeriesStatement(EstimationRun& run, const std::string& statement, std::string_view target,
                       int first, int last) {
  return evaluateIntoSeries(run.work, run.lines, statement, target, first, last);
}

// In a panel work: whether every shifted term finds, at observation t, an observation of the
// same individual among the rows lowest..highest.
bool shiftsFoundAt(const EstimationRun& run, const PanelRows& panel, int t, int lowest,
                   int highest) {
  for (const SeriesTermRead& term : run.seriesRead) {
    if (term.fixedRow != SeriesTermRead::kSampleRows || term.shift == 0) continue;
    const int source = panel.source(t, term.shift);
    if (source < 0 || source < lowest || source > highest) return false;
  }
  return true;
}

// The panel's narrowing, as a dated sample loses its first |lag| and last lead observations:
// from its start and its end the sample loses the observations whose lags or leads lie
// outside it or in no observation of the same individual (the first periods of every
// individual when periods come first, those of the first individual when individuals do).
void narrowToIndividualShifts(EstimationRun& run, const PanelRows& panel) {
  int& first = run.work.settings.estimationSampleFirst;
  int& last = run.work.settings.estimationSampleLast;
  const int lowest = first;
  const int highest = last;
  while (first <= last && !shiftsFoundAt(run, panel, first, lowest, highest)) ++first;
  while (last >= first && !shiftsFoundAt(run, panel, last, lowest, highest)) --last;
}

// The range over which a shifted temporary is evaluated. Narrowing estimations use the
// sample of the entry; the others widen it by the term's own shift so that the estimation
// sample itself keeps every observation.
void termRange(const EstimationRun& run, int shift, int& first, int& last) {
  first = run.work.settings.estimationSampleFirst;
  last = run.work.settings.estimationSampleLast;
  if (run.narrowsSample) return;
  const int observations = run.work.seriesStore.observationCount > 0
                               ? std::min(run.work.seriesStore.observationCount, kMaxObservations)
                               : kMaxObservations;
  if (shift < 0) first = std::max(0, first + shift);
  if (shift > 0) last = std::min(observations - 1, last + shift);
}

// Makes the temporary "_TMR%d" from the generated text; 1 done.
int makeTermTemporary(EstimationRun& run, const std::string& generated, int shift) {
  const std::string name = "_TMR" + std::to_string(run.shiftTemporaryCount);
  if (!claimReservedName(run.work, run.owner, name)) return 0;
  ++run.shiftTemporaryCount;
  int first = 0;
  int last = 0;
  termRange(run, shift, first, last);
  const int stored = runSeriesStatement(run, generated, name, first, last);
  if (stored == 0) return failWith(run, text::kInvalidSequence, 851);
  if (stored < 0) return failWith(run, text::kDeleteSomeSeries, 862);
  run.word = name;
  return 1;
}

void appendTerm(EstimationRun& run, const std::string& written, const std::string& listName) {
  run.termNames.push_back(written.substr(0, kTermNameLength));
  run.listNames.push_back(listName);
  run.listText += listName + " ";
}

bool isSeries(EstimationRun& run, const std::string& word) {
  return isSeriesName(run.work, word) != 0;
}

bool isTermWord(EstimationRun& run, const std::string& word) {
  return isSeries(run, word) || isScalarName(run.work, word) != 0 || isNumber(word) != 0;
}

// After a shifted or observation term: count it, then skip blanks and read on (H.10, H.11).
int finishTemporaryTerm(EstimationRun& run, const std::string& generated) {
  appendTerm(run, generated, run.word);
  ++run.work.lastRegression.regressorCountByMethod[run.methodCode];
  skipBlanks(run);
  if (atEnd(run)) {
    run.listEnded = 1;
    return 1;
  }
  return readStatementWord(run);
}

// H: series S, then "(" has been read.
int readShiftedTerm(EstimationRun& run, const std::string& series) {
  if (atEnd(run)) return failWith(run, text::kInvalidSequence, 6422);
  int sign = 1;
  if (!readStatementWord(run)) return 0;
  if (atEnd(run)) return failWith(run, text::kInvalidSequence, 6522);
  if (run.word == "-") {
    sign = -1;
    if (!readStatementWord(run)) return 0;
    if (atEnd(run)) return failWith(run, text::kInvalidSequence, 6922);
  }
  if (!isNumber(run.word)) return failWith(run, text::kEnterNumber, 661);
  const std::string digits = run.word.substr(0, run.word.find('.'));
  const long magnitude = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);
  const int shift = sign * static_cast<int>(std::min<long>(magnitude, kMaxObservations));
  run.largestLag = std::min(run.largestLag, shift);
  run.largestLead = std::max(run.largestLead, shift);
  if (!readStatementWord(run)) return 0;
  if (run.word != ")") return failWith(run, text::kInvalidSequence, 662);
  const std::string generated = series + "(" + std::to_string(shift) + ")";
  // A shift of 0 is the series itself; the language reads shifts only when they move.
  if (!makeTermTemporary(run, shift == 0 ? series : generated, shift)) return 0;
  run.seriesRead.push_back({series, shift, SeriesTermRead::kSampleRows, run.termCount()});
  const int m = run.methodCode;
  // Durbin's h needs the lagged dependent: the term Y(-k), k >= 1, with the smallest lag.
  if ((m == kStatementMc || m == kStatementMcp) && shift <= -1 && series == run.dependentName) {
    const int absolute = -shift;
    if (run.smallestShift == -1 || absolute < run.smallestShift) {
      run.smallestShift = absolute;
      run.work.lastRegression.laggedRegressorIndex = run.termIndex;
    }
  }
  return finishTemporaryTerm(run, generated);
}

// I: series S, then "[" has been read.
int readObservationTerm(EstimationRun& run, const std::string& series) {
  if (atEnd(run)) return failWith(run, text::kInvalidSequence, 6422);
  if (!readStatementWord(run)) return 0;
  const std::string label = run.word;
  const std::string generated = series + "[" + label + "]";
  if (!makeTermTemporary(run, generated, 0)) return 0;
  // The row the language picked for the label over the term's rows.
  int first = 0;
  int last = 0;
  termRange(run, 0, first, last);
  const int row = findObservationRow(run.work, label, first, last);
  run.seriesRead.push_back(
      {series, 0, row >= 0 ? row : SeriesTermRead::kEveryRow, run.termCount()});
  const std::string temporary = run.word;
  if (!readStatementWord(run)) return 0;
  if (run.word != "]") return failWith(run, text::kInvalidSequence, 664);
  run.word = temporary;
  return finishTemporaryTerm(run, generated);
}

// G to J: the regressor terms.
int readTerms(EstimationRun& run) {
  run.listText = "{ ";
  if (!readStatementWord(run)) return 0;
  skipBlanks(run);
  while (!atEnd(run)) {
    if (!isTermWord(run, run.word)) return failWith(run, run.word, 66);
    if (run.termCount() >= kMaxTermNames) return refuseTooManyRegressors(run);
    ++run.termIndex;
    if (!isSeries(run, run.word)) {
      appendTerm(run, run.word, run.word);
      if (!readStatementWord(run)) return 0;
      continue;
    }
    const std::string series = run.word;
    if (!readStatementWord(run)) return 0;
    if (run.word == "(" || run.word == "[") {
      const int done = run.word == "(" ? readShiftedTerm(run, series)
                                       : readObservationTerm(run, series);
      if (!done) return 0;
      if (run.listEnded) break;
      continue;
    }
    appendTerm(run, series, series);
    run.seriesRead.push_back({series, 0, SeriesTermRead::kSampleRows, run.termCount() - 1});
    ++run.work.lastRegression.regressorCountByMethod[run.methodCode];
  }
  // J: the last word.
  const std::string& word = run.word;
  if (!word.empty() && word != ")" && !isTermWord(run, word)) {
    return failWith(run, formatMessage(formatMessage(text::kInvalidLastSeries, word), run.text()),
                    664);
  }
  if (!word.empty() && word != ")" && run.listEnded == 0) {
    if (run.termCount() >= kMaxTermNames) return refuseTooManyRegressors(run);
    appendTerm(run, word, word);
    if (isSeries(run, word)) {
      run.seriesRead.push_back({word, 0, SeriesTermRead::kSampleRows, run.termCount() - 1});
      ++run.work.lastRegression.regressorCountByMethod[run.methodCode];
    }
  }
  return 1;
}

// F: the dependent variable and the first "_YDEP" over the sample of the entry.
int readDependent(EstimationRun& run) {
  if (!readStatementWord(run)) return 0;
  if (!isSeries(run, run.word)) {
    return failWith(run, formatMessage(text::kUnknownSeries, run.word), 2663);
  }
  run.dependentName = run.word;
  return 1;
}

// M: (CN), (CH) or (CA n) after MC.
void parseCovarianceOption(EstimationRun& run) {
  LastRegression& last = run.work.lastRegression;
  last.covarianceKind = kCovarianceOrdinary;
  last.covarianceLags = 1;
  skipBlanks(run);
  const std::string& line = run.text();
  const int size = static_cast<int>(line.size());
  if (run.position >= size || line[run.position] != '(') return;
  ++run.position;
  skipBlanks(run);
  char option[3] = {0, 0, 0};
  for (int i = 0; i < 2 && run.position < size; ++i) option[i] = line[run.position++];
  const std::string_view word(option);
  if (word == "CH") {
    last.covarianceKind = kCovarianceWhite;
  } else if (word == "CA") {
    last.covarianceKind = kCovarianceAutocorrelation;
    skipBlanks(run);
    const int start = run.position;
    while (run.position < size && line[run.position] != ' ' && line[run.position] != ')') {
      ++run.position;
    }
    const std::string count = line.substr(static_cast<std::size_t>(start),
                                          static_cast<std::size_t>(run.position - start));
    const double value = std::floor(std::strtod(count.c_str(), nullptr));
    last.covarianceLags =
        value > 0 ? static_cast<int>(std::min<double>(value, kMaxObservations)) : 0;
  }
  skipBlanks(run);
  if (run.position < size) ++run.position;
  skipBlanks(run);
}

// N: the weight of an MCP statement into the series "_VORD".
int parseWeightExpression(EstimationRun& run) {
  const std::string& line = run.text();
  if (atEnd(run) || line[run.position] != '(') return failWith(run, text::kEnterWeight, 1633);
  const int saved = run.lines.currentLineLevel;
  if (saved + 1 >= kStatementLevels) return failWith(run, text::kDeleteSomeSeries, 8621);
  int depth = 1;
  int i = run.position + 1;
  const int size = static_cast<int>(line.size());
  std::string weight;
  for (; i < size; ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && --depth == 0) break;
    weight += line[i];
  }
  run.position = std::min(i + 1, size);
  // Nothing between the parentheses: the weight is missing.
  if (weight.find_first_not_of(' ') == std::string::npos) {
    return failWith(run, text::kEnterWeight, 1633);
  }
  LastRegression& last = run.work.lastRegression;
  std::snprintf(last.auxiliaryVariableText, sizeof last.auxiliaryVariableText, "%s",
                weight.c_str());
  // A weight naming no series is one refusal naming it, as an unknown regressor is; a weight
  // the evaluator refused was told by its own box.
  const std::string unknown = firstUnknownName(run.work, weight);
  if (!unknown.empty()) {
    run.work.statementState.refusalNamedCause = 1;
    return failWith(run, unknownSeriesText(unknown, trimmedText(line)), 8511);
  }
  const long boxesBefore = shownMessageCount();
  const int stored = runSeriesStatement(run, weight, "_VORD", run.work.settings.estimationSampleFirst,
                                        run.work.settings.estimationSampleLast);
  if (stored == 0 && shownMessageCount() != boxesBefore) return 0;
  if (stored == 0) return failWith(run, weight, 8511);
  if (stored < 0) return failWith(run, text::kDeleteSomeSeries, 8628);
  return 1;
}

void rememberStatement(EstimationRun& run) {
  LastRegression& last = run.work.lastRegression;
  const std::string_view line = run.text();
  copyCutToField(last.lastEquationText,
                 line.substr(std::min<std::size_t>(run.position, line.size()), 100));
  copyCutToField(last.lastStatementLine, line);
}

// One walk down the sample's rows of a plain list: each series' value goes to its place in the
// row of `out` (rows x cols); returns the lowest presence flag met. `Count` series when it is
// given (1 to 3: the shapes of most lists, whose columns and places then sit in registers),
// else `count` of them.
template <int Count>
std::uint32_t walkListRows(const SeriesStore& store, const std::ptrdiff_t* columns,
                           const std::ptrdiff_t* places, int count, int first, int last, int cols,
                           double* out) {
  const int n = Count > 0 ? Count : count;
  std::ptrdiff_t column[Count > 0 ? Count : 1];
  std::ptrdiff_t place[Count > 0 ? Count : 1];
  if constexpr (Count > 0) {
    for (int e = 0; e < Count; ++e) {
      column[e] = columns[e];
      place[e] = places[e];
    }
  }
  const std::ptrdiff_t* columnOf = Count > 0 ? column : columns;
  const std::ptrdiff_t* placeOf = Count > 0 ? place : places;
  // The store's rows lie far apart, which the processor does not foresee: the lines of the row
  // a few observations ahead that hold the list's series are asked for early.
  constexpr int kAhead = 16;
  std::ptrdiff_t lowest = columnOf[0];
  std::ptrdiff_t highest = columnOf[0];
  for (int e = 1; e < n; ++e) {
    lowest = std::min(lowest, columnOf[e]);
    highest = std::max(highest, columnOf[e]);
  }
  const std::ptrdiff_t middle = (lowest + highest) / 2;
  std::uint32_t lowestPresence = 1;
  const auto copyRow = [&](int r, double* to) {
    const double* observation = store.values[r];
    const int32_t* presence = store.presence[r];
    for (int e = 0; e < n; ++e) {
      const std::ptrdiff_t c = columnOf[e];
      lowestPresence = std::min(lowestPresence, static_cast<std::uint32_t>(presence[c]));
      to[placeOf[e]] = observation[c];
    }
  };
  const auto prefetchRow = [&](int r) {
    const double* ahead = store.values[r];
    const int32_t* aheadPresence = store.presence[r];
    __builtin_prefetch(ahead + lowest);
    __builtin_prefetch(aheadPresence + lowest);
    if constexpr (Count != 1) {
      __builtin_prefetch(ahead + middle);
      __builtin_prefetch(ahead + highest);
      __builtin_prefetch(aheadPresence + highest);
    }
  };
  // Two rows a step while the rows ahead are there to ask for, then the last ones alone.
  int r = first;
  for (; r + 1 <= last - kAhead; r += 2, out += 2 * cols) {
    prefetchRow(r + kAhead);
    prefetchRow(r + 1 + kAhead);
    copyRow(r, out);
    copyRow(r + 1, out + cols);
  }
  for (; r <= last; ++r, out += cols) {
    if (r <= last - kAhead) prefetchRow(r + kAhead);
    copyRow(r, out);
  }
  return lowestPresence;
}

#if defined(__SSE2__)
// A longer list is copied by pieces: a stretch of series that stand side by side in the store
// and whose places stand side by side in a row of the matrix goes four values at a time (the
// last four of a stretch that is no multiple of four overlap the ones before: the same values
// copied and checked twice), a stretch of two or three two at a time, a lone series alone.
struct ListPieces {
  struct Piece {
    std::ptrdiff_t column;
    std::ptrdiff_t place;
  };
  Piece fours[kEvaluatorEntries];
  Piece twos[kEvaluatorEntries];
  Piece ones[kEvaluatorEntries];
  int fourCount = 0;
  int twoCount = 0;
  int oneCount = 0;
};

void cutListPieces(const std::ptrdiff_t* columns, const std::ptrdiff_t* places, int count,
                   ListPieces& pieces) {
  int e = 0;
  while (e < count) {
    int length = 1;
    while (e + length < count && columns[e + length] == columns[e] + length &&
           places[e + length] == places[e] + length) {
      ++length;
    }
    const auto add = [&](ListPieces::Piece* list, int& size, int offset) {
      list[size++] = {columns[e] + offset, places[e] + offset};
    };
    if (length >= 4) {
      for (int k = 0; k + 4 <= length; k += 4) add(pieces.fours, pieces.fourCount, k);
      if (length % 4 != 0) add(pieces.fours, pieces.fourCount, length - 4);
    } else if (length >= 2) {
      add(pieces.twos, pieces.twoCount, 0);
      if (length == 3) add(pieces.twos, pieces.twoCount, 1);
    } else {
      add(pieces.ones, pieces.oneCount, 0);
    }
    e += length;
  }
}

// The walk by pieces: what walkListRows<0> does, each row still read once. A flag is 0
// (missing) exactly where its lane compares equal to 0; the lanes a two-value piece does not
// load are set by the comparison too, so only its first two are read at the end. `Fours` > 0:
// that many pieces of four and no other, their loop laid out whole; 0: any pieces.
template <int Fours>
std::uint32_t walkListPieces(const SeriesStore& store, const ListPieces& pieces,
                             std::ptrdiff_t lowest, std::ptrdiff_t highest, int first, int last,
                             int cols, double* out) {
  constexpr int kAhead = 16;
  const std::ptrdiff_t middle = (lowest + highest) / 2;
  const int prefetchedLast = last - kAhead;
  const __m128i zero = _mm_setzero_si128();
  __m128i missingFours = zero;
  __m128i missingTwos = zero;
  std::uint32_t lowestPresence = 1;
  ListPieces::Piece four[Fours > 0 ? Fours : 1];
  if constexpr (Fours > 0) {
    for (int k = 0; k < Fours; ++k) four[k] = pieces.fours[k];
  }
  const ListPieces::Piece* fours = Fours > 0 ? four : pieces.fours;
  const int fourCount = Fours > 0 ? Fours : pieces.fourCount;
  const int twoCount = Fours > 0 ? 0 : pieces.twoCount;
  const int oneCount = Fours > 0 ? 0 : pieces.oneCount;
  // The rows' places, held here: the stores into `out` could otherwise be taken to change them.
  const double* observation = store.values[first];
  const int32_t* presence = store.presence[first];
  constexpr std::ptrdiff_t kAheadCells = kAhead * kMaxSeries;
  const auto copyRow = [&] {
#pragma GCC unroll 8
    for (int k = 0; k < fourCount; ++k) {
      const double* from = observation + fours[k].column;
      double* to = out + fours[k].place;
      const __m128d low = _mm_loadu_pd(from);
      const __m128d high = _mm_loadu_pd(from + 2);
      _mm_storeu_pd(to, low);
      _mm_storeu_pd(to + 2, high);
      const __m128i flags =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(presence + fours[k].column));
      missingFours = _mm_or_si128(missingFours, _mm_cmpeq_epi32(flags, zero));
    }
    for (int k = 0; k < twoCount; ++k) {
      const ListPieces::Piece& p = pieces.twos[k];
      _mm_storeu_pd(out + p.place, _mm_loadu_pd(observation + p.column));
      const __m128i flags = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(presence + p.column));
      missingTwos = _mm_or_si128(missingTwos, _mm_cmpeq_epi32(flags, zero));
    }
    for (int k = 0; k < oneCount; ++k) {
      const ListPieces::Piece& p = pieces.ones[k];
      lowestPresence = std::min(lowestPresence, static_cast<std::uint32_t>(presence[p.column]));
      out[p.place] = observation[p.column];
    }
    out += cols;
    observation += kMaxSeries;
    presence += kMaxSeries;
  };
  // The rows while rows ahead are there to ask for, then the last ones.
  int r = first;
  for (; r <= prefetchedLast; ++r) {
    __builtin_prefetch(observation + (kAheadCells + lowest));
    __builtin_prefetch(presence + (kAheadCells + lowest));
    __builtin_prefetch(observation + (kAheadCells + middle));
    __builtin_prefetch(observation + (kAheadCells + highest));
    __builtin_prefetch(presence + (kAheadCells + highest));
    copyRow();
  }
  for (; r <= last; ++r) copyRow();
  const int missing = _mm_movemask_ps(_mm_castsi128_ps(missingFours)) |
                      (_mm_movemask_ps(_mm_castsi128_ps(missingTwos)) & 0x3);
  return missing != 0 ? 0 : lowestPresence;
}

// More than three series: cut into pieces, walked by the shape that fits them.
std::uint32_t walkListByPieces(const SeriesStore& store, const std::ptrdiff_t* columns,
                               const std::ptrdiff_t* places, int count, int first, int last,
                               int cols, double* out) {
  ListPieces pieces;
  cutListPieces(columns, places, count, pieces);
  std::ptrdiff_t lowest = columns[0];
  std::ptrdiff_t highest = columns[0];
  for (int e = 1; e < count; ++e) {
    lowest = std::min(lowest, columns[e]);
    highest = std::max(highest, columns[e]);
  }
  using Walk = std::uint32_t (*)(const SeriesStore&, const ListPieces&, std::ptrdiff_t,
                                 std::ptrdiff_t, int, int, int, double*);
  static constexpr Walk kFoursOnly[] = {walkListPieces<0>, walkListPieces<1>, walkListPieces<2>,
                                        walkListPieces<3>, walkListPieces<4>, walkListPieces<5>,
                                        walkListPieces<6>, walkListPieces<7>, walkListPieces<8>};
  const bool foursOnly = pieces.twoCount == 0 && pieces.oneCount == 0 && pieces.fourCount <= 8;
  const Walk walk = foursOnly ? kFoursOnly[pieces.fourCount] : walkListPieces<0>;
  return walk(store, pieces, lowest, highest, first, last, cols, out);
}
#endif

// Whether every value of a block is finite, read off their bits: a value's exponent field plus
// one carries into the sign bit only when it is all ones (infinity, NaN).
bool allFinite(const double* values, std::size_t count) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
  constexpr std::uint64_t kExponentOne = 0x0010000000000000u;
  std::uint64_t carries[4] = {0, 0, 0, 0};
  std::size_t i = 0;
#if defined(__SSE2__)
  // The same sums two values to a register, eight values a step.
  const __m128i exponent = _mm_set1_epi64x(static_cast<long long>(kExponent));
  const __m128i exponentOne = _mm_set1_epi64x(static_cast<long long>(kExponentOne));
  const auto carryOf = [&](std::size_t at) {
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at));
    return _mm_add_epi64(_mm_and_si128(bits, exponent), exponentOne);
  };
  __m128i carry0 = _mm_setzero_si128();
  __m128i carry1 = _mm_setzero_si128();
  __m128i carry2 = _mm_setzero_si128();
  __m128i carry3 = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    carry0 = _mm_or_si128(carry0, carryOf(i));
    carry1 = _mm_or_si128(carry1, carryOf(i + 2));
    carry2 = _mm_or_si128(carry2, carryOf(i + 4));
    carry3 = _mm_or_si128(carry3, carryOf(i + 6));
  }
  const __m128i carried = _mm_or_si128(_mm_or_si128(carry0, carry1), _mm_or_si128(carry2, carry3));
  if (_mm_movemask_pd(_mm_castsi128_pd(carried)) != 0) return false;
#endif
  for (; i + 4 <= count; i += 4) {
    for (int q = 0; q < 4; ++q) {
      std::uint64_t bits;
      std::memcpy(&bits, values + i + q, sizeof bits);
      carries[q] |= (bits & kExponent) + kExponentOne;
    }
  }
  for (; i < count; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, values + i, sizeof bits);
    carries[0] |= (bits & kExponent) + kExponentOne;
  }
  return ((carries[0] | carries[1] | carries[2] | carries[3]) >> 63) == 0;
}

// The block a list is copied into when its target is a matrix already: kept from one
// statement to the next.
std::vector<double>& listScratch() {
  static thread_local std::vector<double> scratch;
  return scratch;
}

// A brace list of the data matrices that the engine copies itself: the text is "{", names of
// series and the number 1 between blanks, "}" and blanks; every series is present over the
// sample, the target is free or a matrix whose slot keeps its block. Any other list, and any
// list the matrix language would refuse, goes through the matrix language with its messages.
struct PlainList {
  int columns[kEvaluatorEntries];  // store column, or -1 for the number 1
  int count = 0;
  std::size_t innerBegin = 0;
  std::size_t innerEnd = 0;
};

bool readPlainList(const Workspace& work, const std::string& statement, PlainList& list) {
  if (statement.empty() || statement[0] != '{') return false;
  const std::size_t close = statement.find('}');
  if (close == std::string::npos || statement.find_first_not_of(' ', close + 1) != std::string::npos) {
    return false;
  }
  list.innerBegin = 1;
  list.innerEnd = close;
  list.count = 0;
  std::size_t i = 1;
  while (i < close) {
    if (statement[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < close && statement[end] != ' ') {
      const char c = statement[end];
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
      ++end;
    }
    const std::string_view token(statement.data() + i, end - i);
    if (list.count == kEvaluatorEntries || token.size() > static_cast<std::size_t>(kNameLength)) {
      return false;
    }
    if (token == "1") {
      list.columns[list.count++] = -1;
    } else {
      // A number, a scalar, or no series the language may read here: not a plain list.
      if (isNumber(token) || findScalar(work, token) >= 0) return false;
      if (work.statementState.seriesNamesAllowed == 0) return false;
      const int column = findSeries(work, token);
      if (column < 0) return false;
      list.columns[list.count++] = column;
    }
    i = end;
  }
  return list.count > 0;
}

// Builds the matrix of the plain list over the estimation sample; false, with nothing changed,
// when the matrix language is to build it instead.
bool buildPlainListMatrix(EstimationRun& run, const std::string& statement,
                          std::string_view target, int level) {
  Workspace& work = run.work;
  PlainList list;
  if (work.statementState.plainRoadOnly != 0) return false;  // the plain road checks the rest
  if (level + 1 >= kStatementLevels || !readPlainList(work, statement, list)) return false;
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  const int rows = last - first + 1;
  const int cols = list.count;
  if (first < 0 || rows < 0 || last >= kMaxObservations || rows * cols > 40000) return false;
  if (findSeries(work, target) >= 0 || findScalar(work, target) >= 0) return false;
  int slot = findMatrix(work, target);
  if (slot < 0) {
    if (work.matrixTable.count >= kMaxMatrices) return false;
    slot = work.matrixTable.count;
  }
  if (work.matrixHandles[slot] == nullptr) return false;
  // The list's series, each with its place in a row of the matrix; the constants apart.
  std::ptrdiff_t seriesColumns[kEvaluatorEntries];
  std::ptrdiff_t seriesTargets[kEvaluatorEntries];
  int constantTargets[kEvaluatorEntries];
  int seriesCount = 0;
  int constantCount = 0;
  for (int j = 0; j < cols; ++j) {
    if (list.columns[j] < 0) {
      constantTargets[constantCount++] = j;
    } else {
      seriesColumns[seriesCount] = list.columns[j];
      seriesTargets[seriesCount++] = j;
    }
  }
  // A free slot's block is no object's until the matrix is made there, so the rows go straight
  // into it; a matrix the target already is keeps its values until the list is known to be
  // whole, so they go through a scratch block first.
  const bool exists = slot < work.matrixTable.count;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  double* buffer = nullptr;
  if (exists) {
    std::vector<double>& scratch = listScratch();
    if (scratch.size() < cells) scratch.resize(cells);
    buffer = scratch.data();
  } else {
    buffer = work.matrixHandles[slot].get();
  }
  using Walk = std::uint32_t (*)(const SeriesStore&, const std::ptrdiff_t*, const std::ptrdiff_t*,
                                 int, int, int, int, double*);
  const Walk walkRows = seriesCount == 1   ? walkListRows<1>
                        : seriesCount == 2 ? walkListRows<2>
                        : seriesCount == 3 ? walkListRows<3>
#if defined(__SSE2__)
                                           : walkListByPieces;
#else
                                           : walkListRows<0>;
#endif
  const std::uint32_t lowestPresence =
      seriesCount > 0 ? walkRows(work.seriesStore, seriesColumns, seriesTargets, seriesCount,
                                 first, last, cols, buffer)
                      : 1;
  if (lowestPresence == 0) return false;
  double* out = prepareResultMatrix(work, run.owner, target, rows, cols);
  if (out == nullptr) return false;
  if (out != buffer && cells > 0) std::memmove(out, buffer, cells * sizeof(double));
  for (int c = 0; c < constantCount; ++c) {
    double* cell = out + constantTargets[c];
    for (int r = 0; r < rows; ++r, cell += cols) *cell = 1.0;
  }
  run.builtFinite = allFinite(out, cells);
  // What the matrix language leaves behind: the list's text one level deeper, one evaluator
  // entry per item.
  StatementState& state = work.statementState;
  StatementLines& lines = run.lines;
  lines.levels[static_cast<std::size_t>(level + 1)].assign(statement, list.innerBegin,
                                                          list.innerEnd - list.innerBegin);
  if (state.evaluatorValues.size() < kEvaluatorCells) state.evaluatorValues.resize(kEvaluatorCells, 0.0);
  if (state.evaluatorValidity.size() < kEvaluatorCells) state.evaluatorValidity.resize(kEvaluatorCells, 0);
  for (int j = 0; j < cols; ++j) state.entryUniform[static_cast<std::size_t>(j)] = 0;
  state.evaluatorDepth = cols;
  return true;
}

}  // namespace

// Runs `statement` one level deeper as a matrix statement into `target`: 1 done; 0 refused
// with the matrix language's message; -1 a missing value met, refused without a message (the
// engine names the term and the observation in its own).
int runGeneratedMatrixStatement(EstimationRun& run, const std::string& statement,
                                std::string_view target) {
  StatementState& state = run.work.statementState;
  const int saved = run.lines.currentLineLevel;
  if (saved + 1 >= kStatementLevels) return 0;
  noteBeforeChange(run.work, ResultJournalEntry::Store::kMatrix, target);
  run.lines.currentLineLevel = saved + 1;
  run.lines.current() = statement;
  setTarget(state.matrixTargetName, target);
  state.seriesNamesAllowed = 1;
  run.builtFinite = false;
  if (buildPlainListMatrix(run, statement, target, saved + 1)) {
    run.lines.currentLineLevel = saved;
    return 1;
  }
  state.engineNamesMissingData = 1;
  state.missingDataMet = 0;
  const int done = runMatrixStatement(run.work, run.lines, 0, run.owner,
                                      run.work.settings.estimationSampleFirst,
                                      run.work.settings.estimationSampleLast);
  state.engineNamesMissingData = 0;
  run.lines.currentLineLevel = saved;
  if (done) return 1;
  return state.missingDataMet != 0 ? -1 : 0;
}

DataBuild runGeneratedDataMatrix(EstimationRun& run, const std::string& statement,
                                 std::string_view target) {
  const int done = runGeneratedMatrixStatement(run, statement, target);
  if (done == 0) return DataBuild::kFailed;
  // A matrix copied straight from the store had its values checked on the way.
  if (done == 1 && (run.builtFinite || matrixIsFinite(run.work, target))) return DataBuild::kBuilt;
  refuseMissingData(run, target);
  return DataBuild::kRefusedForData;
}

int readEstimationStatement(EstimationRun& run) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  const int m = run.methodCode;
  if (m == kStatementMc) {
    last.weightedRegression = 0;
    parseCovarianceOption(run);
    rememberStatement(run);
  } else if (m == kStatementMcp) {
    last.weightedRegression = 1;
    if (!parseWeightExpression(run)) return 0;
    last.covarianceKind = kCovarianceOrdinary;
    rememberStatement(run);
  }
  work.statementState.seriesNamesAllowed = 1;
  if (!readDependent(run)) return 0;
  if (!claimReservedName(work, run.owner, "_YDEP")) return 0;
  const DataBuild dependent = runGeneratedDataMatrix(run, "{" + run.dependentName + "} ", "_YDEP");
  if (dependent == DataBuild::kRefusedForData) return 0;
  if (dependent == DataBuild::kFailed) {
    return failWith(run, formatMessage(text::kInvalidSequenceOf, run.dependentName), 363);
  }
  run.dependentGathered = run.builtFinite;
  if (!readTerms(run)) return 0;
  if (m == kStatementCwh && !expandWhiteRegressors(run)) return 0;
  const bool shifted = run.largestLag != 0 || run.largestLead != 0;
  if (shifted && isPanelWork(work)) {
    const PanelRows panel(work);
    const int entryFirst = work.settings.estimationSampleFirst;
    const int entryLast = work.settings.estimationSampleLast;
    if (run.narrowsSample) narrowToIndividualShifts(run, panel);
    // The regression runs over a contiguous sample, so an individual's first (or last)
    // periods inside it cannot be left out.
    if (!panelShiftsFound(run, panel, entryFirst, entryLast)) return 0;
  } else if (run.narrowsSample) {
    work.settings.estimationSampleFirst += std::abs(run.largestLag);
    work.settings.estimationSampleLast -= run.largestLead;
  }
  return 1;
}

}  // namespace tarsil
