// Statement CGQ: the Goldfeld-Quandt test of heteroscedasticity. Copies of the last
// regression's dependent variable and regressors are sorted by an ordering expression; the
// engine then estimates the regression on two sub-samples of the sorted observations (MGN,
// the numerator, and MGD, the denominator), and F = s_N^2 / s_D^2 compares their residual
// variances. The generated sub-sample statements hold series names only, so no number passes
// through text; F and its probability are computed in the engine's MGD run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "estimation/exchange_order.h"
#include "estimation/model_tests.h"
#include "estimation/regression_data.h"
#include "estimation/test_messages.h"
#include "estimation/test_support.h"
#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "reports/report_text.h"
#include "services.h"
#include "shell/name_rule.h"
#include "statements/expression_evaluator.h"

namespace tarsil {
namespace {

namespace text = test_text;

constexpr int kGoldfeldQuandtKind = 11;
constexpr std::size_t kMaxOrderingText = 127;

std::string copyName(int i) { return "_TMP" + std::to_string(i); }

// The word's leading digits, leading zeros dropped ("0" for none).
std::string leadingDigits(const std::string& word) {
  std::size_t end = 0;
  while (end < word.size() && word[end] >= '0' && word[end] <= '9') ++end;
  const std::size_t first = std::min(word.find_first_not_of('0'), end);
  return first < end ? word.substr(first, end - first) : std::string("0");
}

// The decimal value of a word's leading digits (0 without any); -1 when it lies beyond any
// observation of a work.
int leadingNumber(const std::string& digits) {
  if (digits.size() > 5) return -1;
  const int value = std::stoi(digits);
  return value > kMaxObservations ? -1 : value;
}

// The text, without its surrounding blanks, when the evaluator would read it as one series
// present at every observation of first..last (its column in `column`) or as the constant 1
// (`column` -1); empty otherwise.
std::string_view plainCopySource(Workspace& work, const std::string& text, int first, int last,
                                 int& column) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  const std::string_view token(text.data() + begin, text.find_last_not_of(' ') - begin + 1);
  if (token.size() > static_cast<std::size_t>(kNameLength)) return {};
  for (char c : token) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return {};
  }
  column = -1;
  if (token == "1") return token;
  // The evaluator's own order: a function or a logical word is not read as a series.
  if (isFunctionName(std::string(token).c_str()) || isLogicalOperator(token) ||
      !isSeriesName(work, token)) {
    return {};
  }
  column = findSeries(work, token);
  if (!presentOver(work, column, first, last)) return {};
  return token;
}

// Whether copyIntoSeries copies `text` over first..last straight from the store (the source's
// column in `column`, -1 for the constant 1): never on the plain road, which checks the copy.
bool copiedStraight(Workspace& work, const std::string& text, int first, int last,
                    int& column) {
  const StatementState& state = work.statementState;
  column = -1;
  return state.plainRoadOnly == 0 && evaluatorStacksReady(state) &&
         evaluatorRowsInRange(first, last) && last >= first &&
         !plainCopySource(work, text, first, last, column).empty();
}

// The column copiedStraight found for a text, when the caller asked it already (kAskCopy: not
// asked, kThroughEvaluator: not copied straight).
constexpr int kAskCopy = -3;
constexpr int kThroughEvaluator = -2;

