// Descriptive statistics: choose series, compute, show and print.
#include "estimation/analysis/descriptive_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "estimation/analysis/analysis_text.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kWorkList = 3001;
constexpr int kChosenList = 3005;
constexpr int kAdd = 5010;
constexpr int kRemove = 5011;
constexpr int kDecimalsCommand = 2007;
constexpr int kWindowScrollRange = 100;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

struct DescriptiveStatsState {
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
  int decimals = 2;  // the command's own copy; the window always shows three decimals
  std::vector<std::string> chosenNames;
  AnalysisLines lines;
  LineReportView view;
  int printColumns = 65;
};
DescriptiveStatsState& state() {
  static DescriptiveStatsState s;
  return s;
}

bool present(const SeriesStore& store, int t, int column) {
  return store.presence[t][column] != 0;
}

// "%20.10f" without blanks, cut after the third decimal.
std::string threeDecimals(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%20.10f", value);
  std::string s = trimmedText(text);
  const auto point = s.find('.');
  if (point != std::string::npos) s.resize(std::min(s.size(), point + 4));
  return s;
}

// The cut text in at most `width` characters, right-aligned in `width` - 1 when it is shorter.
// A nonzero value whose cut text is all zeros takes the exponent form that fits the field.
std::string fittedText(double value, int width) {
  if (!std::isfinite(value)) return padLeft(report_text::kUndefined, width - 1);
  std::string s = threeDecimals(value);
  if (hidesNonzero(value, s)) {
    s = exponentForm(value, width);
  } else if (static_cast<int>(s.size()) > width) {
    const auto point = s.find('.');
    if (point != std::string::npos && static_cast<int>(point) <= width)
      s.resize(static_cast<std::size_t>(width));  // only decimals are lost
    else
      s = trimmedText(fitReportNumber(value, 3, width + 1));  // an exponent form
  }
  if (!s.empty() && s.back() == '.') s.pop_back();
  return padLeft(s, width - 1);
}

void moveSelected(DialogControls& d, int from, int to) {
  const int index = d.selectedIndex(from);
  if (index < 0) {
    showMessage(d.handle(), analysis_text::kListError, analysis_text::kNotice);
    return;
  }
  const std::string text = d.itemText(from, index);
  if (d.addItem(to, text) < 0) {
    showMessage(d.handle(), analysis_text::kListError, analysis_text::kNotice);
    return;
  }
  d.removeItem(from, index);
  d.selectItem(from, d.itemCount(from) > 1 ? 1 : -1);
  d.selectItem(to, d.itemCount(to) > 1 ? 1 : -1);
}

void showDescriptiveWindow(WindowHandle owner) {
  DescriptiveStatsState& s = state();
  s.lines.clear();
  if (!descriptiveStatisticsLines(*s.work, s.chosenNames, s.first, s.last, s.lines, owner)) {
    s.lines.clear();
    return;
  }
  s.view = LineReportView{};
  s.view.lines = &s.lines;
  LineReportWindow window(LineReportLayout{65, true}, s.view, [](Window& w) {
    DescriptiveStatsState& st = state();
    st.printColumns = st.view.printColumns();
    printByKind(*st.work, w.handle(), "Medidas descriptivas", 18);
  });
  window.scrollRange = kWindowScrollRange;
  runModalWindow(owner, analysisWindowSpec(kDescriptiveWindow, "descriptivas", "MENU13"), window);
  s.lines.clear();
}

class SelectionDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    state().chosenNames.clear();
    const Workspace& work = *state().work;
    for (int j = 0; j < work.seriesStore.seriesCount; ++j)
      if (d.addItem(kWorkList, storedName(work.seriesStore.seriesNames[j], kNameFieldSize)) < 0)
        showMessage(d.handle(), analysis_text::kListError, analysis_text::kNotice);
    d.setFocus(kWorkList);
  }
  bool onCommand(DialogControls& d, int id, Notification notification) override {
    DescriptiveStatsState& s = state();
    switch (id) {
      case kAdd: moveSelected(d, kWorkList, kChosenList); return true;
      case kRemove: moveSelected(d, kChosenList, kWorkList); return true;
      case kWorkList:
        if (notification == Notification::kDoubleClicked) moveSelected(d, kWorkList, kChosenList);
        return true;
      case kChosenList:
        if (notification == Notification::kDoubleClicked) moveSelected(d, kChosenList, kWorkList);
        return true;
      case kDecimalsCommand: chooseDecimals(&s.decimals, d.handle()); return true;
      case kIdOk: {
        const int count = d.itemCount(kChosenList);
        if (count > kMaxDescribedSeries) {
          showMessage(d.handle(), analysis_text::kTooManySeries, analysis_text::kNotice);
          return true;
        }
        if (count == 0) {
          showMessage(d.handle(), analysis_text::kChooseSeries, analysis_text::kNotice);
          return true;
        }
        s.chosenNames.clear();
        for (int i = 0; i < count; ++i)
          s.chosenNames.push_back(
              padRight(trimmedText(d.itemText(kChosenList, i)), kNameFieldSize - 1));
        showDescriptiveWindow(d.handle());
        s.chosenNames.clear();
        return true;
      }
      case kIdCancel: d.endDialog(kIdCancel); return true;
      default: return false;
    }
  }
};

}  // namespace

namespace {

// A column's sums over its present values in the sample, in extended precision.
struct ColumnSums {
  int count = 0;
  long double mean = 0;
  long double squares = 0;  // of the deviations from the mean
  double minimum = 0.0;
  double maximum = 0.0;
};

// Rows per stretch of the sums: the rows of one stretch (800 bytes of values and 400 of
// presence flags each) stay in the second-level cache while each column goes down them.
constexpr int kSumRows = 256;

// One column's running sums down a stretch of rows.
struct RunningSums {
  const double* values;    // the column's first value; the next row's is kMaxSeries further
  const int32_t* present;  // the same for its presence flags
  long double sum;
  int count;
  double minimum;
  double maximum;

  void add(std::size_t row) {
    if (present[row * kMaxSeries] == 0) return;
    const double x = values[row * kMaxSeries];
    if (count == 0 || x < minimum) minimum = x;
    if (count == 0 || x > maximum) maximum = x;
    sum += x;
    ++count;
  }
};

// The sums of every column, a stretch of rows at a time: the store keeps each observation's
// values together, so the columns share the stretch's cache lines. Four columns go down a
// stretch side by side, so that the additions of one column's sum need not wait for one
// another's; each column's sums add its present values in the order of t, as a pass down that
// column alone would.
std::vector<ColumnSums> columnSums(const SeriesStore& store, const std::vector<int>& columns,
                                   int first, int last) {
  const std::size_t m = columns.size();
  std::vector<ColumnSums> c(m);
  std::vector<long double> sums(m, 0.0L);
  const int from = std::max(0, first);
  const int to = std::min(last, kMaxObservations - 1);
  constexpr std::size_t kSide = 4;
  // Fewer columns than go side by side share too little of each row to gain from stretches.
  const int stretch = m >= kSide ? kSumRows : kMaxObservations;
  for (int begin = from; begin <= to; begin += stretch) {
    const auto rows = static_cast<std::size_t>(std::min(to, begin + stretch - 1) - begin + 1);
    for (std::size_t j = 0; j < m; j += kSide) {
      RunningSums r[kSide];  // places past the last column repeat it and are not kept
      for (std::size_t i = 0; i < kSide; ++i) {
        const std::size_t k = std::min(j + i, m - 1);
        r[i] = {&store.values[begin][columns[k]], &store.presence[begin][columns[k]], sums[k],
                c[k].count, c[k].minimum, c[k].maximum};
      }
      if (j + kSide <= m) {
        RunningSums r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
        for (std::size_t row = 0; row < rows; ++row) {
          r0.add(row);
          r1.add(row);
          r2.add(row);
          r3.add(row);
        }
        r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3;
      } else {
        for (std::size_t i = 0; j + i < m; ++i) {
          RunningSums one = r[i];
          for (std::size_t row = 0; row < rows; ++row) one.add(row);
          r[i] = one;
        }
      }
      for (std::size_t i = 0; i < kSide && j + i < m; ++i) {
        sums[j + i] = r[i].sum;
        c[j + i].count = r[i].count;
        c[j + i].minimum = r[i].minimum;
        c[j + i].maximum = r[i].maximum;
      }
    }
  }
  for (std::size_t j = 0; j < m; ++j)
    if (c[j].count > 0) c[j].mean = sums[j] / c[j].count;
  for (int begin = from; begin <= to; begin += stretch) {
    const auto rows = static_cast<std::size_t>(std::min(to, begin + stretch - 1) - begin + 1);
    for (std::size_t j = 0; j < m; j += kSide) {
      const double* values[kSide];
      const int32_t* present[kSide];
      long double mean[kSide], squares[kSide];
      for (std::size_t i = 0; i < kSide; ++i) {
        const std::size_t k = std::min(j + i, m - 1);
        values[i] = &store.values[begin][columns[k]];
        present[i] = &store.presence[begin][columns[k]];
        mean[i] = c[k].mean;
        squares[i] = c[k].squares;
      }
      if (j + kSide > m) {
        for (std::size_t i = 0; j + i < m; ++i) {
          long double q = squares[i];
          for (std::size_t row = 0, at = 0; row < rows; ++row, at += kMaxSeries) {
            if (present[i][at] == 0) continue;
            const long double d = values[i][at] - mean[i];
            q += d * d;
          }
          c[j + i].squares = q;
        }
        continue;
      }
      long double q0 = squares[0], q1 = squares[1], q2 = squares[2], q3 = squares[3];
      for (std::size_t row = 0, at = 0; row < rows; ++row, at += kMaxSeries) {
        if (present[0][at] != 0) {
          const long double d = values[0][at] - mean[0];
          q0 += d * d;
        }
        if (present[1][at] != 0) {
          const long double d = values[1][at] - mean[1];
          q1 += d * d;
        }
        if (present[2][at] != 0) {
          const long double d = values[2][at] - mean[2];
          q2 += d * d;
        }
        if (present[3][at] != 0) {
          const long double d = values[3][at] - mean[3];
          q3 += d * d;
        }
      }
      squares[0] = q0, squares[1] = q1, squares[2] = q2, squares[3] = q3;
      for (std::size_t i = 0; i < kSide && j + i < m; ++i) c[j + i].squares = squares[i];
    }
  }
  return c;
}

SeriesSummary summaryOf(const ColumnSums& c) {
  if (c.count == 0) return SeriesSummary{0, kNotANumber, kNotANumber, kNotANumber, kNotANumber};
  return SeriesSummary{c.count, static_cast<double>(c.mean),
                       static_cast<double>(std::sqrt(c.squares / c.count)), c.minimum,
                       c.maximum};
}

}  // namespace

