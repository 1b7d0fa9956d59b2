/*
 * Draws and prints graphs and runs the modal graph window, plus the titles and series-style
 * dialogs that edit a graph's settings. GraphInstance carries the shared state: layout, pens,
 * settings, the Y labels of the last picture and the print offsets. The window procedure creates
 * the pens after a successful open and releases them on close, and runGraphWindow releases them
 * again once the window ends. The window procedure sends mouse events to the layout's drag
 * handling. Menu commands open the dialogs, which write into the settings, and the window then
 * repaints. Printing builds its own layout from the page size and the offsets captured from the
 * window's layout.
 */
#include "reports/graph_window.h"

#include <charconv>
#include <cmath>

#include "panel_rows.h"
#include "platform/platform.h"
#include "reports/report_messages.h"
#include "services.h"

namespace tarsil {

// Lengths come in main, Y, X order, and the window's mouse handling uses them to size the title
// boxes it hit-tests.
TitleLengths GraphInstance::titleLengths() const {
  return {graphTextLength(settings.mainTitle), graphTextLength(settings.yAxisTitle),
          graphTextLength(settings.xAxisTitle)};
}

// Built from freshly computed scale labels, not from the pictureYLabels cached by the last paint.
int GraphInstance::longestYLabel() const { return longestLabel(yScaleLabels()); }

// Splits the points wherever a row starts a new individual, so no line joins two individuals.
// Example: five points, firstRow 10, and only row 13 starts an individual: spans [0,3) and [3,5)
// are drawn. The loop runs to i == size so the last span is always flushed. Point 0 is never
// tested, and an empty span draws nothing.
void GraphInstance::drawSeriesByIndividual(Canvas& canvas, const GraphLayout& layout,
                                           const Pen& pen, int style,
                                           std::span<const PlotPoint> points, int firstRow,
                                           const SeriesClipping& clipping) const {
  if (rowIndividuals.empty()) {
    drawSeries(canvas, layout, pen, style, points, clipping);
    return;
  }
  std::size_t from = 0;
  for (std::size_t i = 1; i <= points.size(); ++i) {
    if (i < points.size() && !startsIndividual(firstRow + static_cast<int>(i))) continue;
    drawSeries(canvas, layout, pen, style, points.subspan(from, i - from), clipping);
    from = i;
  }
}

// Labels are kept from row individualsFrom (first clamped at 0) up to last, capped at
// kMaxObservations - 1. Non-panel work, or work without period labels, leaves the list empty, so
// series are drawn unsplit.
void GraphInstance::readRowIndividuals(const Workspace& work, int first, int last) {
  rowIndividuals.clear();
  individualsFrom = std::max(first, 0);
  if (!isPanelWork(work) || work.seriesStore.periodLabels == nullptr) return;
  const bool periodFirst = PanelRows::periodComesFirst(work.panelStructure);
  std::string_view period;
  for (int t = individualsFrom; t <= std::min(last, kMaxObservations - 1); ++t)
    rowIndividuals.push_back(
        PanelRows::readLabel(work.seriesStore.periodLabels[t], periodFirst, period));
}

// The order matters: the scale is updated before its labels are read. The labels are kept in the
// instance so the reference stays valid. Fitting changes instance.layout, which l refers to, so
// every later step sees the fitted plot. If nothing is plotted, titles and legend are skipped, but
// the frame pen is still selected.
void paintGraphPicture(Canvas& canvas, GraphInstance& instance, WindowHandle owner) {
  const GraphLayout& l = instance.layout;
  const GraphPenCache& pens = instance.pens;
  beginGraphPicture(canvas, l, pens, false);
  // The labels' widths are the canvas's, at the font the picture writes them in.
  instance.updateScale();
  instance.pictureYLabels = instance.yScaleLabels();
  const std::vector<std::string>& yLabels = instance.pictureYLabels;
  fitPlotToYLabels(instance.layout, canvas, yLabels, 1);
  const bool drawn = instance.paintPlot(canvas, l, false, owner);
  canvas.setPen(pens.framePen());
  if (!drawn) return;
  const GraphSettings& s = instance.settings;
  GraphLayout titled = l;
  // The Y title box is moved clear of the widest label, with a one-character gap.
  titled.yTitleBox = yTitleClearOfLabels(l, longestLabel(yLabels), 1);
  drawGraphTitles(canvas, titled, {s.mainTitle, s.yAxisTitle, s.xAxisTitle});
  instance.paintUnderLegend(canvas, l, false);
  if (s.legendVisible) {
    if (l.legendState == LegendState::kMoving) {
      drawDragOutline(canvas, l, pens);  // the entries follow when the button is released
    } else {
      const std::vector<LegendEntry> entries = instance.legendEntries();
      drawLegend(canvas, l, pens, entries, l.legendState != LegendState::kNormal, s.legendFramed);
    }
  }
  // Drawn last so the outline of a dragged title sits over the titles and the legend.
  if (l.titleDrag != TitleDrag::kNone) drawDragOutline(canvas, l, pens);
}

GraphLayout printedGraphLayout(Size page, const TextMetrics& metrics,
                               const GraphInstance& instance) {
  // The Y labels stand left of the axis, a character before their marks and at least the
  // page's four characters from its edge: the margin widens for the longest.
  const int labelRoom = instance.longestYLabel() + 1 + kPrintedYLabelLeftChars;
  return layoutPrintedGraph(page, metrics, instance.printOffsets, instance.raisePrintedSpare(),
                            std::max(kPrintedGraphSideChars, labelRoom));
}

// Returns 0 when the plot was painted, otherwise 1. Pens are created only if the window has none,
// and only those are released, so printing from an open window leaves its pens in place. The
// legend is never highlighted and no drag outline is drawn on paper.
int printGraphPicture(Canvas& page, GraphInstance& instance, WindowHandle owner) {
  const bool ownPens = !instance.pens.created();
  if (ownPens) instance.pens.create();
  instance.pictureYLabels = instance.yScaleLabels();
  const GraphLayout l = printedGraphLayout(page.size(), page.textMetrics(), instance);
  beginGraphPicture(page, l, instance.pens, true);
  int result = 1;
  if (instance.paintPlot(page, l, true, owner)) {
    page.setPen(instance.pens.framePen());
    const GraphSettings& s = instance.settings;
    GraphLayout titled = l;
    titled.yTitleBox =
        yTitleClearOfLabels(l, longestLabel(instance.pictureYLabels), kPrintedYLabelLeftChars);
    drawGraphTitles(page, titled, {s.mainTitle, s.yAxisTitle, s.xAxisTitle});
    instance.paintUnderLegend(page, l, true);
    if (s.legendVisible) {
      const std::vector<LegendEntry> entries = instance.legendEntries();
      drawLegend(page, l, instance.pens, entries, false, s.legendFramed);
    }
    result = 0;
  }
  if (ownPens) instance.pens.release();
  return result;
}

namespace {

// Sends window events to the GraphInstance. Once opening fails, opened_ stays false and size,
// paint and mouse events are ignored.
class GraphWindowProcedure final : public WindowProcedure {
 public:
  GraphWindowProcedure(Workspace& work, GraphInstance& instance)
      : work_(work), instance_(instance) {}

