// The normality test: choose a series, compute, show and print the statistic.
#include "estimation/analysis/normality_test.h"

#include <cmath>
#include <cstdio>

#include "estimation/analysis/analysis_text.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kSeriesList = 3001;
// The scroll range given to the report window in place of its default of 100; the report has six
// lines.
constexpr int kWindowScrollRange = 20;

// The command's state, kept from one opening to the next (the last selection survives).
struct NormalityTestState {
  // Set by openNormalityTest before the dialog runs; the dialog, the report window and its print
  // callback dereference it unchecked.
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
  std::string selectedText;
  std::string seriesName;
  // The report of the open window. It is cleared when the window closes, so the page painter has
  // lines only while the window is open.
  AnalysisLines lines;
  LineReportView view;
  // The column width the print callback records just before printing, read by printNormalityReport
  // for the page layout.
  int printColumns = 70;
};
// One instance for the whole run, created on first use and shared by every step of the command.
NormalityTestState& state() {
  static NormalityTestState s;
  return s;
}

// Trims the list text and pads it with blanks to kNameFieldSize − 1 characters, the form the name
// is looked up in.
std::string paddedName(std::string_view text) {
  return padRight(trimmedText(text), kNameFieldSize - 1);
}

// Opens window 1171 on the chosen series, or refuses a name that is not a series.
void showNormalityWindow(WindowHandle owner) {
  NormalityTestState& s = state();
  const int column = findSeries(*s.work, s.seriesName);
  // An unknown name leaves the dialog open with a refusal; nothing is computed.
  if (column < 0) {
    showRefusal(owner, analysis_text::kNoChosenSeries, 1);
    return;
  }
  const NormalityStatistics result = computeNormalityStatistics(*s.work, column, s.first, s.last);
  s.lines = normalityReportLines(*s.work, s.seriesName, s.first, s.last, result);
  s.view = LineReportView{};
  s.view.lines = &s.lines;
  // The callback reads the state afresh and records the column width before printByKind, since
  // print kind 21's painter reads printColumns.
  LineReportWindow window(LineReportLayout{70, false}, s.view, [](Window& w) {
    NormalityTestState& st = state();
    st.printColumns = st.view.printColumns();
    printByKind(*st.work, w.handle(), "Contrastes de normalidad", 21);
  });
  window.scrollRange = kWindowScrollRange;
  // Blocks until the window closes; s.lines and s.view must stay in place that long, because the
  // view points at the lines.
  runModalWindow(owner, analysisWindowSpec(kNormalityWindow, "normalidad", "MENU13"), window);
  s.lines.clear();
}

class NormalityDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    const Workspace& work = *state().work;
    for (int j = 0; j < work.seriesStore.seriesCount; ++j)
      if (d.addItem(kSeriesList, storedName(work.seriesStore.seriesNames[j], kNameFieldSize)) < 0)
        showMessage(d.handle(), analysis_text::kListError, analysis_text::kNotice);
    d.setFocus(kSeriesList);
  }
  bool onCommand(DialogControls& d, int id, Notification) override {
    NormalityTestState& s = state();
    if (id == kSeriesList) {
      const int index = d.selectedIndex(kSeriesList);
      if (index >= 0) s.selectedText = d.itemText(kSeriesList, index);
      return true;
    }
    if (id == kIdOk) {
      s.seriesName = paddedName(s.selectedText);
      showNormalityWindow(d.handle());
      return true;  // the dialog stays for further series
    }
    if (id == kIdCancel) {
      d.endDialog(kIdCancel);
      return true;
    }
    return false;
  }
};

}  // namespace

