// Statement CWH: White's test of heteroscedasticity. The squared residuals of the last
// regression, "_RESCUAD", are regressed by the engine on that regression's regressors, a
// constant, their squares and, with PC, their cross products; n R^2 of this auxiliary
// regression is compared with a chi-square distribution. The options and the squared
// residuals are prepared before the engine reads the equation; the squares and products are
// computed here from the series values, without passing through statement text. A column that
// adds nothing to the earlier ones leaves the auxiliary regression, and the degrees of freedom
// count the columns kept: before the fit one zero over the sample or equal to an earlier one,
// and after a fit that found one spanned by the earlier ones over the rows that count, that one.
// Columns past the regression's limit are judged spanned before the design is built, so that
// the limit counts those kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "estimation/least_squares.h"
#include "estimation/messages.h"
#include "estimation/model_tests.h"
#include "estimation/test_messages.h"
#include "estimation/work_objects.h"
#include "platform/message_box.h"
#include "services.h"

namespace tarsil {
namespace {

namespace text = test_text;

constexpr const char* kSquaredResiduals = "_RESCUAD";
constexpr double kEqualWithin = 0.00005;
constexpr std::size_t kDisplayNameLength = 26;

int failWith(EstimationRun& run, std::string_view message, int point) {
  showEngineMessage(run.owner, message, point);
  return 0;
}

void skipBlanks(EstimationRun& run) {
  const std::string& line = run.text();
  while (run.position < static_cast<int>(line.size()) && line[run.position] == ' ') ++run.position;
}

bool atEnd(EstimationRun& run) { return run.position >= static_cast<int>(run.text().size()); }

// The leading whole number of a term's text (blanks skipped); 0 when it begins with no digit.
long leadingWholeNumber(const std::string& term) {
  std::size_t i = 0;
  while (i < term.size() && term[i] == ' ') ++i;
  long value = 0;
  while (i < term.size() && term[i] >= '0' && term[i] <= '9' && value < 1000000) {
    value = value * 10 + (term[i++] - '0');
  }
  return value;
}

// The values of a regressor over the sample: its series, a scalar or a number as a constant.
bool termValues(EstimationRun& run, int entry, std::vector<double>& values,
                std::vector<char>& valid) {
  Workspace& work = run.work;
  const std::string& name = run.listNames[static_cast<std::size_t>(entry)];
  const int first = work.settings.estimationSampleFirst;
  const int n = work.settings.estimationSampleLast - first + 1;
  values.assign(static_cast<std::size_t>(n), 0.0);
  valid.assign(static_cast<std::size_t>(n), 1);
  const int column = findSeries(work, name);
  if (column >= 0) {
    for (int i = 0; i < n; ++i) {
      values[i] = work.seriesStore.values[first + i][column];
      valid[i] = work.seriesStore.presence[first + i][column] != 0;
    }
    return true;
  }
  const int scalar = findScalar(work, name);
  double constant = 0.0;
  if (scalar >= 0) {
    constant = work.scalarTable.entries[scalar].value;
  } else if (isNumber(name)) {
    constant = std::strtod(name.c_str(), nullptr);
  } else {
    return false;
  }
  values.assign(static_cast<std::size_t>(n), constant);
  return true;
}

// The values a product is built from and the product itself, kept from one product to the
// next (and one test to the next) so that a test neither allocates nor frees them.
struct ProductMemory {
  std::vector<double> a, b, product;
  std::vector<char> validA, validB;
  std::unique_ptr<bool[]> valid;
  std::size_t validSize = 0;
};

ProductMemory& productMemory() {
  static thread_local ProductMemory memory;
  return memory;
}

// The size of a series over the sample (its largest absolute value; 0 for a zero series), by
// store column, for the columns the products have read or written: the walks that make the
// products measure them on the way, so the comparison of the terms need not walk the rows
// again. A product's column holds its size once stored, the last write to a column counting.
struct ColumnSizes {
  double size[kMaxSeries] = {};
  bool known[kMaxSeries] = {};
  void note(int column, double value) {
    if (column < 0 || column >= kMaxSeries) return;
    size[column] = value;
    known[column] = true;
  }
};

// std::max(size, |value|) for each value: a NaN leaves the size as it is.
double largerSize(double size, double value) { return std::max(size, std::fabs(value)); }

// The size of the values as the store keeps them: a value at a row not valid is kept as 0.
double storedSize(const double* values, const bool* valid, std::size_t n) {
  double size = 0.0;
  for (std::size_t t = 0; t < n; ++t) {
    if (valid[t]) size = largerSize(size, values[t]);
  }
  return size;
}

#if defined(__SSE2__)
// |x| of both lanes: the sign bit cleared.
__m128d absolute(__m128d x) {
  return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
}
// The larger of the two lanes' sizes (neither a NaN) and `size`.
double largerLane(__m128d sizes, double size) {
  double lanes[2];
  _mm_storeu_pd(lanes, sizes);
  return std::max(size, std::max(lanes[0], lanes[1]));
}
#endif

// The product of two regressors as the next "_TMP%d" series; appends it to the terms. Two
// series are multiplied straight from the store, row by row; a scalar or a number takes its
// value at every row first. The sizes of the product and, for a square, of its series go to
// `sizes`.
int addProduct(EstimationRun& run, int i, int j, int& count, std::vector<std::string>& display,
               ColumnSizes& sizes) {
  Workspace& work = run.work;
  ProductMemory& memory = productMemory();
  const int first = work.settings.estimationSampleFirst;
  const int rows = std::max(work.settings.estimationSampleLast - first + 1, 0);
  const int columnA = findSeries(work, run.listNames[static_cast<std::size_t>(i)]);
  const int columnB =
      i == j ? columnA : findSeries(work, run.listNames[static_cast<std::size_t>(j)]);
  const bool fromStore = columnA >= 0 && columnB >= 0;
  if (!fromStore && (!termValues(run, i, memory.a, memory.validA) ||
                     (i != j && !termValues(run, j, memory.b, memory.validB)))) {
    return failWith(run, text::kInvalidSequence, 851);
  }
  const std::string name = "_TMP" + std::to_string(++count);
  if (!claimReservedName(work, run.owner, name)) return 0;
  const std::size_t n = static_cast<std::size_t>(rows);
  std::vector<double>& product = memory.product;
  if (product.size() < n) product.resize(n);
  if (memory.validSize < n) {
    memory.valid.reset(new bool[n]);
    memory.validSize = n;
  }
  bool* valid = memory.valid.get();
  // The size of a square's series, and that of the product as computed (a NaN left out),
  // which is the stored product's while every row is valid.
  double seriesSize = 0.0;
  double productSize = 0.0;
  bool allValid = false;
  if (fromStore) {
    const SeriesStore& store = work.seriesStore;
    // A series' cell at row t of the sample: its first cell and t rows of the store on.
    const double* a = &store.values[first][columnA];
    const double* b = &store.values[first][columnB];
    const int32_t* presentA = &store.presence[first][columnA];
    const int32_t* presentB = &store.presence[first][columnB];
    constexpr std::size_t kRow = kMaxSeries;
    double* out = product.data();
    std::size_t t = 0;
    if (columnA == columnB) {
      // A square: its series read once a row; two rows a multiplication where it can. Its
      // size is that of its series squared, rounding keeping the order of magnitudes.
#if defined(__SSE2__)
      // maxpd gives its second operand where either is a NaN: the size, as std::max does.
      __m128d seriesSizes = _mm_setzero_pd();
      for (; t + 2 <= n; t += 2) {
        const __m128d value = _mm_loadh_pd(_mm_load_sd(a + t * kRow), a + (t + 1) * kRow);
        _mm_storeu_pd(out + t, _mm_mul_pd(value, value));
        seriesSizes = _mm_max_pd(absolute(value), seriesSizes);
        valid[t] = presentA[t * kRow] != 0;
        valid[t + 1] = presentA[(t + 1) * kRow] != 0;
      }
      seriesSize = largerLane(seriesSizes, seriesSize);
#endif
      for (; t < n; ++t) {
        const double value = a[t * kRow];
        out[t] = value * value;
        seriesSize = largerSize(seriesSize, value);
        valid[t] = presentA[t * kRow] != 0;
      }
      productSize = seriesSize * seriesSize;
    } else {
#if defined(__SSE2__)
      __m128d productSizes = _mm_setzero_pd();
      for (; t + 2 <= n; t += 2) {
        const __m128d x = _mm_loadh_pd(_mm_load_sd(a + t * kRow), a + (t + 1) * kRow);
        const __m128d y = _mm_loadh_pd(_mm_load_sd(b + t * kRow), b + (t + 1) * kRow);
        const __m128d xy = _mm_mul_pd(x, y);
        _mm_storeu_pd(out + t, xy);
        productSizes = _mm_max_pd(absolute(xy), productSizes);
        valid[t] = (presentA[t * kRow] != 0) & (presentB[t * kRow] != 0);
        valid[t + 1] = (presentA[(t + 1) * kRow] != 0) & (presentB[(t + 1) * kRow] != 0);
      }
      productSize = largerLane(productSizes, productSize);
#endif
      for (; t < n; ++t) {
        out[t] = a[t * kRow] * b[t * kRow];
        productSize = largerSize(productSize, out[t]);
        valid[t] = (presentA[t * kRow] != 0) & (presentB[t * kRow] != 0);
      }
    }
    // A row not valid keeps 0 in the store rather than the product.
    allValid = n == 0 || std::memchr(valid, 0, n) == nullptr;
  } else {
    const std::vector<double>& a = memory.a;
    const std::vector<double>& b = i == j ? memory.a : memory.b;
    const std::vector<char>& validA = memory.validA;
    const std::vector<char>& validB = i == j ? memory.validA : memory.validB;
    for (std::size_t t = 0; t < n; ++t) {
      product[t] = a[t] * b[t];
      valid[t] = validA[t] != 0 && validB[t] != 0;
    }
  }
  if (storeResultSeries(work, run.owner, name, first, rows, product.data(), valid) != 0) {
    return failWith(run, text::kInvalidSequence, 862);
  }
  // The series read first, then the product's column, which a product may have overwritten.
  if (fromStore && columnA == columnB) sizes.note(columnA, seriesSize);
  sizes.note(findSeries(work, name),
             allValid ? productSize : storedSize(product.data(), valid, n));
  const std::string shown = run.termNames[static_cast<std::size_t>(i)] + "*" +
                            run.termNames[static_cast<std::size_t>(j)];
  // The term is named as the user reads it ("X*Z"), the list by its temporary.
  run.termNames.push_back(shown);
  run.listNames.push_back(name);
  display.push_back(shown.substr(0, kDisplayNameLength));
  return 1;
}

// The squared residuals and their presence over every row, kept from one test to the next.
struct SquareMemory {
  std::unique_ptr<double[]> squares{new double[kMaxObservations]()};
  std::unique_ptr<bool[]> present{new bool[kMaxObservations]()};
};

SquareMemory& squareMemory() {
  static thread_local SquareMemory memory;
  return memory;
}

// The size of each series over first..last: its largest absolute value (0 for a zero series,
// nothing for a term without a series). The sizes the products measured are taken as they
// are; the others are measured in one walk down the rows for all of them: a row holds every
// series' cell, and the store's rows lie far apart.
void seriesSizes(const Workspace& work, const std::vector<int>& columns, int first, int last,
                 const ColumnSizes& known, std::vector<double>& sizes) {
  sizes.assign(columns.size(), 0.0);
  std::vector<std::size_t> unknown;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const int column = columns[k];
    if (column < 0) continue;
    if (column < kMaxSeries && known.known[column]) {
      sizes[k] = known.size[column];
    } else {
      unknown.push_back(k);
    }
  }
  if (unknown.empty()) return;
  for (int t = first; t <= last; ++t) {
    const double* row = work.seriesStore.values[t];
    for (std::size_t k : unknown) sizes[k] = largerSize(sizes[k], row[columns[k]]);
  }
}

// Two series are equal when each, divided by its own size, lies within kEqualWithin of the
// other at every row: a 0/1 dummy and its square are one term in any units, and distinct
// regressors of small values stay distinct.
bool equalSeries(const Workspace& work, int a, double sizeA, int b, double sizeB, int first,
                 int last) {
  if (!std::isfinite(sizeA) || !std::isfinite(sizeB)) return false;
  for (int t = first; t <= last; ++t) {
    const double x = sizeA > 0 ? work.seriesStore.values[t][a] / sizeA : 0.0;
    const double y = sizeB > 0 ? work.seriesStore.values[t][b] / sizeB : 0.0;
    if (!(x >= y - kEqualWithin && x <= y + kEqualWithin)) return false;
  }
  return true;
}

// Whether a series is 0 at every row of first..last. Its size is 0 then; the rows are read
// again because a size leaves out a NaN.
bool zeroSeries(const Workspace& work, int column, double size, int first, int last) {
  if (size != 0.0) return false;
  for (int t = first; t <= last; ++t) {
    if (work.seriesStore.values[t][column] != 0.0) return false;
  }
  return true;
}

// Removes entry j from the regressor lists and their columns and sizes; a temporary made by
// this test is blanked in the store (and counted in `removed`), and true is returned: its
// name then finds nothing. Out of line, as it runs only for the few entries dropped.
[[gnu::noinline]] bool dropEntry(EstimationRun& run, std::vector<std::string>& display,
                                 std::vector<int>& columns, std::vector<double>& sizes,
                                 std::size_t j, int& removed) {
  Workspace& work = run.work;
  const std::string& name = run.listNames[j];
  bool blanked = false;
  if (name[0] == '_' && isReservedObjectMade(work, name) && blankSeriesNamed(work, name)) {
    forgetReservedObject(work, name);
    ++removed;
    blanked = true;
  }
  const auto at = static_cast<std::ptrdiff_t>(j);
  run.termNames.erase(run.termNames.begin() + at);
  run.listNames.erase(run.listNames.begin() + at);
  display.erase(display.begin() + at);
  columns.erase(columns.begin() + at);
  sizes.erase(sizes.begin() + at);
  return blanked;
}

// Drops every regressor whose series is 0 at every observation of the sample (the product of
// two dummies that never both hold: any seasonal set) or equals an earlier one's; a temporary
// made by this test goes with it. Either would make the auxiliary regression singular while
// adding nothing to what the kept columns span. Each regressor's store column is looked up
// once, and again only after a series was blanked or the store compacted, the only changes
// here to what a name finds; its size is measured once, as no value changes here.
void dropEqualRegressors(EstimationRun& run, std::vector<std::string>& display,
                         const ColumnSizes& knownSizes) {
  Workspace& work = run.work;
  const int first = work.settings.estimationSampleFirst;
  const int last = work.settings.estimationSampleLast;
  std::vector<int> columns(run.listNames.size());
  const auto lookUp = [&] {
    for (std::size_t k = 0; k < columns.size(); ++k) columns[k] = findSeries(work, run.listNames[k]);
  };
  lookUp();
  std::vector<double> sizes;
  seriesSizes(work, columns, first, last, knownSizes, sizes);
  int removed = 0;
  const auto drop = [&](std::size_t j) {
    return dropEntry(run, display, columns, sizes, j, removed);
  };
  std::size_t i = 0;
  while (i < run.listNames.size()) {
    const int a = columns[i];
    // A zero series goes at once: the later ones are compared with kept ones only.
    if (a >= 0 && sizes[i] == 0.0 && zeroSeries(work, a, sizes[i], first, last)) {
      if (drop(i)) lookUp();
      continue;
    }
    if (i + 1 == run.listNames.size()) break;
    if (a >= 0) {
      std::size_t j = i + 1;
      while (j < run.listNames.size()) {
        const int b = columns[j];
        if (b < 0 || !equalSeries(work, a, sizes[i], b, sizes[j], first, last)) {
          ++j;
          continue;
        }
        if (drop(j)) lookUp();
      }
    }
    if (removed > 0) {
      compactSeriesStore(work, run.owner);
      lookUp();
    }
    ++i;
  }
  if (removed > 0) compactSeriesStore(work, run.owner);
}

}  // namespace