  // On a failed open the modal loop ends with 0 before any layout or pens exist. Otherwise the
  // first layout is taken as computed, with no moved boxes carried over.
  void onCreate(Window& window) override {
    if (!instance_.open(window.handle())) {
      opened_ = false;
      window.endModal(0);
      return;
    }
    layoutFor(window, window.clientSize(), true);
    instance_.pens.create();
  }

  void onSize(Window& window, Size client) override {
    if (opened_) layoutFor(window, client, false);
  }

  void onPaint(Window& window, Canvas& canvas) override {
    if (opened_) paintGraphPicture(canvas, instance_, window.handle());
  }

  void onMouseDown(Window& window, MouseButton button, Point at) override {
    if (button == MouseButton::kLeft) mouse(window, GraphMouseEvent::kPress, at);
  }
  void onMouseMove(Window& window, Point at) override {
    mouse(window, GraphMouseEvent::kMove, at);
  }
  void onMouseUp(Window& window, MouseButton button, Point at) override {
    if (button == MouseButton::kLeft) mouse(window, GraphMouseEvent::kRelease, at);
  }
  void onDoubleClick(Window& window, MouseButton button, Point at) override {
    if (button == MouseButton::kLeft) mouse(window, GraphMouseEvent::kDoubleClick, at);
  }

  // Only Escape is consumed; other keys return false for default handling.
  bool onKeyDown(Window& window, Key key, KeyModifiers) override {
    if (key != Key::kEscape) return false;
    close(window);
    return true;
  }