// `text` stored over first..last as the series `target`, with evaluateIntoSeries' results and
// messages. A series present over those rows, or the constant 1, is copied straight from the
// store, as the evaluator would store it; anything else goes through the evaluator (see
// copiedStraight; `source` is its answer when asked before, else kAskCopy). With `order` (not
// empty) a copy straight from the store is written with row first + p taken from row
// first + order[p], the order the test's sort gives the copies, and `inOrder` tells so. A text
// that goes through the evaluator is evaluated over first..evaluatedLast when that lies beyond
// `last`, so that a lead reads the rows after the sample as the regression did.
int copyIntoSeries(Workspace& work, StatementLines& lines, const std::string& text,
                   std::string_view target, int first, int last, bool& present,
                   const std::vector<int>& order, bool& inOrder, int source = kAskCopy,
                   int evaluatedLast = -1) {
  StatementState& state = work.statementState;
  int column = source;
  present = false;
  inOrder = false;
  if (source == kAskCopy && !copiedStraight(work, text, first, last, column)) {
    column = kThroughEvaluator;
  }
  if (column == kThroughEvaluator) {
    const int through = std::max(last, evaluatedLast);
    const int stored = evaluateIntoSeries(work, lines, text, target, first, through);
    if (stored != 1 || through == last) return stored;
    // The copy holds the sample's rows only, as one taken straight from the store does.
    const int j = findSeries(work, target);
    if (j < 0) return stored;
    SeriesStore& store = work.seriesStore;
    for (int t = last + 1; t <= through; ++t) {
      writeSeriesRow(store.values, store.presence, t, j, 0.0, false);
    }
    noteHeldRows(store, j, first, last);
    store.lastObservation[j] = static_cast<int16_t>(last);
    return stored;
  }
  const NestedEvaluation nested(state, lines, text, state.evaluatorOwner);
  if (!nested.entered()) return 0;
  noteBeforeChange(work, ResultJournalEntry::Store::kSeries, target);
  std::snprintf(state.seriesTargetName, sizeof state.seriesTargetName, "%.*s",
                static_cast<int>(target.size()), target.data());
  state.evaluatorFirst = first;
  state.evaluatorLast = last;
  state.storeRefusal = kStoreDone;
  SeriesTarget stored;
  if (!findSeriesTarget(work, stored)) return -1;
  SeriesStore& store = work.seriesStore;
  if (!order.empty() && column != stored.column) {
    // Every row present (writeSeriesRow's valid rows), walked down the store's rows by pointer.
    const int j = stored.column;
    double(*to)[kMaxSeries] = store.values + first;
    int32_t(*mark)[kMaxSeries] = store.presence + first;
    const int* rowOf = order.data();
    const int* end = rowOf + (last - first + 1);
    if (column < 0) {
      for (; rowOf != end; ++rowOf, ++to, ++mark) {
        (*to)[j] = 1.0;
        (*mark)[j] = 1;
      }
    } else {
      const double(*from)[kMaxSeries] = store.values + first;
      for (; rowOf != end; ++rowOf, ++to, ++mark) {
        (*to)[j] = from[*rowOf][column];
        (*mark)[j] = 1;
      }
    }
    inOrder = true;
  } else {
    for (int t = first; t <= last; ++t) {
      writeSeriesRow(store.values, store.presence, t, stored.column,
                     column < 0 ? 1.0 : store.values[t][column], true);
    }
  }
  finishSeriesStore(work, stored);
  noteEngineOutputSeries(work, target);
  present = true;
  return 1;
}

// Whether the text may read one of the test's own copies ("_TMP" in any case).
bool mayReadCopies(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '_' && (c[1] == 'T' || c[1] == 't') && (c[2] == 'M' || c[2] == 'm') &&
        (c[3] == 'P' || c[3] == 'p')) {
      return true;
    }
  }
  return false;
}

class GoldfeldQuandtRun {
 public:
  GoldfeldQuandtRun(Workspace& work, StatementLines& lines, WindowHandle owner)
      : work_(work), lines_(lines), owner_(owner), last_(work.lastRegression),
        bounds_(work.lastRegression.goldfeldQuandtBounds) {}

  int run(int position);

 private:
  // Whatever the outcome, the estimation sample goes back to the last regression's, so that
  // later tests and a second CGQ see the regression they test.
  int end(int result) {
    work_.settings.estimationSampleFirst = last_.lastSampleFirst;
    work_.settings.estimationSampleLast = last_.lastSampleLast;
    return result;
  }
  int fail(std::string_view message, int point) {
    showEngineMessage(owner_, message, point);
    deleteRegressionObjects(work_, kGoldfeldQuandtKind);
    return end(0);
  }
  int failQuietly() {
    deleteRegressionObjects(work_, kGoldfeldQuandtKind);
    return end(0);
  }
  bool readBounds(int position);
  int makeCopies();
  int checkBounds();
  int orderFromSource(const std::string& ordering);
  void sortCopies(const std::vector<int>& columns);
  int subSampleRegression(int kind, int first, int last);

  Workspace& work_;
  StatementLines& lines_;
  WindowHandle owner_;
  LastRegression& last_;
  GoldfeldQuandtBounds& bounds_;
  int first_ = 0;  // the estimation sample
  int last__ = 0;
  int copies_ = 0;  // "_TMP1" to "_TMP<copies_>"
  // Copies known to be present over the sample (copied straight from the store).
  bool present_[kMaxSeries + 3] = {};
  // The sort's order of the sample's rows, when known before the copies are made (empty
  // otherwise), and the copies already written in it.
  std::vector<int> order_;
  bool inOrder_[kMaxSeries + 3] = {};
};

