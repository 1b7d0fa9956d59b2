// The time and scatter graph of series: its window 1188, its two settings dialogs, the
// selection dialogs 1185 and 1186, the GRAF statement and the printout of kind 11.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"
#include "reports/graphs.h"
#include "reports/report_messages.h"
#include "reports/report_services.h"
#include "services.h"
#include "shell/name_rule.h"

namespace tarsil {

namespace {

constexpr int kSourceList = 3001;
constexpr int kChosenList = 3005;
constexpr int kAddButton = 5010;
constexpr int kRemoveButton = 5011;
constexpr int kXSeriesEdit = 179;
constexpr int kTitlesButton = 5025;
constexpr int kStyleButton = 5026;
constexpr int kDecimalsButton = 2007;
constexpr int kHelpButton = 2046;
constexpr int kListingDialogKind = 2;
constexpr int kNotAssembledBox = 1125;

constexpr std::string_view kListError = "Error al crear la lista de series";
constexpr std::string_view kNoValidSeries = "No se ha introducido ninguna serie válida";
constexpr std::string_view kTooManyObservations =
    "Excesivo número de datos para generar el gráfico";
constexpr std::string_view kUnclosedParenthesis = "No se ha cerrado el paréntesis";

void notice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, report_text::kNotice);
}

void missingSeries(WindowHandle owner, std::string_view paddedName) {
  notice(owner, "Serie no existe [" + std::string(paddedName) + "]");
}

std::string upperCased(std::string text) {
  upperCaseLetters(text);
  return text;
}

bool usable(const Workspace& work, int row, int column) {
  return work.seriesStore.presence[row][column] != 0 &&
         std::isfinite(work.seriesStore.values[row][column]);
}

}  // namespace

SeriesGraphState& seriesGraphState() {
  static SeriesGraphState state;
  return state;
}

SeriesGraph& seriesGraph() {
  static SeriesGraph graph;
  return graph;
}

int graphSeriesColumn(const Workspace& work, std::string_view name) {
  const std::string padded = padGraphName(name);
  const SeriesStore& store = work.seriesStore;
  for (int j = 0; j < std::min<int>(store.seriesCount, kMaxSeries); ++j)
    if (padded == std::string_view(store.seriesNames[j], strnlen(store.seriesNames[j], kNameLength)))
      return j;
  return -1;
}

// ------------------------------------------------------------------- period labels

namespace {

std::string storedPeriodLabel(const Workspace& work, int observation) {
  if (observation < 0 || observation >= kMaxObservations) return {};
  return trimGraphText(std::string_view(
      work.seriesStore.periodLabels[observation],
      strnlen(work.seriesStore.periodLabels[observation], kPeriodLabelSize)));
}

bool datedLabels(const Workspace& work) {
  const int type = work.seriesStore.dataType;
  return type == kAnnual || type == kQuarterly || type == kMonthly;
}

}  // namespace

std::string axisPeriodLabel(const Workspace& work, int observation, bool wholeYears) {
  std::string label = storedPeriodLabel(work, observation);
  // A dated label loses its century where the marks share one. A panel's label names the
  // individual beside the period ("1-1935", "10-1935"): it is written whole, so every
  // individual is told apart.
  if (!wholeYears && datedLabels(work) && label.size() > 2) label.erase(0, 2);
  return label;
}

bool periodLabelsCrossCentury(const Workspace& work, int firstMark, int lastMark) {
  if (!datedLabels(work)) return false;
  const std::string first = storedPeriodLabel(work, firstMark);
  const std::string last = storedPeriodLabel(work, lastMark);
  return first.substr(0, 2) != last.substr(0, 2);
}

int findPeriodLabel(const Workspace& work, int first, int last, std::string_view text) {
  const std::string wanted = trimGraphText(text);
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);
  const auto label = [&work](int t) {
    const char* raw = work.seriesStore.periodLabels[t];
    std::string_view text(raw, strnlen(raw, kPeriodLabelSize));
    const auto from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return std::string_view();
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
  };
  // A label typed as it stands names its own observation, even when an earlier label reads
  // as the same number (a panel's "1984-6" after "1984-1", "2-1975" after "2-1970").
  for (int t = first; t <= last; ++t)
    if (label(t) == wanted) return t;
  const double number = readLeadingNumber(wanted);
  for (int t = first; t <= last; ++t)
    if (readLeadingNumber(label(t)) == number) return t;
  return -1;
}