int prepareWhiteTest(EstimationRun& run) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  last.crossProductsOption = 0;
  last.showAuxiliaryOption = 0;
  if (!readStatementWord(run)) return 0;
  if (run.word == "PC") {
    last.crossProductsOption = 1;
  } else if (run.word == "RA") {
    last.showAuxiliaryOption = 1;
  } else if (!run.word.empty()) {
    return failWith(run, formatMessage(text::kInvalidSequenceOf, run.word), 1635);
  }
  skipBlanks(run);
  if (!atEnd(run)) {
    if (!readStatementWord(run)) return 0;
    if (run.word != "RA" || last.showAuxiliaryOption != 0) {
      return failWith(run, formatMessage(text::kInvalidSequenceOf, run.word), 1634);
    }
    last.showAuxiliaryOption = 1;
    skipBlanks(run);
    // What follows the second word is only checked for its characters.
    while (!atEnd(run)) {
      if (!readStatementWord(run)) return 0;
      skipBlanks(run);
    }
  }

  if (!claimReservedName(work, run.owner, kSquaredResiduals)) return 0;
  if (findSeries(work, kSquaredResiduals) < 0 &&
      work.seriesStore.seriesCount >= kMaxSeriesByStatements) {
    return failWith(run, text::kDeleteSomeSeries, 1634);
  }
  const int residuals = findSeries(work, last.lastMethodCode == kStatementMcp ? "_RESN" : "_RES");
  if (residuals < 0) return failWith(run, text::kNoResiduals, 1634);
  // Only the rows the residuals may hold something in are read: every other row is missing
  // with value 0, and so is its square. The blocks are kept from one test to the next; the
  // presence flags are false outside the rows written, and are made so again after the store.
  SquareMemory& memory = squareMemory();
  double* squares = memory.squares.get();
  bool* present = memory.present.get();
  const RowSpan rows = heldRowsOf(work.seriesStore, residuals);
  for (int t = rows.first; t <= rows.last; ++t) {
    const double e = work.seriesStore.values[t][residuals];
    squares[t] = e * e;
    present[t] = work.seriesStore.presence[t][residuals] != 0;
  }
  const int refused = storeResultSeries(work, run.owner, kSquaredResiduals, 0, kMaxObservations,
                                        squares, present);
  if (rows.last >= rows.first) {
    std::fill(present + rows.first, present + rows.last + 1, false);
  }
  if (refused != 0) return failWith(run, text::kDeleteSomeSeries, 1634);
  std::string line = kSquaredResiduals;
  for (int j = 0; j < last.lastRegressorCount && j < kMaxSeries; ++j) {
    line += " ";
    line += last.lastRegressorNames[j];
  }
  run.text() = line;
  run.position = 0;
  return 1;
}