// The words after the ordering expression: [RA] Di Df Ni Nf, each counted from 1.
bool GoldfeldQuandtRun::readBounds(int position) {
  EstimationRun words(work_, lines_, owner_);
  words.position = position;
  if (!readStatementWord(words)) return false;
  last_.showAuxiliaryOption = words.word == "RA" ? 1 : 0;
  if (last_.showAuxiliaryOption == 1 && !readStatementWord(words)) return false;
  int typed[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !readStatementWord(words)) return false;
    const std::string digits = leadingDigits(words.word);
    const int value = leadingNumber(digits);
    // A position too large for any work is refused as the number typed, not a cut of it.
    if (value < 0) {
      const std::string message = formatNumbers(text::kAboveSample, 0, last__ + 1);
      fail(message.substr(0, message.find('[') + 1) + digits +
               message.substr(message.find(']')),
           874);
      return false;
    }
    typed[i] = value - 1;
  }
  const int di = typed[0], df = typed[1], ni = typed[2], nf = typed[3];
  // The first sub-sample starts at the sample's first observation and the second ends at its
  // last one, whatever was typed for them.
  if (di < ni) {
    bounds_ = {first_, first_ + df, first_ + ni, last__};
  } else {
    bounds_ = {first_ + di, last__, first_, first_ + nf};
  }
  return true;
}

int GoldfeldQuandtRun::makeCopies() {
  if (findSeries(work_, last_.lastDependentName) < 0) return fail(text::kRunRegression, 842);
  // The regression read a lead's term at the rows after its sample, up to the work's last
  // observation; a copy evaluated over the sample alone would lose its last rows.
  const int observations = work_.seriesStore.observationCount > 0
                               ? std::min(work_.seriesStore.observationCount, kMaxObservations)
                               : kMaxObservations;
  const int through = observations - 1;
  if (!claimReservedName(work_, owner_, copyName(2))) return failQuietly();
  int stored = copyIntoSeries(work_, lines_, last_.lastDependentName, copyName(2), first_,
                              last__, present_[2], order_, inOrder_[2], kAskCopy, through);
  copies_ = 2;
  if (stored == 0) return fail(last_.lastDependentName, 8511);
  if (stored < 0) return fail(text::kDeleteSomeSeries, 8679);
  for (int i = 0; i < last_.lastRegressorCount && i < kMaxSeries; ++i) {
    const std::string name = copyName(i + 3);
    if (!claimReservedName(work_, owner_, name)) return failQuietly();
    stored = copyIntoSeries(work_, lines_, last_.lastRegressorNames[i], name, first_, last__,
                            present_[i + 3], order_, inOrder_[i + 3], kAskCopy, through);
    copies_ = i + 3;
    if (stored == 0) return fail(last_.lastRegressorNames[i], 8511);
    if (stored < 0) return fail(text::kDeleteSomeSeries, 8625);
  }
  return 1;
}

int GoldfeldQuandtRun::checkBounds() {
  const GoldfeldQuandtBounds& b = bounds_;
  if (first_ != last_.lastSampleFirst) return fail(text::kSampleChanged, 866);
  if (last__ != last_.lastSampleLast) {
    return fail(formatNumbers(text::kSampleChangedAt, last__, last_.lastSampleLast), 867);
  }
  if (b.numeratorFirst >= b.numeratorLast) {
    return fail(formatNumbers(text::kNumeratorBounds, b.numeratorFirst, b.numeratorLast), 872);
  }
  if (b.denominatorFirst >= b.denominatorLast) return fail(text::kBoundsDisagree, 873);
  if (b.numeratorLast > last__) {
    return fail(formatNumbers(text::kAboveSample, b.numeratorLast + 1, last__ + 1), 874);
  }
  if (b.denominatorLast > last__) {
    return fail(formatNumbers(text::kAboveSample, b.denominatorLast + 1, last__ + 1), 874);
  }
  if (b.denominatorFirst < first_) {
    return fail(formatNumbers(text::kBelowSample, b.denominatorFirst + 1, first_ + 1), 874);
  }
  if (b.denominatorFirst > b.numeratorFirst) {
    if (b.denominatorLast <= b.numeratorLast) return fail(text::kSampleChanged, 868);
    if (b.numeratorLast >= b.denominatorFirst) return fail(text::kBoundsDisagree, 869);
  } else {
    if (b.denominatorLast > b.numeratorLast) return fail(text::kDenominatorAbove, 872);
    if (b.denominatorLast >= b.numeratorFirst) {
      return fail(formatNumbers(text::kBoundsDisagreeAt, b.denominatorLast,
                                b.numeratorFirst - 1),
                  873);
    }
  }
  return 1;
}