// ----------------------------------------------------------------------- settings

void resetSeriesGraphSettings(int first, int last) {
  SeriesGraphState& state = seriesGraphState();
  GraphSettings& s = seriesGraph().settings;
  const int n = last - first + 1;
  s.legendVisible = true;
  s.legendFramed = true;
  s.xIntervals = n < 10 ? n : 10;
  s.yIntervals = 10;
  s.yMinimumIsDefault = s.yMaximumIsDefault = true;
  s.xMinimumIsDefault = s.xMaximumIsDefault = true;
  s.yMinimumValue = s.yMaximumValue = 0.0;
  s.xMinimumText = s.xMaximumText = "0";
  s.mainTitle.clear();
  s.yAxisTitle.clear();
  s.xAxisTitle.clear();
  // The eight colours in turn: white (the ninth) would not show on the white background.
  for (int i = 0; i < kMaxSeries; ++i)
    state.styles[static_cast<std::size_t>(i)] = SeriesStyle{i % kOfferedGraphColours, 0, 0};
}

// ---------------------------------------------------------------------- the window

GraphLayoutRequest SeriesGraph::layoutRequest() const {
  const std::vector<std::string>& names = seriesGraphState().plottedSeries;
  int longest = 0;
  for (const std::string& name : names)
    longest = std::max(longest, graphTextLength(trimGraphText(name)));
  return {static_cast<int>(names.size()), graphTextLength(settings.mainTitle),
          graphTextLength(settings.xAxisTitle), graphTextLength(settings.yAxisTitle), longest};
}

bool SeriesGraph::open(WindowHandle owner) {
  SeriesGraphState& state = seriesGraphState();
  Workspace& work = *state.work;
  // No finite value lies outside these: a value beyond any finite bound still sets the range.
  constexpr double kBeyond = std::numeric_limits<double>::infinity();
  yAxisMaximum = -kBeyond;
  yAxisMinimum = kBeyond;
  xAxisMaximum = -kBeyond;
  xAxisMinimum = kBeyond;
  const int first = std::clamp(state.first, 0, kMaxObservations - 1);
  const int last = std::clamp(state.last, first, kMaxObservations - 1);
  graphFirst = first;
  graphLast = last;
  if (state.graphKind == 1) {
    const int x = graphSeriesColumn(work, state.xSeriesName);
    if (x < 0) {
      missingSeries(owner, state.xSeriesName);
      return false;
    }
    for (int t = graphFirst; t <= graphLast; ++t) {
      if (!usable(work, t, x)) continue;
      xAxisMinimum = std::min(xAxisMinimum, work.seriesStore.values[t][x]);
      xAxisMaximum = std::max(xAxisMaximum, work.seriesStore.values[t][x]);
    }
    if (!settings.xMinimumIsDefault) xAxisMinimum = readLeadingNumber(settings.xMinimumText);
    if (!settings.xMaximumIsDefault) xAxisMaximum = readLeadingNumber(settings.xMaximumText);
    if (xAxisMinimum > xAxisMaximum) xAxisMinimum = xAxisMaximum = 0.0;  // no value at all
    widenFlatRange(xAxisMinimum, xAxisMaximum);
  } else {
    if (!settings.xMinimumIsDefault) {
      const int t = findPeriodLabel(work, first, last, settings.xMinimumText);
      if (t >= 0) graphFirst = t;
    }
    if (!settings.xMaximumIsDefault) {
      const int t = findPeriodLabel(work, first, last, settings.xMaximumText);
      if (t >= 0) graphLast = t;
    }
    // Never past the store's last row.
    if (graphLast < graphFirst) graphLast = std::min(graphFirst + 1, kMaxObservations - 1);
  }
  for (const std::string& name : state.plottedSeries) {
    const int column = graphSeriesColumn(work, name);
    if (column < 0) {
      missingSeries(owner, name);
      return false;
    }
    for (int t = first; t <= last; ++t) {
      if (!usable(work, t, column)) continue;
      yAxisMinimum = std::min(yAxisMinimum, work.seriesStore.values[t][column]);
      yAxisMaximum = std::max(yAxisMaximum, work.seriesStore.values[t][column]);
    }
  }
  readRowIndividuals(work, graphFirst, graphLast);
  if (yAxisMinimum > yAxisMaximum) yAxisMinimum = yAxisMaximum = 0.0;  // no value at all
  if (!settings.yMinimumIsDefault) yAxisMinimum = settings.yMinimumValue;
  if (!settings.yMaximumIsDefault) yAxisMaximum = settings.yMaximumValue;
  widenFlatRange(yAxisMinimum, yAxisMaximum);
  return true;
}

