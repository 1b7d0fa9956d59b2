// The autocorrelation functions: options dialog and computations.
#include "estimation/analysis/autocorrelation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "estimation/analysis/analysis_text.h"
#include "estimation/work_objects.h"
#include "nagg13.h"
#include "panel_rows.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/report_messages.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kLagBox = 204;
constexpr int kSeriesList = 3001;
constexpr int kBandList = 3008;
constexpr int kTitleShown = 1014;
constexpr int kTitleBox = 130;
constexpr int kTitleAbove = 1015;
constexpr int kMarksAtZeroRadio = 4011;
constexpr int kMarksBelowRadio = 4012;
constexpr int kNoMarksRadio = 4101;
constexpr int kDecimalsCommand = 2007;
constexpr int kHelpCommand = 2046;
constexpr double kNormalPoint = 1.96;  // two-sided 5 % point of the standard normal

void notice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, analysis_text::kNotice);
}

// The leading decimal integer of at most the first 9 characters; 0 when there is none.
int leadingInteger(std::string_view text) {
  text = text.substr(0, 9);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

// The PACF's autocorrelations as the library routine gives them, with its result code and
// the lags from 1 on that have one (all K outside a panel).
struct LibraryAutocorrelations {
  int status = g13Done;
  int defined = 0;
  std::vector<double> values = std::vector<double>(kMaxLagCount + 1, 0.0);  // zeroed work area
};

// The observations of the sample in a panel work: each one's individual (-1 for none) and its
// period's place, and the longest lag that some individual can pair within the sample (the
// distance between its first and last period there).
struct PanelSample {
  std::vector<int> individual;
  std::vector<int> place;
  int longestLag = 0;
};

PanelSample panelSample(const Workspace& work, int first, int count) {
  const PanelRows panel(work);
  PanelSample p;
  p.individual.resize(static_cast<std::size_t>(count));
  p.place.resize(static_cast<std::size_t>(count));
  std::map<int, std::pair<int, int>> spans;  // per individual: its first and last place
  for (int i = 0; i < count; ++i) {
    const int row = first + i;
    const int place = panel.periodPlaceAt(row);
    const int who = place >= 0 && panel.individualAt(row) > 0 ? panel.individualAt(row) : -1;
    p.place[static_cast<std::size_t>(i)] = place;
    p.individual[static_cast<std::size_t>(i)] = who;
    if (who < 0) continue;
    const auto [it, added] = spans.try_emplace(who, place, place);
    if (added) continue;
    it->second.first = std::min(it->second.first, place);
    it->second.second = std::max(it->second.second, place);
  }
  for (const auto& [who, span] : spans)
    p.longestLag = std::max(p.longestLag, span.second - span.first);
  return p;
}

// Steps shared by both functions: the series, the lag count, the sample, the mean, c0 and
// r1..rK with their range check. Fills `x` with the sample and coefficients with r_k. For
// the PACF (`library` given) the library routine computes the sums once: they serve the range
// check here, and its autocorrelations, the same quotients, go on to the partial ones.
// In a panel work the lagged products pair each observation only with those of its own
// individual k periods earlier (the neighbours of the panel's lags), inside the sample; the
// mean and c_0 stay those of the whole sample, so the coefficients do not depend on whether
// the work is stored individual by individual or period by period. The lags reach as far as
// some individual can pair, and a lag that no individual pairs (a period that every
// individual lacks) has no coefficient: NaN, shown "Indef.".
bool autocorrelations(int lagCount, const std::string& seriesName, WindowHandle owner,
                      LibraryAutocorrelations* library, std::vector<double>& x) {
  AutocorrelationState& s = autocorrelationState();
  const Workspace& work = *s.work;
  const bool partial = library != nullptr;
  const int column = findSeries(work, seriesName);
  if (column < 0) {
    notice(owner, analysis_text::kInvalidSeries);
    return false;
  }
  const int n = s.sampleLength();
  // Fewer than two observations leave no deviation to divide by, whatever the lag count.
  if (n < 2) {
    notice(owner, analysis_text::kCannotCompute);
    return false;
  }
  // The lags stay within the tables and the sample: the ACF lists r_1 .. r_n (r_n is 0);
  // the library routines of the PACF need a lag count below n. In a panel they stay within
  // the longest span an individual has in the sample; with no individual of two periods
  // there, nothing pairs.
  int largestLag = partial ? n - 1 : n;
  const bool panel = isPanelWork(work);
  PanelSample pairing;
  if (panel) {
    pairing = panelSample(work, s.first, n);
    if (pairing.longestLag < 1) {
      notice(owner, analysis_text::kCannotCompute);
      return false;
    }
    largestLag = pairing.longestLag;
  }
  if (lagCount < 1 || lagCount > kMaxLagCount || lagCount > largestLag) {
    notice(owner, analysis_text::kInvalidLagCount);
    return false;
  }
  x.clear();
  for (int t = s.first; t <= s.last; ++t) {
    if (t < 0 || t >= kMaxObservations || work.seriesStore.presence[t][column] == 0) {
      // Named as the estimations name a missing value: the series and its first observation.
      showMessage(owner, missingValuesAt(work, seriesName, t), analysis_text::kCancelled);
      return false;
    }
    x.push_back(work.seriesStore.values[t][column]);
  }
  s.uniformBand = n > 0 ? kNormalPoint / std::sqrt(static_cast<double>(n)) : 0.0;
  s.coefficients.fill(0.0);
  LaggedSums sums;
  if (panel) {
    sumGroupedLaggedProducts(x.data(), pairing.individual.data(), pairing.place.data(), n,
                             lagCount, sums);
    if (partial) {
      const long double c0 = sums.squares;
      library->status = c0 > 0 && !std::isinf(c0) ? g13Done : g13Undefined;
      for (int k = 1; library->status == g13Done && k <= lagCount; ++k) {
        if (sums.pairs[static_cast<std::size_t>(k - 1)] == 0) break;
        library->values[static_cast<std::size_t>(k - 1)] =
            static_cast<double>(sums.products[static_cast<std::size_t>(k - 1)] / c0);
        library->defined = k;
      }
    }
  } else if (partial) {
    library->status = computeAutocorrelations(x.data(), n, lagCount, library->values.data(), &sums);
    if (library->status == g13InvalidArgument) sumLaggedProducts(x.data(), n, lagCount, sums);
    library->defined = lagCount;
  } else {
    sumLaggedProducts(x.data(), n, lagCount, sums);
  }
  const long double mean = sums.mean;
  const long double c0 = sums.squares;
  if (!(c0 > 0)) {
    notice(owner, analysis_text::kCannotCompute);
    return false;
  }
  for (int k = 1; k <= lagCount && k <= n; ++k) {
    const long double ck = sums.products[static_cast<std::size_t>(k - 1)];
    const double r = static_cast<double>(ck / c0);
    if (k <= kMaxLagCount) s.coefficients[k] = r;
    if (!(r >= -1.0 && r <= 1.0)) {
      const auto shown = [](long double v) {
        return fitBoxNumber(static_cast<double>(v), 6, 12);
      };
      const std::string values[] = {shown(r), shown(mean), shown(c0), shown(ck)};
      std::string text(analysis_text::kOutOfRange.size() + 16, '\0');
      for (const std::string& value : values) text.append(value.size(), '\0');
      const int length = std::snprintf(text.data(), text.size(), analysis_text::kOutOfRange.data(),
                                       k, values[0].c_str(), values[1].c_str(),
                                       values[2].c_str(), values[3].c_str());
      text.resize(static_cast<std::size_t>(std::max(length, 0)));
      notice(owner, text);
      return false;
    }
  }
  // A lag that no individual pairs (its sum is empty) has no coefficient.
  for (int k = 1; panel && k <= lagCount; ++k)
    if (sums.pairs[static_cast<std::size_t>(k - 1)] == 0)
      s.coefficients[k] = std::numeric_limits<double>::quiet_NaN();
  return true;
}

class OptionsDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    const AutocorrelationState& s = autocorrelationState();
    const SeriesStore& store = s.work->seriesStore;
    for (int j = 0; j < store.seriesCount; ++j)
      if (d.addItem(kSeriesList, std::string(store.seriesNames[j], kNameFieldSize - 1)) < 0)
        notice(d.handle(), analysis_text::kSeriesListError);
    const std::vector<std::string_view> bands =
        s.partial() ? std::vector<std::string_view>{"Uniforme", "Sin banda"}
                    : std::vector<std::string_view>{"Uniforme", "Arma", "Sin banda"};
    for (std::string_view band : bands)
      if (d.addItem(kBandList, band) < 0) notice(d.handle(), analysis_text::kTypeListError);
    d.selectItem(kBandList, 0);
    autocorrelationState().title = " ";
    d.setText(kTitleBox, " ");
    d.setChecked(kTitleShown, true);
    d.setChecked(kTitleAbove, true);
    d.checkRadio(kMarksAtZeroRadio, kNoMarksRadio, kMarksAtZeroRadio);
    d.setFocus(kLagBox);
  }

  bool onCommand(DialogControls& d, int id, Notification) override {
    AutocorrelationState& s = autocorrelationState();
    switch (id) {
      case kSeriesList: {
        const int index = d.selectedIndex(kSeriesList);
        if (index >= 0 && index < kMaxSeries) s.seriesName = d.itemText(kSeriesList, index);
        return true;
      }
      case kDecimalsCommand: chooseDecimals(&s.decimals, d.handle()); return true;
      case kHelpCommand: showHelpBox(d.handle(), kAutocorrelationHelp); return true;
      case kIdOk: accept(d); return true;
      case kIdCancel: d.endDialog(kIdCancel); return true;
      default: return false;
    }
  }

 private:
  static void accept(DialogControls& d) {
    AutocorrelationState& s = autocorrelationState();
    s.titleBelow = 1;
    s.titleShown = 0;
    s.lagMarkMode = kMarksAtZero;
    s.bandType = kUniformBand;
    s.title = firstCharacters(d.text(kTitleBox), 60);
    if (d.isChecked(kTitleShown)) s.titleShown = 1;
    if (d.isChecked(kTitleAbove)) s.titleBelow = 0;
    if (d.isChecked(kMarksAtZeroRadio)) s.lagMarkMode = kMarksAtZero;
    if (d.isChecked(kMarksBelowRadio)) s.lagMarkMode = kMarksBelow;
    if (d.isChecked(kNoMarksRadio)) s.lagMarkMode = kNoMarks;
    const int band = d.selectedIndex(kBandList);
    const std::string bandText = band >= 0 ? d.itemText(kBandList, band) : std::string();
    s.bandType = bandText == "Uniforme" ? kUniformBand
                 : bandText == "Arma"   ? kWideningBand
                                        : kNoBand;
    s.lagCount = leadingInteger(d.text(kLagBox));
    s.seriesName = padRight(s.seriesName.substr(0, kNameFieldSize - 1), kNameFieldSize - 1);
    const int ready = s.partial() ? computePartialAutocorrelation(s.lagCount, s.seriesName, d.handle())
                                  : computeAutocorrelation(s.lagCount, s.seriesName, d.handle());
    if (ready == 1) showAutocorrelationTable(d.handle());
  }
};

}  // namespace