  // Releases the pens and lets the window close.
  bool onClose(Window&) override {
    instance_.pens.release();
    return true;
  }

  // Only the dialog commands fall through to the repaint below. Print, help, cancel and unknown
  // ids return without one.
  void onCommand(Window& window, int id) override {
    const WindowHandle handle = window.handle();
    switch (id) {
      case kGraphTitlesCommand: instance_.openTitlesDialog(handle); break;
      case kGraphStyleCommand: instance_.openStyleDialog(handle); break;
      case kGraphOptionsCommand: instance_.openOptionsDialog(handle); break;
      case kGraphDecimalsCommand: chooseDecimals(instance_.decimals, handle); break;
      case kGraphPrintCommand:
        // The current box positions are captured first, so the printed layout keeps whatever the
        // user moved on screen.
        instance_.printOffsets = captureGraphPrintOffsets(instance_.layout);
        printByKind(work_, handle, instance_.printTitle(), instance_.printKind());
        return;
      case kGraphHelpCommand: showGraphHelp(handle); return;
      case kIdCancel: close(window); return;
      default: return;
    }
    window.invalidate();
  }

 private:
  void close(Window& window) {
    instance_.pens.release();
    window.endModal(0);
  }

  // defaults_ holds the previous unmoved layout. Comparing it with the current one lets
  // carryMovedBoxes move the user's box offsets into the new layout. Legend state, title drag and
  // cursor are copied too, so a drag in progress survives a resize. defaults_ is always replaced
  // by the new unmoved layout.
  void layoutFor(Window& window, Size client, bool first) {
    const GraphLayout fresh =
        layoutGraphWindow(client, window.textMetrics(), instance_.layoutRequest());
    GraphLayout next = fresh;
    if (!first) {
      carryMovedBoxes(defaults_, instance_.layout, next);
      next.legendState = instance_.layout.legendState;
      next.titleDrag = instance_.layout.titleDrag;
      next.cursor = instance_.layout.cursor;
    }
    defaults_ = fresh;
    instance_.layout = next;
  }

  void mouse(Window& window, GraphMouseEvent event, Point at) {
    if (!opened_) return;
    const GraphMouseOutcome outcome = handleGraphMouse(
        instance_.layout, instance_.settings.legendVisible, instance_.titleLengths(), event, at);
    // The cursor changes only when the handler supplies one. A repaint is requested for a state
    // change or a moved drag outline.
    if (outcome.cursor) window.setCursor(*outcome.cursor);
    if (outcome.repaint || outcome.outlineChanged) window.invalidate();
  }