SeriesSummary summariseSeries(const Workspace& work, int column, int first, int last) {
  return summaryOf(columnSums(work.seriesStore, {column}, first, last)[0]);
}

double correlateSeries(const Workspace& work, int a, int b, int first, int last) {
  const SeriesStore& store = work.seriesStore;
  long double sumA = 0, sumB = 0;
  int count = 0;
  const auto both = [&](int t) { return present(store, t, a) && present(store, t, b); };
  for (int t = std::max(0, first); t <= last && t < kMaxObservations; ++t)
    if (both(t)) {
      sumA += store.values[t][a];
      sumB += store.values[t][b];
      ++count;
    }
  if (count == 0) return kNotANumber;
  const long double meanA = sumA / count, meanB = sumB / count;
  long double sab = 0, saa = 0, sbb = 0;
  for (int t = std::max(0, first); t <= last && t < kMaxObservations; ++t)
    if (both(t)) {
      const long double da = store.values[t][a] - meanA, db = store.values[t][b] - meanB;
      sab += da * db;
      saa += da * da;
      sbb += db * db;
    }
  if (!(saa > 0 && sbb > 0)) return kNotANumber;
  return static_cast<double>(sab / std::sqrt(saa * sbb));
}

namespace {

// A column present at every observation of the sample: its mean and the sum of squares of
// its deviations, as correlateSeries computes them for any pair of such columns, and (when
// asked for) the deviations themselves.
struct FullColumn {
  bool full = false;
  long double mean = 0;
  long double squares = 0;
  std::vector<long double> deviations;
};

// The same from the column's sums over the sample from .. to: full when every row is present.
FullColumn fullColumn(const ColumnSums& sums, int from, int to) {
  FullColumn c;
  if (from > to || sums.count != to - from + 1) return c;
  c.full = true;
  c.mean = sums.mean;
  c.squares = sums.squares;
  return c;
}

FullColumn fullColumn(const SeriesStore& store, int column, int from, int to, bool keep) {
  FullColumn c;
  if (from > to) return c;
  long double sum = 0;
  for (int t = from; t <= to; ++t) {
    if (!present(store, t, column)) return c;
    sum += store.values[t][column];
  }
  c.mean = sum / (to - from + 1);
  if (keep) c.deviations.resize(static_cast<std::size_t>(to - from + 1));
  for (int t = from; t <= to; ++t) {
    const long double d = store.values[t][column] - c.mean;
    if (keep) c.deviations[static_cast<std::size_t>(t - from)] = d;
    c.squares += d * d;
  }
  c.full = true;
  return c;
}

constexpr int kPairBlock = 3;

// The cross products of column a with up to three columns b, each summed in the order of t as
// correlateSeries sums it; the sums run side by side so that their additions need not wait
// for one another (three keep the extended-precision registers from spilling).
void crossProducts(const FullColumn& a, const FullColumn* const* b, int count,
                   long double (&sums)[kPairBlock]) {
  const long double* da = a.deviations.data();
  const std::size_t n = a.deviations.size();
  const long double* d0 = b[0]->deviations.data();
  const long double* d1 = (count > 1 ? b[1] : b[0])->deviations.data();
  const long double* d2 = (count > 2 ? b[2] : b[0])->deviations.data();
  long double s0 = 0, s1 = 0, s2 = 0;
  for (std::size_t t = 0; t < n; ++t) {
    const long double v = da[t];
    s0 += v * d0[t];
    s1 += v * d1[t];
    s2 += v * d2[t];
  }
  sums[0] = s0, sums[1] = s1, sums[2] = s2;
}

inline long double joined(const double* p) { return static_cast<long double>(p[0]) + p[1]; }

constexpr std::size_t kWidePairs = 6;

// `rows` rows of the cross products of split column a with six split columns b (hi and lo of
// each row side by side), added to sums that hold the earlier rows, each in the order of t.
// Six sums, a's value and one product fill the eight extended-precision registers, so that
// nothing spills; kept out of line, so that the register allocation of its caller cannot
// push a sum out to memory.
[[gnu::noinline]] void wideCrossProducts(const double* a, const double* const* b,
                                         std::size_t rows, long double* sums) {
  const double *b0 = b[0], *b1 = b[1], *b2 = b[2], *b3 = b[3], *b4 = b[4], *b5 = b[5];
  long double s0 = sums[0], s1 = sums[1], s2 = sums[2], s3 = sums[3], s4 = sums[4],
              s5 = sums[5];
  for (std::size_t i = 0; i < 2 * rows; i += 2) {
    const long double v = joined(a + i);
    s0 += v * joined(b0 + i);
    s1 += v * joined(b1 + i);
    s2 += v * joined(b2 + i);
    s3 += v * joined(b3 + i);
    s4 += v * joined(b4 + i);
    s5 += v * joined(b5 + i);
  }
  sums[0] = s0, sums[1] = s1, sums[2] = s2, sums[3] = s3, sums[4] = s4, sums[5] = s5;
}

// The same with three columns b, for a block of at most three pairs.
[[gnu::noinline]] void narrowCrossProducts(const double* a, const double* const* b,
                                           std::size_t rows, long double* sums) {
  const double *b0 = b[0], *b1 = b[1], *b2 = b[2];
  long double s0 = sums[0], s1 = sums[1], s2 = sums[2];
  for (std::size_t i = 0; i < 2 * rows; i += 2) {
    const long double v = joined(a + i);
    s0 += v * joined(b0 + i);
    s1 += v * joined(b1 + i);
    s2 += v * joined(b2 + i);
  }
  sums[0] = s0, sums[1] = s1, sums[2] = s2;
}

// Rows per stretch: the split rows of one stretch stay in the second-level cache (100
// columns of 256 rows take 400 kB) while every pair works through them.
constexpr std::size_t kStretchRows = 256;

// The cross products of every pair a < b of full columns into cross[a][b], from their
// deviations split into two doubles each, hi + lo, a stretch of rows at a time. Two doubles
// load into the extended-precision registers faster than one extended value, and since a
// 64-bit significand is at most two 53-bit ones their sum is the deviation itself, so each
// product multiplies the same two values. Pairs that share a go six (or three) at a time;
// each sum goes through the stretches in order, so it adds the same products in the same
// order as one pass down the columns. False, with cross not complete, as soon as a deviation
// does not split exactly (beyond the range of a double, a low part below its normal range,
// not a number).
bool splitCrossProducts(const SeriesStore& store, const std::vector<int>& columns,
                        const std::vector<FullColumn>& full, int from, int to,
                        std::vector<std::vector<long double>>& cross) {
  struct Block {
    std::size_t a;
    std::size_t count;
    std::size_t b[kWidePairs];
  };
  std::vector<Block> blocks;
  std::vector<std::size_t> used;  // the full columns, in order
  const std::size_t m = full.size();
  for (std::size_t a = 0; a < m; ++a) {
    if (!full[a].full) continue;
    used.push_back(a);
    Block block{a, 0, {}};
    for (std::size_t b = a + 1; b < m; ++b) {
      if (!full[b].full) continue;
      block.b[block.count++] = b;
      if (block.count == kWidePairs) {
        blocks.push_back(block);
        block.count = 0;
      }
    }
    if (block.count > 0) blocks.push_back(block);
  }
  if (blocks.empty()) return true;
  std::vector<long double> sums(blocks.size() * kWidePairs, 0.0L);
  // Column j's rows of the current stretch: hi and lo of row r at 2 * (j * kStretchRows + r).
  std::vector<double> split(2 * m * kStretchRows, 0.0);
  const auto column = [&](std::size_t j) { return split.data() + 2 * kStretchRows * j; };
  for (int first = from; first <= to; first += static_cast<int>(kStretchRows)) {
    const std::size_t rows = std::min<std::size_t>(to - first + 1, kStretchRows);
    for (std::size_t r = 0; r < rows; ++r) {
      const double* values = store.values[first + static_cast<int>(r)];
      for (std::size_t j : used) {
        const long double d = values[columns[j]] - full[j].mean;
        const double hi = static_cast<double>(d);
        const double lo = static_cast<double>(d - hi);
        // A negative zero would come back as +0, which compares equal to it.
        if (static_cast<long double>(hi) + lo != d || (d == 0 && std::signbit(d))) return false;
        column(j)[2 * r] = hi;
        column(j)[2 * r + 1] = lo;
      }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const Block& block = blocks[i];
      // Places past the block's count repeat its first column; their sums are not read.
      const double* b[kWidePairs];
      for (std::size_t j = 0; j < kWidePairs; ++j)
        b[j] = column(block.b[j < block.count ? j : 0]);
      long double* s = sums.data() + i * kWidePairs;
      if (block.count > 3)
        wideCrossProducts(column(block.a), b, rows, s);
      else
        narrowCrossProducts(column(block.a), b, rows, s);
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t j = 0; j < blocks[i].count; ++j)
      cross[blocks[i].a][blocks[i].b[j]] = sums[i * kWidePairs + j];
  return true;
}

// The correlations of the columns whose sums are given.
std::vector<std::vector<double>> correlateColumns(const Workspace& work,
                                                  const std::vector<int>& columns,
                                                  const std::vector<ColumnSums>& sums,
                                                  int first, int last) {
  const SeriesStore& store = work.seriesStore;
  const int from = std::max(0, first);
  const int to = std::min(last, kMaxObservations - 1);
  const std::size_t m = columns.size();
  std::vector<FullColumn> full;
  full.reserve(m);
  for (const ColumnSums& c : sums) full.push_back(fullColumn(c, from, to));
  std::vector<std::vector<double>> r(m, std::vector<double>(m, kNotANumber));
  const auto correlation = [&](std::size_t a, std::size_t b, long double sab) {
    const long double saa = full[a].squares, sbb = full[b].squares;
    return saa > 0 && sbb > 0 ? static_cast<double>(sab / std::sqrt(saa * sbb)) : kNotANumber;
  };
  const auto pairOfFull = [&](std::size_t a, std::size_t b) {
    return full[a].full && full[b].full;
  };

  std::vector<std::vector<long double>> cross(m, std::vector<long double>(m, 0.0L));
  if (splitCrossProducts(store, columns, full, from, to, cross)) {
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = a + 1; b < m; ++b)
        r[a][b] = pairOfFull(a, b) ? correlation(a, b, cross[a][b])
                                   : correlateSeries(work, columns[a], columns[b], first, last);
    return r;
  }

  // Some deviation does not split: the pairs of full columns from the extended deviations.
  for (std::size_t j = 0; j < m; ++j)
    if (full[j].full) full[j] = fullColumn(store, columns[j], from, to, true);
  for (std::size_t a = 0; a < m; ++a) {
    std::vector<std::size_t> block;
    const auto flush = [&] {
      if (block.empty()) return;
      const FullColumn* b[kPairBlock];
      for (std::size_t i = 0; i < block.size(); ++i) b[i] = &full[block[i]];
      long double sums[kPairBlock];
      crossProducts(full[a], b, static_cast<int>(block.size()), sums);
      for (std::size_t i = 0; i < block.size(); ++i)
        r[a][block[i]] = correlation(a, block[i], sums[i]);
      block.clear();
    };
    for (std::size_t b = a + 1; b < m; ++b) {
      if (pairOfFull(a, b)) {
        block.push_back(b);
        if (block.size() == kPairBlock) flush();
      } else {
        r[a][b] = correlateSeries(work, columns[a], columns[b], first, last);
      }
    }
    flush();
  }
  return r;
}

}  // namespace