int expandWhiteRegressors(EstimationRun& run) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  if (run.termCount() == last.regressorCountByMethod[kStatementCwh]) {
    run.termNames.push_back(" 1 ");
    run.listNames.push_back("1");
  }
  const int m = run.termCount();
  std::vector<int> series;
  for (int i = 0; i < m; ++i) {
    if (leadingWholeNumber(run.termNames[static_cast<std::size_t>(i)]) == 0) series.push_back(i);
  }
  // Room for every product at once: the lists grow by one name a product.
  const std::size_t products =
      series.size() + (last.crossProductsOption == 1 ? series.size() * (series.size() - 1) / 2 : 0);
  const std::size_t names = static_cast<std::size_t>(m) + products;
  run.termNames.reserve(names);
  run.listNames.reserve(names);
  std::vector<std::string> display;
  display.reserve(names);
  for (const std::string& name : run.termNames) display.push_back(name.substr(0, kDisplayNameLength));
  int count = 0;
  ColumnSizes sizes;
  for (int i : series) {
    if (!addProduct(run, i, i, count, display, sizes)) return 0;
  }
  if (last.crossProductsOption == 1) {
    for (std::size_t a = 0; a < series.size(); ++a) {
      for (std::size_t b = a + 1; b < series.size(); ++b) {
        if (!addProduct(run, series[a], series[b], count, display, sizes)) return 0;
      }
    }
  }
  dropEqualRegressors(run, display, sizes);
  run.listText = "{ ";
  for (const std::string& name : run.listNames) run.listText += name + " ";
  last.regressorCountByMethod[kStatementCwh] = run.termCount() - 1;
  const int shown = std::min(run.termCount(), kMaxSeries);
  for (int j = 0; j < shown; ++j) {
    copyCutToField(last.lastWeightedRegressorNames[j], display[static_cast<std::size_t>(j)]);
  }
  last.lastWeightedRegressorCount = shown;
  return 1;
}