  Workspace& work_;
  GraphInstance& instance_;
  GraphLayout defaults_;
  bool opened_ = true;
};

}  // namespace

// Without the dialog template the window uses 400 by 250 units. Example: 400 × 2 = 800 by 250 × 2
// = 500 pixels. Pens are released after the modal loop whichever way it ended.
int runGraphWindow(Workspace& work, WindowHandle owner, GraphInstance& instance,
                   const GraphWindowSpec& spec) {
  WindowSpec window;
  window.className = spec.className;
  window.menuName = spec.menuName;
  int width = 400;
  int height = 250;
  if (const DialogTemplate* layout = platform().resources().findDialog(spec.templateId)) {
    window.caption = layout->caption;
    width = layout->width;
    height = layout->height;
  }
  // Two pixels a dialog unit, as the result window.
  window.place = Rect{0, 0, width * 2, height * 2};
  window.minimumClient = graphMinimumClient(window.place);
  GraphWindowProcedure procedure(work, instance);
  const int result = runModalWindow(owner, window, procedure);
  instance.pens.release();
  return result;
}

// ------------------------------------------------------------------- shared dialogs

namespace {

// Control identifiers in the titles dialog's template. Each Y and X limit has a default radio, an
// other radio and an edit.
constexpr int kMainTitleEdit = 130;
constexpr int kYTitleEdit = 244;
constexpr int kXTitleEdit = 245;
constexpr int kYIntervalsEdit = 213;
constexpr int kXIntervalsEdit = 214;
constexpr int kYMinimumDefault = 4101, kYMinimumOther = 4105, kYMinimumEdit = 215;
constexpr int kYMaximumDefault = 4103, kYMaximumOther = 4107, kYMaximumEdit = 216;
constexpr int kXMinimumDefault = 4102, kXMinimumOther = 4106, kXMinimumEdit = 217;
constexpr int kXMaximumDefault = 4104, kXMaximumOther = 4108, kXMaximumEdit = 218;
constexpr int kLegendVisibleCheck = 1016;
constexpr int kLegendFramedCheck = 1019;

// The first `count` characters of an edit's text, without surrounding blanks.
std::string readField(const DialogControls& dialog, int id, int count) {
  return trimGraphText(padGraphName(dialog.text(id), count));
}

// The two radios are set opposite each other. The edit is left blank while the default is chosen.
void showPair(DialogControls& dialog, bool isDefault, int defaultRadio, int otherRadio, int edit,
              const std::string& value) {
  dialog.setChecked(defaultRadio, isDefault);
  dialog.setChecked(otherRadio, !isDefault);
  dialog.setText(edit, isDefault ? std::string() : value);
}

}  // namespace

// Non-finite values and formatting failures both give "0". Fixed notation never uses an exponent,
// so 1e20 becomes "100000000000000000000". The 400-character buffer holds the longest finite
// double in this form.
std::string editableNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// X intervals and X limits are filled only when the spec offers them. Y limits are shown as
// numbers and X limits as trimmed text.
void GraphTitlesDialog::onInit(DialogControls& dialog) {
  const GraphSettings& s = settings_;
  if (!spec_.caption.empty()) dialog.setCaption(spec_.caption);
  dialog.setText(kMainTitleEdit, s.mainTitle);
  dialog.setText(kYTitleEdit, s.yAxisTitle);
  dialog.setText(kXTitleEdit, s.xAxisTitle);
  dialog.setText(kYIntervalsEdit, std::to_string(s.yIntervals));
  if (spec_.xIntervals) dialog.setText(kXIntervalsEdit, std::to_string(s.xIntervals));
  showPair(dialog, s.yMinimumIsDefault, kYMinimumDefault, kYMinimumOther, kYMinimumEdit,
           editableNumber(s.yMinimumValue));
  showPair(dialog, s.yMaximumIsDefault, kYMaximumDefault, kYMaximumOther, kYMaximumEdit,
           editableNumber(s.yMaximumValue));
  if (spec_.xLimits) {
    showPair(dialog, s.xMinimumIsDefault, kXMinimumDefault, kXMinimumOther, kXMinimumEdit,
             trimGraphText(s.xMinimumText));
    showPair(dialog, s.xMaximumIsDefault, kXMaximumDefault, kXMaximumOther, kXMaximumEdit,
             trimGraphText(s.xMaximumText));
  }
  dialog.setChecked(kLegendVisibleCheck, s.legendVisible);
  dialog.setChecked(kLegendFramedCheck, s.legendFramed);
  dialog.setFocus(kMainTitleEdit);
}

// Only Ok and Cancel are handled; other ids return false. Intervals are read from the first 10
// characters and clamped. Limit values are read from the first 14. A limit left on its default
// radio keeps its stored value.
bool GraphTitlesDialog::onCommand(DialogControls& dialog, int id, Notification) {
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  if (id != kIdOk) return false;
  GraphSettings& s = settings_;
  s.mainTitle = readField(dialog, kMainTitleEdit, kMainTitleLength);
  s.yAxisTitle = readField(dialog, kYTitleEdit, kYTitleLength);
  s.xAxisTitle = readField(dialog, kXTitleEdit, kXTitleLength);
  s.yIntervals = clampIntervals(readLeadingInteger(padGraphName(dialog.text(kYIntervalsEdit), 10)));
  if (spec_.xIntervals)
    s.xIntervals = clampIntervals(readLeadingInteger(padGraphName(dialog.text(kXIntervalsEdit), 10)));
  const auto readValue = [&](int other, int edit, bool& isDefault, double& value) {
    isDefault = !dialog.isChecked(other);
    if (!isDefault) value = readLeadingNumber(padGraphName(dialog.text(edit), 14));
  };
  readValue(kYMinimumOther, kYMinimumEdit, s.yMinimumIsDefault, s.yMinimumValue);
  readValue(kYMaximumOther, kYMaximumEdit, s.yMaximumIsDefault, s.yMaximumValue);
  if (spec_.xLimits) {
    const auto readText = [&](int other, int edit, bool& isDefault, std::string& text) {
      isDefault = !dialog.isChecked(other);
      // The X limit text is trimmed from its first 14 characters, then padded back to the stored
      // width kXLimitTextSize.
      if (!isDefault) text = padGraphName(readField(dialog, edit, 14), kXLimitTextSize);
    };
    readText(kXMinimumOther, kXMinimumEdit, s.xMinimumIsDefault, s.xMinimumText);
    readText(kXMaximumOther, kXMaximumEdit, s.xMaximumIsDefault, s.xMaximumText);
  }
  s.legendVisible = dialog.isChecked(kLegendVisibleCheck);
  s.legendFramed = dialog.isChecked(kLegendFramedCheck);
  dialog.endDialog(kIdOk);
  return true;
}

namespace {

// Control identifiers in the style dialog's template. The three apply buttons change only the
// series selected in the list.
constexpr int kStyleList = 3001;
constexpr int kApplyColour = 5022;
constexpr int kApplyWidth = 5028;
constexpr int kApplyDash = 5029;
constexpr int kDefaultColourRadio = 4034;
constexpr int kThinRadio = 4035, kThickRadio = 4037;
constexpr int kSolidRadio = 4036, kDottedRadio = 4038, kDashedRadio = 4039, kDashDotRadio = 4043;
// Colour radios by colour index.
constexpr int kColourRadios[kOfferedGraphColours] = {4033, 4032, 4027, 4026, 4031, 4030, 4029, 4028};
constexpr int kTypeRadios[4] = {4025, 4042, 4040, 4041};  // lines, symbols, bars, both

}  // namespace

// A notice is shown for each name the list rejects. Colour, width and dash radios always open on
// default, thin and solid, not on the selected series' current style.
void GraphStyleDialog::onInit(DialogControls& dialog) {
  if (!spec_.caption.empty()) dialog.setCaption(spec_.caption);
  dialog.clearItems(kStyleList);
  for (const std::string& name : spec_.names)
    if (dialog.addItem(kStyleList, name) < 0)
      showMessage(dialog.handle(), "Error al crear la lista de series", report_text::kNotice);
  if (spec_.hasType)
    for (int t = 0; t < 4; ++t) dialog.setChecked(kTypeRadios[t], t == graphStyle_);
  dialog.setChecked(kDefaultColourRadio, true);
  dialog.setChecked(kThinRadio, true);
  dialog.setChecked(kSolidRadio, true);
}

bool GraphStyleDialog::onCommand(DialogControls& dialog, int id, Notification) {
  if (id == kIdCancel) {
    dialog.endDialog(kIdCancel);
    return true;
  }
  if (id == kIdOk) {
    // If several type radios were checked, the last one wins. If none is checked, graphStyle_ is
    // unchanged.
    if (spec_.hasType)
      for (int t = 0; t < 4; ++t)
        if (dialog.isChecked(kTypeRadios[t])) graphStyle_ = t;
    dialog.endDialog(kIdOk);
    return true;
  }
  if (id != kApplyColour && id != kApplyWidth && id != kApplyDash) return false;
  // An apply without a valid selection shows the spec's notice and leaves every style unchanged.
  // Apply commands never close the dialog.
  const int index = dialog.selectedIndex(kStyleList);
  if (index < 0 || index >= static_cast<int>(styles_.size())) {
    showMessage(dialog.handle(), spec_.noSelectionText, report_text::kNotice);
    return true;
  }
  SeriesStyle& style = styles_[static_cast<std::size_t>(index)];
  if (id == kApplyColour) {
    if (dialog.isChecked(kDefaultColourRadio)) {
      // A negative default colour in the spec leaves the series colour as it was.
      if (spec_.defaultColour >= 0) style.colour = spec_.defaultColour;
    } else {
      for (int c = 0; c < kOfferedGraphColours; ++c)
        if (dialog.isChecked(kColourRadios[c])) style.colour = c;
    }
  } else if (id == kApplyWidth) {
    // Thick stores width 1 and thin stores 0. With neither checked, the width is kept.
    if (dialog.isChecked(kThickRadio)) style.width = 1;
    else if (dialog.isChecked(kThinRadio)) style.width = 0;
  } else {
    const int radios[kGraphDashCount] = {kSolidRadio, kDottedRadio, kDashedRadio, kDashDotRadio};
    for (int d = 0; d < kGraphDashCount; ++d)
      if (dialog.isChecked(radios[d])) style.dash = d;
  }
  return true;
}

void showGraphHelp(WindowHandle owner) { showHelpBox(owner, kGraphHelpBox); }

}  // namespace tarsil