bool SeriesGraph::paintPlot(Canvas& canvas, const GraphLayout& l, bool printing,
                            WindowHandle owner) {
  const SeriesGraphState& state = seriesGraphState();
  const Workspace& work = *state.work;
  const int cw = l.charWidth;
  canvas.line(l.plotLeft, l.plotBottom, l.plotRight, l.plotBottom);
  canvas.line(l.plotLeft, l.plotTop, l.plotLeft, l.plotBottom);

  const bool scatter = state.graphKind == 1;
  const int xColumn = scatter ? graphSeriesColumn(work, state.xSeriesName) : -1;
  if (scatter && xColumn < 0) {
    missingSeries(owner, state.xSeriesName);
    return false;
  }
  const int n = graphLast - graphFirst + 1;
  const int width = l.client.right - l.client.left;
  // The first observation stands a character right of the axis, so a character comes off
  // the width on paper as on the screen: the last stays inside the plot however many there are.
  double step = static_cast<double>(l.plotRight - l.plotLeft - cw) / n;
  step = std::fabs(std::min(step, static_cast<double>(width)));
  const auto timeX = [&](int t) { return l.plotLeft + cw + (t - graphFirst) * step; };
  const auto scatterX = [&](double v) {
    return l.plotLeft + scaledSpan(l.plotRight - l.plotLeft - cw, v, xAxisMinimum, xAxisMaximum);
  };

  SeriesClipping clipping;
  clipping.barsTestY = clipping.barsTestX = printing;
  clipping.barBase = l.plotBottom;
  clipping.barWidth = static_cast<int>(std::min(step, static_cast<double>(cw)));
  std::vector<PlotPoint> points(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < state.plottedSeries.size(); ++i) {
    const int column = graphSeriesColumn(work, state.plottedSeries[i]);
    if (column < 0) {
      missingSeries(owner, state.plottedSeries[i]);
      return false;
    }
    for (int t = graphFirst; t <= graphLast; ++t) {
      PlotPoint& p = points[static_cast<std::size_t>(t - graphFirst)];
      p.present = usable(work, t, column) && (!scatter || usable(work, t, xColumn));
      if (!p.present) continue;
      p.x = scatter ? scatterX(work.seriesStore.values[t][xColumn]) : timeX(t);
      p.y = valueToY(l, work.seriesStore.values[t][column], yAxisMinimum, yAxisMaximum);
    }
    drawSeriesByIndividual(canvas, l,
                           pens.pen(state.styles[std::min<std::size_t>(i, kMaxSeries - 1)]),
                           settings.style, points, graphFirst, clipping);
  }

  canvas.setPen(pens.framePen());
  GraphSettings& s = settings;
  if (n < s.xIntervals) s.xIntervals = n;
  if (s.xIntervals == 1) s.xIntervals = 2;
  const int labelTop = l.plotBottom + l.lineHeight / 2;
  if (s.xIntervals > 0 && !scatter) {
    const int markStep = std::max(1, n / s.xIntervals);
    const bool wholeYears =
        periodLabelsCrossCentury(work, graphFirst, lastMarkOf(graphFirst, graphLast, markStep));
    XLabelSpacing spacing(canvas, l.charWidth);
    for (int t = graphFirst; t <= graphLast; t += markStep) {
      const int x = toDevice(timeX(t));
      if (!printing && (x <= l.plotLeft || x >= l.plotRight)) continue;
      const std::string label = axisPeriodLabel(work, t, wholeYears);
      drawXMark(canvas, l, x, l.plotBottom, labelTop,
                spacing.take(x, label) ? std::string_view(label) : std::string_view());
    }
  } else if (s.xIntervals > 0) {
    // The same marks on paper as on the screen: a step grown by a whole unit would leave a
    // narrow range (a constant's, or values within a unit) one mark.
    double valueStep = (xAxisMaximum - xAxisMinimum) / s.xIntervals;
    if (!(valueStep > 0)) valueStep = 0.000001;
    // Counted marks: the loop ends however large the values are against their spread. A
    // spread past the largest double is stepped as the Y scale steps it.
    std::vector<double> marks;
    const bool overflowing = !std::isfinite(valueStep);
    if (overflowing) marks = yAxisMarks(xAxisMinimum, xAxisMaximum, s.xIntervals);
    for (int j = 0; j <= s.xIntervals && !overflowing; ++j) {
      const double v = xAxisMinimum + j * valueStep;
      if (v > xAxisMaximum) break;
      marks.push_back(v);
    }
    // The labels take the form a Y label would; one that would run into the label before it
    // is left out, its mark still drawn.
    const std::vector<std::string> labels = graphAxisLabels(decimalsSetting(), marks);
    XLabelSpacing spacing(canvas, l.charWidth);
    for (std::size_t j = 0; j < marks.size(); ++j) {
      const int x = toDevice(scatterX(marks[j]));
      const std::string text = trimGraphText(labels[j]);
      drawXMark(canvas, l, x, l.plotBottom, labelTop,
                spacing.take(x, text) ? std::string_view(text) : std::string_view());
    }
  }
  if (s.yIntervals == 1) s.yIntervals = 2;
  drawYAxisScale(canvas, l, yAxisMinimum, yAxisMaximum, s.yIntervals, decimalsSetting(),
                 YLabelPlacement{printing ? kPrintedYLabelLeftChars : 1},
                 pictureYLabels);
  return true;
}