// The exchange sort's order of the sample's rows, found from the ordering's own series (or the
// constant 1) before any copy is made when the ordering copy is taken straight from the store,
// so that every copy so taken, the ordering copy first, is written in it at once. Only when no
// data copy's text may read a copy: one that read an earlier copy already in order would see
// other values than the sort's copies had. Returns copiedStraight's answer for the ordering.
int GoldfeldQuandtRun::orderFromSource(const std::string& ordering) {
  order_.clear();
  int column = -1;
  if (!copiedStraight(work_, ordering, first_, last__, column)) return kThroughEvaluator;
  if (mayReadCopies(last_.lastDependentName)) return column;
  for (int i = 0; i < last_.lastRegressorCount && i < kMaxSeries; ++i) {
    if (mayReadCopies(last_.lastRegressorNames[i])) return column;
  }
  static thread_local std::vector<double> keys;
  keys.resize(static_cast<std::size_t>(last__ - first_ + 1));
  if (column < 0) {
    std::fill(keys.begin(), keys.end(), 1.0);
  } else {
    const double(*from)[kMaxSeries] = work_.seriesStore.values + first_;
    for (double& key : keys) {
      key = (*from)[column];
      ++from;
    }
  }
  order_ = exchangeSortOrder(keys);
  return column;
}

// The exchange sort by the ordering values; equal values are not exchanged, and the
// presence flags stay where they are (every copy is present over the sample). The order the
// exchange sort leaves, ties included, is found without its n^2 comparisons; copies already
// written in that order stay as they are.
void GoldfeldQuandtRun::sortCopies(const std::vector<int>& columns) {
  auto& values = work_.seriesStore.values;
  if (order_.empty()) {
    const int key = columns[0];
    std::vector<double> keys;
    keys.reserve(static_cast<std::size_t>(last__ - first_ + 1));
    for (int t = first_; t <= last__; ++t) keys.push_back(values[t][key]);
    order_ = exchangeSortOrder(keys);
  }
  const std::vector<int>& order = order_;
  std::vector<double> column;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (inOrder_[c + 1]) continue;
    column.resize(order.size());
    const int j = columns[c];
    for (std::size_t p = 0; p < order.size(); ++p) column[p] = values[first_ + order[p]][j];
    for (std::size_t p = 0; p < order.size(); ++p) values[first_ + p][j] = column[p];
    noteSeriesWritten(work_.seriesStore, j);
  }
}

int GoldfeldQuandtRun::subSampleRegression(int kind, int first, int last) {
  work_.settings.estimationSampleFirst = first;
  work_.settings.estimationSampleLast = last;
  std::string statement = kind == kStatementMgn ? "MGN  _TMP2  " : "MGD  _TMP2  ";
  for (int i = 3; i <= copies_; ++i) statement += copyName(i) + "  ";
  lines_.current() = statement;
  int methodCode = kind;
  return runRegressionStatement(work_, lines_, 5, owner_, methodCode);
}