namespace {

// Leaves auxiliary column `column` out of the lists and the report's names; a product's
// temporary goes with it, as an equal one's does. True when a temporary was blanked, and the
// store wants compacting.
bool forgetWhiteColumn(EstimationRun& run, int column) {
  Workspace& work = run.work;
  const std::string name = run.listNames[static_cast<std::size_t>(column)];
  const auto at = static_cast<std::ptrdiff_t>(column);
  run.termNames.erase(run.termNames.begin() + at);
  run.listNames.erase(run.listNames.begin() + at);
  LastRegression& last = work.lastRegression;
  for (int j = column; j + 1 < last.lastWeightedRegressorCount && j + 1 < kMaxSeries; ++j) {
    std::memcpy(last.lastWeightedRegressorNames[j], last.lastWeightedRegressorNames[j + 1],
                sizeof last.lastWeightedRegressorNames[j]);
  }
  last.lastWeightedRegressorCount = std::min(run.termCount(), kMaxSeries);
  last.regressorCountByMethod[kStatementCwh] = run.termCount() - 1;
  if (!name.empty() && name[0] == '_' && isReservedObjectMade(work, name) &&
      blankSeriesNamed(work, name)) {
    forgetReservedObject(work, name);
    return true;
  }
  return false;
}

// The columns of the auxiliary regression over the sample, column-major, each row multiplied
// by its weight after a weighted regression; false when a value or a weight is missing or not
// finite, or a term has no values here: nothing is then left out.
bool whiteDesignColumns(EstimationRun& run, int n, std::vector<double>& x) {
  Workspace& work = run.work;
  const int first = work.settings.estimationSampleFirst;
  const int k = run.termCount();
  x.resize(static_cast<std::size_t>(n) * k);
  std::vector<double> weights;
  if (work.lastRegression.weightedRegression == 1) {
    const int column = findSeries(work, "_VORD");
    if (column < 0) return false;
    weights.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double w = work.seriesStore.values[first + i][column];
      if (work.seriesStore.presence[first + i][column] == 0 || !std::isfinite(w)) return false;
      weights[i] = w;
    }
  }
  std::vector<double> values;
  std::vector<char> valid;
  for (int j = 0; j < k; ++j) {
    if (!termValues(run, j, values, valid)) return false;
    double* out = &x[static_cast<std::size_t>(j) * n];
    for (int i = 0; i < n; ++i) {
      if (valid[i] == 0 || !std::isfinite(values[i])) return false;
      out[i] = weights.empty() ? values[i] : values[i] * weights[i];
    }
  }
  return true;
}

}  // namespace