std::vector<std::string> SeriesGraph::yScaleLabels() const {
  const int intervals = settings.yIntervals == 1 ? 2 : settings.yIntervals;
  return graphAxisLabels(decimalsSetting(), yAxisMarks(yAxisMinimum, yAxisMaximum, intervals));
}

std::vector<LegendEntry> SeriesGraph::legendEntries() const {
  const SeriesGraphState& state = seriesGraphState();
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < state.plottedSeries.size(); ++i)
    entries.push_back({padGraphName(state.plottedSeries[i]),
                       pens.pen(state.styles[std::min<std::size_t>(i, kMaxSeries - 1)])});
  return entries;
}

int openSeriesGraphWindow(WindowHandle owner) {
  SeriesGraph& graph = seriesGraph();
  graph.decimals = &seriesGraphState().work->settings.decimalsSetting;
  graph.layout.legendState = LegendState::kNormal;
  graph.layout.titleDrag = TitleDrag::kNone;
  return runGraphWindow(*seriesGraphState().work, owner, graph,
                        {"Grafico", kSeriesGraphTemplate, "MENU8"});
}

int printSeriesGraph(Canvas& page, WindowHandle owner) {
  SeriesGraphState& state = seriesGraphState();
  if (state.work == nullptr) return 1;
  if (state.graphKind == 1 && graphSeriesColumn(*state.work, state.xSeriesName) < 0) {
    missingSeries(owner, state.xSeriesName);
    return 1;
  }
  return printGraphPicture(page, seriesGraph(), owner);
}

// ---------------------------------------------------------- the selection dialogs