AutocorrelationState& autocorrelationState() {
  static AutocorrelationState s;
  return s;
}

int computeAutocorrelation(int lagCount, const std::string& seriesName, WindowHandle owner) {
  AutocorrelationState& s = autocorrelationState();
  std::vector<double> x;
  if (!autocorrelations(lagCount, seriesName, owner, nullptr, x)) return 0;
  const int n = s.sampleLength();
  s.bandWidths.fill(0.0);
  long double squares = 0;  // the sum includes lag k itself
  const bool panel = isPanelWork(*s.work);
  for (int k = 1; k <= lagCount && k <= n && k <= kMaxLagCount; ++k) {
    // A lag without a coefficient (in a panel) has no band either; the later ones sum those
    // there are.
    if (panel && std::isnan(s.coefficients[k])) {
      s.bandWidths[k] = s.coefficients[k];
      continue;
    }
    squares += s.coefficients[k] * s.coefficients[k];
    s.bandWidths[k] = kNormalPoint * std::sqrt(static_cast<double>((1 + 2 * squares) / n));
  }
  return 1;
}

int computePartialAutocorrelation(int lagCount, const std::string& seriesName,
                                  WindowHandle owner) {
  AutocorrelationState& s = autocorrelationState();
  std::vector<double> x;
  // The library routines get the whole sample; their work areas start at zero.
  LibraryAutocorrelations correlations;
  if (!autocorrelations(lagCount, seriesName, owner, &correlations, x)) return 0;
  if (correlations.status != g13Done) notice(owner, analysis_text::kLibraryError);
  // The recursion runs over the lags that have an autocorrelation; from the first one without
  // (a lag no individual of a panel pairs) the partial ones are undefined.
  const int defined = correlations.defined;
  std::vector<double> partials(kMaxLagCount + 1, 0.0);
  if (defined >= 1 && computePartialAutocorrelations(correlations.values.data(), defined,
                                                     defined, partials.data()) != g13Done)
    notice(owner, analysis_text::kLibraryError);
  s.coefficients.fill(0.0);
  const int n = s.sampleLength();
  for (int i = 1; i < n && i <= kMaxLagCount; ++i) s.coefficients[i] = partials[i - 1];
  for (int i = defined + 1; i <= lagCount; ++i)
    s.coefficients[i] = std::numeric_limits<double>::quiet_NaN();
  return 1;
}