void dropSpannedWhiteColumns(EstimationRun& run) {
  Workspace& work = run.work;
  const int n = work.settings.estimationSampleLast - work.settings.estimationSampleFirst + 1;
  if (n < 1 || run.termCount() < 2) return;
  std::vector<double> x;
  if (!whiteDesignColumns(run, n, x)) return;
  std::vector<int> spanned;
  findSpannedColumns(x.data(), n, run.termCount(), spanned);
  if (spanned.empty()) return;
  bool blanked = false;
  for (auto j = spanned.rbegin(); j != spanned.rend(); ++j) {
    if (forgetWhiteColumn(run, *j)) blanked = true;
  }
  if (blanked) compactSeriesStore(work, run.owner);
  run.listText = "{ ";
  for (const std::string& name : run.listNames) run.listText += name + " ";
}

bool dropDependentWhiteColumn(EstimationRun& run, int column, int n, int& k) {
  if (column < 0 || column >= k || k < 2 || k != run.termCount()) return false;
  Workspace& work = run.work;
  const int slot = findMatrix(work, "_XIND");
  if (slot < 0) return false;
  MatrixEntry& design = work.matrixTable.entries[slot];
  if (design.rows != n || design.cols != k) return false;
  // Each row closes up over the column, in the order of the rows: a row moves down onto
  // places that only it and the rows before it held.
  double* x = design.values;
  const std::size_t before = static_cast<std::size_t>(column);
  const std::size_t after = static_cast<std::size_t>(k - column - 1);
  for (int i = 0; i < n; ++i) {
    const double* from = x + static_cast<std::size_t>(i) * k;
    double* to = x + static_cast<std::size_t>(i) * (k - 1);
    if (to != from) std::memmove(to, from, before * sizeof(double));
    std::memmove(to + before, from + before + 1, after * sizeof(double));
  }
  design.cols = static_cast<int16_t>(k - 1);
  k -= 1;
  if (forgetWhiteColumn(run, column)) compactSeriesStore(work, run.owner);
  return true;
}