namespace {

std::string kindCaption(int kind, std::string_view what) {
  std::string caption = kind == 1 ? "Gráficos de dispersión" : "Gráficos temporales";
  if (!what.empty()) caption += std::string(": ") + std::string(what);
  return caption;
}

void openSeriesTitlesDialog(WindowHandle owner) {
  GraphTitlesDialog dialog(seriesGraph().settings,
                           {kindCaption(seriesGraphState().graphKind, "Intervalos y títulos"),
                            true, true});
  runDialog(owner, kSeriesGraphTitlesDialog, dialog);
}

void openSeriesStyleDialog(WindowHandle owner) {
  SeriesGraphState& state = seriesGraphState();
  StyleDialogSpec spec;
  spec.caption = kindCaption(state.graphKind, "Formas y colores");
  spec.names = state.plottedSeries;
  spec.defaultColour = -1;
  spec.noSelectionText = "Error al Crear La Lista de Series";
  GraphStyleDialog dialog(std::span<SeriesStyle>(state.styles.data(),
                                                 std::min<std::size_t>(state.plottedSeries.size(),
                                                                       kMaxSeries)),
                          seriesGraph().settings.style, spec);
  runDialog(owner, kGraphStyleDialog, dialog);
}

// Moves the selected entry of one list to the end of the other.
void moveEntry(DialogControls& dialog, int from, int to) {
  const int index = dialog.selectedIndex(from);
  if (index < 0) {
    notice(dialog.handle(), kListError);
    return;
  }
  const std::string text = dialog.itemText(from, index);
  if (dialog.addItem(to, text) < 0) {
    notice(dialog.handle(), kListError);
    return;
  }
  dialog.removeItem(from, index);
}

void copyChoice(DialogControls& dialog) {
  SeriesGraphState& state = seriesGraphState();
  state.plottedSeries.clear();
  const int count = std::min(dialog.itemCount(kChosenList), kMaxSeries);
  for (int i = 0; i < count; ++i)
    state.plottedSeries.push_back(padGraphName(trimGraphText(dialog.itemText(kChosenList, i))));
}

class SeriesSelectionDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& dialog) override {
    SeriesGraphState& state = seriesGraphState();
    dialog.setCaption(kindCaption(state.graphKind, ""));
    state.plottedSeries.clear();
    resetSeriesGraphSettings(state.first, state.last);
    seriesGraph().settings.style = state.graphKind == 1 ? kGraphSymbols : kGraphLines;
    dialog.clearItems(kSourceList);
    dialog.clearItems(kChosenList);
    const SeriesStore& store = state.work->seriesStore;
    for (int i = 0; i < std::min<int>(store.seriesCount, kMaxSeries); ++i) {
      const std::string name = trimGraphText(store.seriesNames[i]);
      if (dialog.addItem(kSourceList, name) < 0) notice(dialog.handle(), kListError);
    }
    state.xSeriesName.clear();
    dialog.setText(kXSeriesEdit, "");
  }

  bool onCommand(DialogControls& dialog, int id, Notification) override {
    SeriesGraphState& state = seriesGraphState();
    switch (id) {
      case kAddButton: moveEntry(dialog, kSourceList, kChosenList); return true;
      case kRemoveButton: moveEntry(dialog, kChosenList, kSourceList); return true;
      case kTitlesButton: openSeriesTitlesDialog(dialog.handle()); return true;
      case kStyleButton:
        copyChoice(dialog);
        openSeriesStyleDialog(dialog.handle());
        return true;
      case kDecimalsButton:
        chooseDecimals(&state.work->settings.decimalsSetting, dialog.handle());
        return true;
      case kHelpButton: showGraphHelp(dialog.handle()); return true;
      case kIdCancel: dialog.endDialog(kIdCancel); return true;
      case kIdOk: break;
      default: return false;
    }
    copyChoice(dialog);
    if (state.plottedSeries.empty()) {
      notice(dialog.handle(), kNoValidSeries);
      return true;
    }
    if (state.graphKind == 1) {
      state.xSeriesName = padGraphName(upperCased(trimGraphText(dialog.text(kXSeriesEdit))));
      if (graphSeriesColumn(*state.work, state.xSeriesName) < 0) {
        missingSeries(dialog.handle(), state.xSeriesName);
        return true;
      }
    }
    openSeriesGraphWindow(dialog.handle());  // the dialog stays for another try
    return true;
  }
};

}  // namespace

int showSeriesDialog(Workspace& work, WindowHandle owner, int first, int last, int kind) {
  SeriesGraphState& state = seriesGraphState();
  state.work = &work;
  state.first = first;
  state.last = last;
  if (kind == 0 || kind == 1) {
    if (last - first + 1 > kMaxObservations) {
      notice(owner, kTooManyObservations);
      return 1;
    }
    state.graphKind = kind;
    SeriesSelectionDialog dialog;
    runDialog(owner, kind == 0 ? kTimeSelectionDialog : kScatterSelectionDialog, dialog);
    return 0;
  }
  // The listing selection and the transformation lie in the libraries above.
  const ReportServices::SeriesDialog open = kind == kListingDialogKind
                                                ? reportServices().openListingSelection
                                                : reportServices().openSeriesTransformation;
  if (open != nullptr) return open(work, owner, first, last);
  // The box "Opción del menú": "No ensamblada".
  LambdaDialogProcedure notAssembled([](DialogControls&) {},
                                     [](DialogControls& dialog, int id, Notification) {
                                       if (id != kIdOk && id != kIdCancel) return false;
                                       dialog.endDialog(id);
                                       return true;
                                     });
  runDialog(owner, kNotAssembledBox, notAssembled);
  return 0;
}