int GoldfeldQuandtRun::run(int position) {
  bounds_ = {};
  first_ = work_.settings.estimationSampleFirst;
  last__ = work_.settings.estimationSampleLast;
  const std::string line = lines_.current();
  if (position < 0 || position >= static_cast<int>(line.size()) || line[position] != '(') {
    return fail(text::kEnterOrdering, 1633);
  }
  if (lines_.currentLineLevel + 1 >= kStatementLevels) return fail(text::kDeleteSomeSeries, 8622);
  int depth = 1;
  int i = position + 1;
  std::string ordering;
  for (; i < static_cast<int>(line.size()); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && --depth == 0) break;
    ordering += line[i];
  }
  const int afterOrdering = std::min<int>(i + 1, static_cast<int>(line.size()));
  if (ordering.size() > kMaxOrderingText) return fail(text::kTooLong, 8511);
  // Nothing between the parentheses: the ordering variable is missing.
  if (ordering.find_first_not_of(' ') == std::string::npos) {
    return fail(text::kEnterOrdering, 1633);
  }
  std::snprintf(last_.auxiliaryVariableText, sizeof last_.auxiliaryVariableText, "%s",
                ordering.c_str());
  if (first_ < 0 || last__ < first_ || last__ >= kMaxObservations) {
    return fail(text::kSampleChanged, 866);
  }
  if (!claimReservedName(work_, owner_, copyName(1))) return failQuietly();
  copies_ = 1;
  // An ordering variable naming no series is one refusal naming it; one the evaluator refused
  // was told by its own box.
  const std::string unknown = firstUnknownName(work_, ordering);
  if (!unknown.empty()) return fail(unknownSeriesText(unknown, trimmedText(line)), 8511);
  const int source = orderFromSource(ordering);
  const long boxesBefore = shownMessageCount();
  const int stored = copyIntoSeries(work_, lines_, ordering, copyName(1), first_, last__,
                                    present_[1], order_, inOrder_[1], source);
  if (stored == 0 && shownMessageCount() != boxesBefore) return failQuietly();
  if (stored == 0) return fail(ordering, 8511);
  if (stored < 0) return fail(text::kDeleteSomeSeries, 8629);
  lines_.current() = line;
  if (!readBounds(afterOrdering)) return failQuietly();
  if (!makeCopies()) return 0;

  std::vector<int> columns;
  for (int c = 1; c <= copies_; ++c) {
    const int column = findSeries(work_, copyName(c));
    if (column < 0) {
      if (c == 1) return fail(text::kNoTemporaries, 863);
      if (c == 2) return fail(text::kNoTemporaryVariables, 864);
      char padded[kNameFieldSize];
      padName(copyName(c), padded);
      return fail(formatTextNumber(text::kNoSuchSeries, padded, c - 3), 865);
    }
    if (!present_[c] && !presentOver(work_, column, first_, last__)) {
      // Named as written: the ordering, the dependent or the regressor it copies.
      const std::string_view written = c == 1 ? std::string_view(last_.auxiliaryVariableText)
                                       : c == 2 ? std::string_view(last_.lastDependentName)
                                                : std::string_view(last_.lastRegressorNames[c - 3]);
      int row = first_;
      while (row < last__ && work_.seriesStore.presence[row][column] != 0) ++row;
      return fail(missingValuesAt(work_, written, row), 8511);
    }
    columns.push_back(column);
  }
  sortCopies(columns);
  if (!checkBounds()) return 0;

  if (!subSampleRegression(kStatementMgn, bounds_.numeratorFirst, bounds_.numeratorLast)) {
    return end(0);
  }
  if (!subSampleRegression(kStatementMgd, bounds_.denominatorFirst, bounds_.denominatorLast)) {
    return end(0);
  }
  return end(1);
}

}  // namespace

int runGoldfeldQuandtTest(Workspace& work, StatementLines& lines, int position,
                          WindowHandle owner) {
  return runAllOrNothing(work, [&] {
    // The copies are made from the regression's series: they must hold what it read. The
    // sample goes back to the regression's, as after any failure of the test.
    if (regressionInForce(work) && refuseChangedRegressionData(work, owner)) {
      deleteRegressionObjects(work, kGoldfeldQuandtKind);
      work.settings.estimationSampleFirst = work.lastRegression.lastSampleFirst;
      work.settings.estimationSampleLast = work.lastRegression.lastSampleLast;
      return 0;
    }
    GoldfeldQuandtRun test(work, lines, owner);
    return test.run(position);
  });
}

int storeGoldfeldQuandtStatistic(EstimationRun& run) {
  Workspace& work = run.work;
  const GoldfeldQuandtBounds& b = work.lastRegression.goldfeldQuandtBounds;
  // Each regression with its own coefficients: within the test both have the last
  // regression's, while typed statements may differ.
  const double k = scalarOrZero(work, "_NREG");
  const auto countOf = [&work, k](std::string_view name) {
    return findScalar(work, name) >= 0 ? scalarOrZero(work, name) : k;
  };
  const double denominatorCount = countOf("_NREGGD");
  const double numeratorCount = countOf("_NREGGN");
  const double denominatorSum = scalarOrZero(work, "_SCRGD");
  const double numeratorSum = scalarOrZero(work, "_SCRGN");
  const double denominatorFreedom =
      (b.denominatorLast - b.denominatorFirst + 1.0) - denominatorCount;
  const double numeratorFreedom = (b.numeratorLast - b.numeratorFirst + 1.0) - numeratorCount;
  if (!claimReservedName(work, run.owner, "_ESTFG")) return 0;
  removeScalarNamed(work, "_ESTFG");
  // Without degrees of freedom on both sides or with a denominator variance of 0, F does
  // not exist and its probability is left out: the report shows both undefined.
  if (denominatorFreedom <= 0 || numeratorFreedom <= 0 || denominatorSum <= 0) return 1;
  const double f = (numeratorSum / numeratorFreedom) / (denominatorSum / denominatorFreedom);
  double probability = 0.0;
  computeProbability('f', f, numeratorFreedom, denominatorFreedom, &probability, run.owner);
  if (storeResultScalar(work, run.owner, "_ESTFG", probability) != 0) {
    showEngineMessage(run.owner, test_text::kInvalidSequence, 756);
    return 0;
  }
  return 1;
}

}  // namespace tarsil