int refuseWhiteRegressorCount(EstimationRun& run) {
  char message[160];
  std::snprintf(message, sizeof message, estimation_text::kWhiteTooManyRegressors,
                run.termCount(), kMaxRegressors);
  showMessage(run.owner, message, estimation_text::kInversionCaption);
  return 0;
}

int storeWhiteStatistic(EstimationRun& run, int observations) {
  Workspace& work = run.work;
  LastRegression& last = work.lastRegression;
  const int freedom = run.termCount() - 1;
  for (const char* name : {"_TM11", "_TM12", "_TM13"}) {
    if (!claimReservedName(work, run.owner, name)) return 0;
    removeScalarNamed(work, name);
  }
  // Without an R^2 of the auxiliary regression n R^2 does not exist, and the report shows it
  // undefined. Its R^2 divides by the variation of the squared residuals, which is 0 when they
  // are constant, as they are when every residual is 0 (a perfect fit): the engine then stores
  // R^2 as 1, which must not read as n R^2 = n.
  const int r2Slot = findScalar(work, "_RCW");
  const int deviationSlot = findScalar(work, "_DTVDW");
  // With no more observations than coefficients the auxiliary regression fits exactly, and
  // n R^2 = n says nothing of the data: it is left undefined too.
  const bool r2Defined = deviationSlot >= 0 && work.scalarTable.entries[deviationSlot].value > 0 &&
                         r2Slot >= 0 && std::isfinite(work.scalarTable.entries[r2Slot].value) &&
                         observations > run.termCount();
  if (r2Defined) {
    const double statistic = observations * work.scalarTable.entries[r2Slot].value;
    if (storeResultScalar(work, run.owner, "_TM11", statistic) != 0) {
      return failWith(run, text::kInvalidSequence, 756);
    }
    if (freedom > 0) {
      double probability = 0.0;
      computeProbability('c', statistic, freedom, 0.0, &probability, run.owner);
      if (storeResultScalar(work, run.owner, "_TM13", probability) != 0) {
        return failWith(run, text::kInvalidSequence, 756);
      }
    }
  }
  if (storeResultScalar(work, run.owner, "_TM12", freedom) != 0) {
    return failWith(run, text::kInvalidSequence, 756);
  }
  last.lastWeightedRegressorCount = std::min(run.termCount(), kMaxSeries);
  std::snprintf(last.lastWeightedDependentName, sizeof last.lastWeightedDependentName, "%s",
                kSquaredResiduals);
  return 1;
}

}  // namespace tarsil