std::string formatNumber11(double value, int decimals) {
  if (decimals < 0 || decimals > 5) decimals = 6;
  char text[400];
  std::snprintf(text, sizeof text, "%11.*f", decimals, value);
  // A nonzero coefficient never reads as zero: the exponent form that fits after a blank.
  if (hidesNonzero(value, text)) return padLeft(exponentForm(value, 10), 11);
  return text;
}

AnalysisLines autocorrelationTableLines(const AutocorrelationState& s) {
  AnalysisLines lines;
  char text[300];
  std::snprintf(text, sizeof text,
                s.partial() ? " Coeficiente de Autocorrelación Par. Estimada de la Serie: %s"
                            : " Coeficiente de Autocorrelación Estimada de la Serie:  %s",
                s.seriesName.c_str());
  lines.push_back({2, text});
  lines.push_back({2, "  "});
  lines.push_back({2, "  "});
  const bool widening = s.bandType == kWideningBand;
  lines.push_back(
      {2, widening ? " Ret.  Coefic.  Des.T.  Ret.  Coefic.  Des.T.  Ret.  Coefic.  Des.T."
                   : " Retardo  Coeficiente   Retardo  Coeficiente   Retardo  Coeficiente"});
  const int n = s.sampleLength();
  const auto shown = [&](int lag) { return lag <= s.lagCount && lag <= n && lag <= kMaxLagCount; };
  // A value in 8 characters, rounded to the decimals they hold, right-aligned after a blank
  // (the widening band's table): a full 8-character value never runs into the field before it.
  const auto eight = [&](double value) {
    std::string shown = fixedWithin(value, s.decimals < 0 || s.decimals > 5 ? 6 : s.decimals, 8);
    if (hidesNonzero(value, shown)) shown = exponentForm(value, 8);
    if (shown.empty()) shown = trimmedText(formatNumber11(value, s.decimals));
    return " " + padLeft(shown, 8);
  };
  for (int k = 1; k <= s.lagCount && k <= n; k += 3) {
    std::string line;
    for (int lag = k; lag < k + 3; ++lag) {
      std::snprintf(text, sizeof text, lag == k ? "  %3d" : "%3d", lag);
      if (lag > k) line += widening ? "  " : "     ";
      line += text;
      // A lag without a coefficient says so.
      const bool undefined = shown(lag) && std::isnan(s.coefficients[lag]);
      const std::string none(report_text::kUndefined);
      if (widening) {
        line += undefined  ? " " + padLeft(none, 8) + " " + padLeft(none, 8)
                : shown(lag) ? eight(s.coefficients[lag]) + eight(s.bandWidths[lag])
                             : std::string(18, ' ');
      } else {
        line += undefined  ? padLeft(none, 15)
                : shown(lag) ? padLeft(formatNumber11(s.coefficients[lag], s.decimals), 15)
                             : std::string(15, ' ');
      }
    }
    lines.push_back({1, line});
  }
  return lines;
}

int openAutocorrelationTest(Workspace& work, WindowHandle owner, int first, int last,
                            int commandId) {
  AutocorrelationState& s = autocorrelationState();
  s.work = &work;
  s.first = first;
  s.last = last;
  s.decimals = work.settings.decimalsSetting;
  s.command = commandId;
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, analysis_text::kNoDataTypeSingular, analysis_text::kCancelled);
    return 1;
  }
  setCursor(CursorShape::kHourglass);
  OptionsDialog dialog;
  runDialog(owner,
            commandId == kAutocorrelationCommand ? kAutocorrelationDialog
                                                 : kPartialAutocorrelationDialog,
            dialog);
  setCursor(CursorShape::kArrow);
  return 0;
}

}  // namespace tarsil
