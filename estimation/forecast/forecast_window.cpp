// The forecast command: options dialog, report window and printout.
#include "estimation/forecast/forecast_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "estimation/analysis/analysis_text.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/regressor_terms.h"
#include "reports/report_text.h"
#include "services.h"
#include "shell/typed_number.h"

namespace tarsil {
namespace {

// Control ids of the options dialog; onInit and onCommand address the fields and radios through
// them.
constexpr int kFirstPeriodField = 185;
constexpr int kLastPeriodField = 186;
constexpr int kPredictionNameField = 187;
constexpr int kMeanDeviationNameField = 188;
constexpr int kIndividualDeviationNameField = 189;
constexpr int kOriginalValuesRadio = 4050;
constexpr int kRatesRadio = 4051;
constexpr int kIncrementsRadio = 4052;
constexpr int kDecimalsCommand = 2007;
constexpr int kGraphsCommand = 2007;
// Typed period text is cut to this many characters before matchPeriodLabel sees it.
constexpr int kPeriodFieldSize = 49;
constexpr int kWindowScrollRange = 20;
constexpr std::string_view kTitle = "Predicción y evaluación de la capacidad predictiva";
constexpr std::string_view kPrintJobTitle = "Evaluación de la capacidad predicitiva";

// One function-local static shared by the dialog, the report window's callbacks, the print painter
// and forecastState(), so each sees the options and result of the same forecast.
ForecastState& state() {
  static ForecastState s;
  return s;
}

// An index outside 0..kMaxObservations-1 gives an empty label, so periodLabels is never read out
// of range.
std::string periodLabel(const SeriesStore& store, int t) {
  return t >= 0 && t < kMaxObservations ? storedName(store.periodLabels[t], kPeriodLabelSize)
                                        : std::string();
}

// Keeps at most size characters: upTo("ABCDEFGH", 5) is "ABCDE"; shorter text comes back whole.
std::string upTo(std::string_view text, int size) {
  return std::string(text.substr(0, std::min<std::size_t>(text.size(), std::size_t(size))));
}

// The report window of a forecast. "&Gráficos" draws the diagram of compared rates or
// increments; a forecast evaluated on original values has none, so the command is greyed.
class ForecastReportWindow final : public LineReportWindow {
 public:
  using LineReportWindow::LineReportWindow;
  // The greying follows the mode of the last OK, which is already in state() when the window is
  // created.
  void onCreate(Window& window) override {
    LineReportWindow::onCreate(window);
    window.enableMenuItem(kGraphsCommand, state().options.mode != EvaluationMode::kOriginal);
  }
};

// Opens window 1169 on the options of the last OK; a forecast that fails closes it at once.
void showForecastWindow(WindowHandle owner) {
  // The result is reset first so that columns of an earlier forecast never reach this window; on
  // failure computeForecast has already shown its message, and no window state has changed.
  ForecastState& s = state();
  s.result = ForecastResult{};
  if (computeForecast(*s.work, owner, s.options, s.result) != 0) return;
  // The view keeps a pointer to s.lines, so the lines must stay unchanged until the modal window
  // below returns.
  s.lines = forecastReportLines(s);
  s.view = LineReportView{};
  s.view.lines = &s.lines;
  s.windowOpen = true;
  ForecastReportWindow window(
      LineReportLayout{70, false}, s.view,
      [](Window& w) {
        ForecastState& st = state();
        // printForecastReport reads printColumns from state, so it is taken from the view before
        // printing starts.
        st.printColumns = st.view.printColumns();
        printByKind(*st.work, w.handle(), kPrintJobTitle, 20);
      },
      [](Window& w, int id) {
        ForecastState& st = state();
        // Any other command id is left to the base window; scrolling is reset and the window
        // repainted before the diagram runs.
        if (id != kGraphsCommand) return;
        st.view.scrollPosition = 0;
        w.invalidate();
        if (st.options.mode == EvaluationMode::kOriginal) return;
        runPredictionDiagram(*st.work, w.handle());
      });
  window.scrollRange = kWindowScrollRange;
  // Runs until the window closes. The comparison columns lie beyond seriesCount, so they are
  // emptied afterwards, before a later series can take them over.
  runModalWindow(owner, analysisWindowSpec(kForecastWindow, "prediccion", "MENU_2"), window);
  s.windowOpen = false;
  clearComparisonColumns(*s.work, s.result);
  s.lines.clear();
}

class ForecastOptionsDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    d.setText(kFirstPeriodField, "");
    d.setText(kLastPeriodField, "");
    d.setText(kPredictionNameField, "_PRED");
    d.setText(kMeanDeviationNameField, "_DTPVM");
    d.setText(kIndividualDeviationNameField, "_DTPVI");
    // Original values is the checked radio at each opening, whatever the last OK chose.
    d.checkRadio(kOriginalValuesRadio, kIncrementsRadio, kOriginalValuesRadio);
    d.setFocus(kFirstPeriodField);
  }
  bool onCommand(DialogControls& d, int id, Notification) override {
    ForecastState& s = state();
    switch (id) {
      case kIdOk: {
        const SeriesStore& store = s.work->seriesStore;
        // The estimation sample is the default period. A field whose text matches no label, an
        // empty one included, gets -1 and keeps it: with the first field empty, options.first
        // stays regressionFirst.
        s.options.first = s.regressionFirst;
        s.options.last = s.regressionLast;
        const int first = matchPeriodLabel(store, upTo(d.text(kFirstPeriodField), kPeriodFieldSize));
        const int last = matchPeriodLabel(store, upTo(d.text(kLastPeriodField), kPeriodFieldSize));
        if (first >= 0) s.options.first = first;
        if (last >= 0) s.options.last = last;
        // Names are cut to kNameLength characters here; computeForecast applies the name rule and
        // refuses a bad name with its own message.
        s.options.predictionName = upTo(d.text(kPredictionNameField), kNameLength);
        s.options.meanDeviationName = upTo(d.text(kMeanDeviationNameField), kNameLength);
        s.options.individualDeviationName =
            upTo(d.text(kIndividualDeviationNameField), kNameLength);
        // When neither of the other two radios is checked, the mode is original values.
        s.options.mode = d.isChecked(kRatesRadio)        ? EvaluationMode::kRates
                         : d.isChecked(kIncrementsRadio) ? EvaluationMode::kIncrements
                                                         : EvaluationMode::kOriginal;
        // The dialog stays open after the forecast window closes, so its entries can be changed
        // for another run.
        showForecastWindow(d.handle());
        return true;  // the dialog stays, with its entries, for another forecast
      }
      case kIdCancel:
        d.endDialog(kIdCancel);
        return true;
      case kDecimalsCommand:
        chooseDecimals(&s.work->settings.decimalsSetting, d.handle());
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

const ForecastState& forecastState() { return state(); }

int matchPeriodLabel(const SeriesStore& store, std::string_view text) {
  // Labels are fixed-size fields that need not end in a terminator, so each is read up to
  // kPeriodLabelSize characters.
  const auto label = [&store](int t) {
    const char* field = store.periodLabels[t];
    return std::string_view(field, strnlen(field, kPeriodLabelSize));
  };
  // A label typed as it stands names its own observation, even when an earlier label reads
  // as the same number (a panel's "1984-6" after "1984-1", "2-1975" after "2-1970").
  const std::string typed = trimmedText(text);
  // The exact text comes first. Only when no label matches trimmed does the numeric pass run,
  // which takes the first label that reads as the same number.
  for (int t = 0; t < kMaxObservations; ++t)
    if (trimmedText(label(t)) == typed) return t;
  const double number = readTypedNumber(text);
  for (int t = 0; t < kMaxObservations; ++t)
    if (readTypedNumber(label(t)) == number) return t;
  return -1;
}

std::string forecastNumberText(double value) { return fitReportNumber(value, 4, 10); }

AnalysisLines forecastReportLines(const ForecastState& s) {
  const SeriesStore& store = s.work->seriesStore;
  const ForecastResult& r = s.result;
  char text[200];
  AnalysisLines lines;
  // Method code 8 titles the model as ordinary least squares; any other code gives the weighted
  // title.
  lines.push_back({0, s.methodCode == 8 ? " Modelo: Minimos cuadrados"
                                        : " Modelo: Mínimos cuadrados ponderados"});
  std::snprintf(text, sizeof text, " Variable dependiente: %10s", s.dependentName.c_str());
  lines.push_back({0, text});
  std::string regressors = " Regresores:";
  for (const std::string& name : s.regressorNames) {
    // The check comes before each name is added, so the line can go past 58 characters by the
    // length of its last name.
    if (characterCount(regressors) >= 58) break;
    regressors += " " + name;
  }
  lines.push_back({0, regressors});
  // The printed period is that of the observations actually compared (result.evaluationFirst and
  // evaluationLast), which can be narrower than the period typed.
  std::snprintf(text, sizeof text, " Período inicial pred.: %8s Período final pred.: %8s",
                periodLabel(store, r.evaluationFirst).c_str(),
                periodLabel(store, r.evaluationLast).c_str());
  lines.push_back({0, text});
  lines.push_back({0, s.options.mode == EvaluationMode::kOriginal ? " Valores originales"
                      : s.options.mode == EvaluationMode::kRates  ? " Tasas de variación"
                                                                  : " Incrementos absolutos"});
  // An entry without a value is a blank separator, pushed with its format text as it stands.
  const std::pair<const char*, std::optional<double>> rows[] = {
      {"         Error absoluto medio (EAM)...: %10s", r.eam},
      {"         Error cuadrático medio (ECM).: %10s", r.ecm},
      {"         Corre. valores obs.-pre.(COP): %10s", r.cop},
      {"  ", std::nullopt},
      {"         Ind. desig. de Theil.........: %10s", r.theil},
      {"                Componente de sesgo...: %10s", r.biasShare},
      {"                Componente varianza...: %10s", r.varianceShare},
      {"                Componente aleatorio..: %10s", r.randomShare},
  };
  for (const auto& [format, value] : rows) {
    if (!value) {
      lines.push_back({1, format});
      continue;
    }
    std::snprintf(text, sizeof text, format, forecastNumberText(*value).c_str());
    lines.push_back({1, text});
  }
  return lines;
}

int printForecastReport(Canvas& page, WindowHandle owner) {
  const ForecastState& s = state();
  return printLineReportPage(page, std::string(kTitle), s.lines,
                             PrintedReportLayout{s.printColumns, false, true}, owner);
}

int openForecast(Workspace& work, WindowHandle owner, int regressionFirst, int regressionLast,
                 const std::string& dependentName, int regressorCount,
                 double residualSumOfSquares, const std::string& joinedRegressorNames,
                 int methodCode) {
  // The regression is recorded before the checks, and the names are cleared, so a refused call
  // leaves no names from an earlier command.
  ForecastState& s = state();
  s.work = &work;
  s.regressionFirst = regressionFirst;
  s.regressionLast = regressionLast;
  s.dependentName = dependentName;
  s.residualSumOfSquares = residualSumOfSquares;
  s.methodCode = methodCode;
  s.regressorNames.clear();
  if (regressorCount < 1) {
    showMessage(owner, "Realice una regresión", analysis_text::kCancelled);
    return 1;
  }
  s.regressorNames = splitRegressorNames(joinedRegressorNames, regressorCount);
  // A data type of 6 or above is refused before the dialog opens.
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, analysis_text::kNoDataTypeSingular, analysis_text::kCancelled);
    return 1;
  }
  ForecastOptionsDialog dialog;
  // Modal: returns 0 once the dialog ends, whether or not any forecast ran.
  runDialog(owner, kForecastOptionsDialog, dialog);
  return 0;
}

int onForecastCommand(Workspace& work, WindowHandle owner) {
  const double scr = scalarOrZero(work, "_SCR");
  const LastRegression& last = work.lastRegression;
  std::string joined;
  // Each name is followed by '#', and the count goes along with the joined text for
  // splitRegressorNames.
  for (int j = 0; j < last.lastRegressorCount && j < kMaxSeries; ++j)
    joined += storedName(last.lastRegressorNames[j], kNameFieldSize) + "#";
  // openForecast's refusal code is dropped here; the command always returns 0.
  openForecast(work, owner, work.settings.estimationSampleFirst,
               work.settings.estimationSampleLast,
               storedName(last.lastDependentName, sizeof last.lastDependentName),
               last.lastRegressorCount, scr, joined, last.lastMethodCode);
  return 0;
}

}  // namespace tarsil