// ------------------------------------------------------------------- GRAF statement

namespace {

// Words and keyword values are read into bounded texts: a longer one is cut.
constexpr std::size_t kWordLimit = 99;
constexpr std::size_t kValueLimit = 49;

enum class Keyword { kNone, kInterX, kInterY, kMinY, kMaxY, kMinX, kMaxX };

Keyword keywordOf(std::string_view word) {
  if (word == "INTERX") return Keyword::kInterX;
  if (word == "INTERY") return Keyword::kInterY;
  if (word == "MINY") return Keyword::kMinY;
  if (word == "MAXY") return Keyword::kMaxY;
  if (word == "MINX") return Keyword::kMinX;
  if (word == "MAXX") return Keyword::kMaxX;
  return Keyword::kNone;
}

}  // namespace

void runGraphStatement(Workspace& work, WindowHandle owner, std::string_view line, int first,
                       int last) {
  SeriesGraphState& state = seriesGraphState();
  state.work = &work;
  state.first = first;
  state.last = last;
  resetSeriesGraphSettings(first, last);
  state.plottedSeries.clear();
  state.xSeriesName.clear();
  state.graphKind = 0;
  GraphSettings& s = seriesGraph().settings;
  s.style = kGraphLines;

  const auto matchSeries = [&](const std::string& word, bool inside) {
    const std::string name = padGraphName(word);
    if (graphSeriesColumn(work, name) < 0) return;  // GRAF itself and unknown words
    if (inside) {
      state.xSeriesName = name;
      state.graphKind = 1;
    } else if (state.plottedSeries.size() < static_cast<std::size_t>(kMaxSeries)) {
      state.plottedSeries.push_back(name);
    }
  };

  const std::size_t length = line.size();
  std::size_t p = 0;
  bool inside = false;
  std::string word;
  const auto skipBlanks = [&] {
    while (p < length && line[p] == ' ') ++p;
  };
  while (p < length) {
    skipBlanks();
    if (p < length && line[p] == '(') {
      inside = true;
      ++p;
    }
    skipBlanks();
    if (p < length && line[p] == ')') {
      inside = false;
      ++p;
    }
    if (p < length && line[p] != ' ' && line[p] != '(' && line[p] != ')') {
      if (word.size() < kWordLimit) word += line[p];
      ++p;
    }
    if (p < length && (line[p] == ' ' || line[p] == ')') && !word.empty()) {
      const Keyword keyword = keywordOf(word);
      if (keyword != Keyword::kNone) {
        skipBlanks();
        std::string value;
        while (p < length && line[p] != ' ') {
          if (value.size() < kValueLimit) value += line[p];
          ++p;
        }
        switch (keyword) {
          case Keyword::kInterX: s.xIntervals = clampIntervals(readLeadingInteger(value)); break;
          case Keyword::kInterY: s.yIntervals = clampIntervals(readLeadingInteger(value)); break;
          case Keyword::kMinY:
            s.yMinimumValue = readLeadingNumber(value);
            s.yMinimumIsDefault = false;
            break;
          case Keyword::kMaxY:
            s.yMaximumValue = readLeadingNumber(value);
            s.yMaximumIsDefault = false;
            break;
          case Keyword::kMinX:
            s.xMinimumText = padGraphName(value, kXLimitTextSize);
            s.xMinimumIsDefault = false;
            break;
          case Keyword::kMaxX:
            s.xMaximumText = padGraphName(value, kXLimitTextSize);
            s.xMaximumIsDefault = false;
            break;
          case Keyword::kNone: break;
        }
      } else {
        matchSeries(word, inside);
      }
      word.clear();
    }
  }
  if (!word.empty()) matchSeries(word, inside);
  if (inside) {
    notice(owner, kUnclosedParenthesis);
    return;
  }
  if (state.plottedSeries.empty()) {
    notice(owner, kNoValidSeries);
    return;
  }
  if (last - first + 1 > kMaxObservations || first < 0 || last < first) return;
  if (state.graphKind == 1) s.style = kGraphSymbols;
  openSeriesGraphWindow(owner);
}

}  // namespace tarsil