NormalityStatistics computeNormalityStatistics(const Workspace& work, int column, int first,
                                               int last) {
  NormalityStatistics r;
  const SeriesStore& store = work.seriesStore;
  long double sum = 0;
  for (int t = std::max(0, first); t <= last && t < kMaxObservations; ++t)
    if (store.presence[t][column] != 0) {
      sum += store.values[t][column];
      ++r.count;
      if (r.firstUsed < 0) r.firstUsed = t;
      r.lastUsed = t;
    }
  // With no present value in the range, the result keeps count 0, firstUsed −1 and defined false,
  // and the report prints every number as undefined.
  if (r.count == 0) return r;
  const long double mean = sum / r.count;
  long double m2 = 0, m3 = 0, m4 = 0;
  for (int t = std::max(0, first); t <= last && t < kMaxObservations; ++t)
    if (store.presence[t][column] != 0) {
      const long double d = store.values[t][column] - mean;
      m2 += d * d;
      m3 += d * d * d;
      m4 += d * d * d * d;
    }
  // Moments about the mean divided by n, not n − 1. For the values 1, 2, 3: mean 2, deviations −1,
  // 0, 1, so m2 = 2/3, m3 = 0, m4 = 2/3.
  m2 /= r.count;
  m3 /= r.count;
  m4 /= r.count;
  // The moments stay in the extended type until the ratios are formed: the fourth moment of
  // values above about 1e77 leaves a double's range, while skewness and kurtosis do not.
  if (!(m2 > 0) || !std::isfinite(m4)) return r;
  const long double skewness = m3 / std::pow(m2, 1.5L);
  // Continuing 1, 2, 3: skewness 0, kurtosis (2/3)/(4/9) = 1.5, so the statistic below is 3/6·0 +
  // 3/24·(1.5 − 3)² = 0.28125.
  const long double kurtosis = m4 / (m2 * m2);
  if (!std::isfinite(skewness) || !std::isfinite(kurtosis)) return r;
  r.skewness = static_cast<double>(skewness);
  r.kurtosis = static_cast<double>(kurtosis);
  const double n = r.count;
  r.statistic = n / 6.0 * r.skewness * r.skewness +
                n / 24.0 * (r.kurtosis - 3.0) * (r.kurtosis - 3.0);
  computeProbability('c', r.statistic, 2, 0, &r.probability, kNoWindow);
  r.defined = true;
  return r;
}

std::string normalityNumberText(double value) { return fitReportNumber(value, 4, 10); }

AnalysisLines normalityReportLines(const Workspace& work, const std::string& seriesName,
                                   int first, int last, const NormalityStatistics& result) {
  const SeriesStore& store = work.seriesStore;
  const auto label = [&store](int t) {
    return t >= 0 && t < kMaxObservations ? storedName(store.periodLabels[t], kPeriodLabelSize)
                                          : std::string();
  };
  // The sample is that of the values used: a series that starts or ends inside the current
  // sample (residuals that start at its third observation) names its own first and last.
  const bool used = result.firstUsed >= 0;
  // With no value used, the labels of the requested first and last stand instead.
  const std::string sample = trimmedText(label(used ? result.firstUsed : first) + " - " +
                                         label(used ? result.lastUsed : last));
  // An undefined result is passed as NaN, so every number prints in the formatter's undefined
  // form.
  const auto number = [&result](double value) {
    return normalityNumberText(result.defined ? value : std::nan(""));
  };
  char text[160];
  AnalysisLines lines;
  std::snprintf(text, sizeof text, "         Muestra: %-19s NºObs.: %-10d", sample.c_str(),
                result.count);
  // Every line is in group 1, so the window draws no rule between them.
  lines.push_back({1, text});
  std::snprintf(text, sizeof text, "         Serie......................: %-10s",
                seriesName.c_str());
  lines.push_back({1, text});
  const std::pair<const char*, double> rows[] = {
      {"         Coeficiente de asimetria...: %10s", result.skewness},
      {"         Coeficiente de curtosis....: %10s", result.kurtosis},
      {"         Estadístico................: %10s", result.statistic},
      {"         Prob > Chi-cuadrado...... .: %10s", result.probability},
  };
  for (const auto& [format, value] : rows) {
    std::snprintf(text, sizeof text, format, number(value).c_str());
    lines.push_back({1, text});
  }
  return lines;
}

// Page painter of print kind 21; the lines and the width come from the shared state, with an empty
// row only before the closing rule.
int printNormalityReport(Canvas& page, WindowHandle owner) {
  const NormalityTestState& s = state();
  return printLineReportPage(page, "Contraste de normalidad  Bera y Jarque", s.lines,
                             PrintedReportLayout{s.printColumns, false, true}, owner);
}

int openNormalityTest(Workspace& work, WindowHandle owner, int first, int last) {
  NormalityTestState& s = state();
  s.work = &work;
  s.first = first;
  s.last = last;
  // A data type code of 6 or more is refused with a message and returns 1; otherwise the call
  // returns 0 whatever the dialog ended with.
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, analysis_text::kNoDataTypeSingular, analysis_text::kCancelled);
    return 1;
  }
  NormalityDialog dialog;
  runDialog(owner, kNormalityDialog, dialog);
  return 0;
}

}  // namespace tarsil