// The sums of columns present over the whole sample are found once, not once per pair.
std::vector<std::vector<double>> correlateColumns(const Workspace& work,
                                                  const std::vector<int>& columns, int first,
                                                  int last) {
  return correlateColumns(work, columns, columnSums(work.seriesStore, columns, first, last),
                          first, last);
}

std::string descriptiveNumberText(double value) { return fittedText(value, 10); }
std::string correlationText(double value) { return fittedText(value, 6); }

bool descriptiveStatisticsLines(const Workspace& work, const std::vector<std::string>& names,
                                int first, int last, AnalysisLines& lines, WindowHandle owner) {
  lines.push_back({0, " Serie            Media     Desviación    Mínimo      Máximo"});
  char text[200];
  // The series up to the first name that is not one; their sums in one sweep of the rows.
  std::vector<int> columns;
  bool found = true;
  for (const std::string& name : names) {
    const int column = findSeries(work, name);
    if (column < 0) {
      found = false;
      break;
    }
    columns.push_back(column);
  }
  const std::vector<ColumnSums> sums = columnSums(work.seriesStore, columns, first, last);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const SeriesSummary s = summaryOf(sums[i]);
    std::snprintf(text, sizeof text, " %10s  %10s  %10s  %10s  %10s",
                  trimmedText(names[i]).c_str(), descriptiveNumberText(s.mean).c_str(),
                  descriptiveNumberText(s.deviation).c_str(),
                  descriptiveNumberText(s.minimum).c_str(),
                  descriptiveNumberText(s.maximum).c_str());
    lines.push_back({1, text});
  }
  if (!found) {
    showRefusal(owner, analysis_text::kSeriesNotFound, 86);
    return false;
  }
  if (columns.size() < 2) return true;
  lines.push_back({0, "                     Coeficientes de correlación"});
  const std::vector<std::vector<double>> correlations =
      correlateColumns(work, columns, sums, first, last);
  for (std::size_t a = 0; a < columns.size(); ++a)
    for (std::size_t b = a + 1; b < columns.size(); ++b) {
      const std::string leading = b == a + 1 ? trimmedText(names[a]) : std::string(" ");
      const double r = correlations[a][b];
      // A blank between the fields, so a full name or a 6-character coefficient ("-0.603",
      // "Indef.") never joins its neighbour.
      std::snprintf(text, sizeof text, "            %14s %10s %6s ", leading.c_str(),
                    trimmedText(names[b]).c_str(), correlationText(r).c_str());
      lines.push_back({1, text});
    }
  return true;
}

int printDescriptiveStats(Canvas& page, WindowHandle owner) {
  const DescriptiveStatsState& s = state();
  return printLineReportPage(page, "Medidas descriptivas", s.lines,
                             PrintedReportLayout{s.printColumns, true, true}, owner);
}

int runDescriptiveStatistics(Workspace& work, WindowHandle owner, int first, int last) {
  DescriptiveStatsState& s = state();
  s.work = &work;
  s.first = first;
  s.last = last;
  s.decimals = work.settings.decimalsSetting;
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, analysis_text::kNoDataTypePlural, analysis_text::kCancelled);
    return 0;
  }
  SelectionDialog dialog;
  runDialog(owner, kDescriptiveSelectionDialog, dialog);
  return 0;
}

}  // namespace tarsil
