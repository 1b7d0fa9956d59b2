// The histogram's state and class counts, the histogram dialog and the HIST statement.
#include "reports/histogram.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "kovrad01.h"
#include "platform/platform.h"
#include "reports/number_formats.h"
#include "reports/report_text.h"
#include "services.h"

namespace tarsil {
namespace {

constexpr int kSeriesList = 3001;
constexpr int kBoundsRadio = 4014;
constexpr int kLimitsRadio = 4015;
constexpr int kDefaultRadio = 4016;
// Ten edit boxes with consecutive identifiers, 120 to 129, hold the typed class bounds; accept
// reads them in order through kFirstBoundBox + k.
constexpr int kFirstBoundBox = 120;  // 120..129
constexpr int kBoundBoxes = 10;
constexpr int kMinimumBox = 220;
constexpr int kMaximumBox = 221;
constexpr int kIntervalsBox = 222;
constexpr int kDivisionsBox = 213;
// Each default radio pairs with an "Otros" radio (4105, 4025): not checked means "Otros".
constexpr int kYMinimumDefault = 4101;
constexpr int kYMinimumBox = 215;
constexpr int kYMaximumDefault = 4103;
constexpr int kYMaximumBox = 216;
constexpr int kTitleOnTop = 1015;
constexpr int kTitleShown = 1014;
constexpr int kTitleBox = 238;
constexpr int kDecimalsCommand = 2007;
constexpr int kHelpCommand = 2046;
// The dialog and the statement clamp their inputs to these ranges: 2 to 18 classes and 4 to 20 Y
// divisions; 10 classes apply when no count is given.
constexpr int kDefaultClassCount = 10;
constexpr int kMinClasses = 2;
constexpr int kMaxClasses = 18;
constexpr int kMinDivisions = 4;
constexpr int kMaxDivisions = 20;
constexpr int kWordField = 50;  // the characters of a statement word that are read

void notice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, histogram_text::kNotice);
}

std::string blankName() { return std::string(kNameLength, ' '); }

// A name cut to 12 characters and padded with blanks, as the store keeps names.
std::string paddedName(std::string_view name) {
  return padRight(firstCharacters(name, kNameLength), kNameLength);
}

// Gives the bounds and frequencies kMaxHistogramBounds zeroed slots each before the dialog or
// statement fills them, and drops any earlier sample values.
void takeBlocks(HistogramData& data) {
  data.classBounds.assign(kMaxHistogramBounds, 0.0);
  data.classFrequencies.assign(kMaxHistogramBounds, 0.0);
  data.sampleValues.clear();
}

// Frees the class arrays and zeroes classCount. It runs on Cancel, after the dialog closes and
// when the statement fails, so running it twice does no harm.
void releaseBlocks(HistogramData& data) {
  data.classBounds.clear();
  data.classFrequencies.clear();
  data.sampleValues.clear();
  data.classCount = 0;
}

// decimalsRef points at the work's own setting, so labels formatted later follow any change made
// through the decimals command.
void startHistogram(Workspace& work, int first, int last) {
  HistogramData& data = histogramData();
  data.work = &work;
  data.histogramFirst = first;
  data.histogramLast = last;
  data.decimalsRef = &work.settings.decimalsSetting;
}

// Why a series cannot be drawn over first..last with the given X limits (nullptr: it can).
// Without limits the series' own range over the sample is used.
const std::string_view* rangeProblem(const std::vector<double>& values, bool ownRange,
                                     double low, double high) {
  // The messages are static so that the returned pointer stays valid after the call. The checks
  // run in order: no values, then non-finite values, then the range.
  static constexpr std::string_view kNoValues = histogram_text::kNoValues;
  static constexpr std::string_view kConstant = histogram_text::kConstantSeries;
  static constexpr std::string_view kBadLimits = histogram_text::kBadLimits;
  static constexpr std::string_view kUndefined = histogram_text::kUndefinedValues;
  if (values.empty()) return &kNoValues;
  // An infinite or undefined value belongs to no class and leaves no range to divide.
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
    return &kUndefined;
  // The high - low check rejects finite limits whose difference overflows, such as -1e308 and
  // 1e308. !(low < high) covers both equal limits and NaN. With its own range, equal limits mean
  // every value is the same, hence the constant-series message.
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(high - low) || !(low < high))
    return ownRange ? &kConstant : &kBadLimits;
  return nullptr;
}

// The smallest and largest present value (the vector is not empty).
std::pair<double, double> valueRange(const std::vector<double>& values) {
  // Requires a non-empty vector, since minmax_element on an empty one would dereference its end;
  // both callers check this first.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {*low, *high};
}

// The histogram dialog.
class HistogramDialog final : public DialogProcedure {
 public:
  // Lists at most kMaxSeries names, each taken as exactly kNameLength stored characters. A failed
  // insertion only shows a notice and the listing continues.
  void onInit(DialogControls& d) override {
    HistogramData& data = histogramData();
    takeBlocks(data);
    const SeriesStore& store = data.work->seriesStore;
    for (int j = 0; j < store.seriesCount && j < kMaxSeries; ++j)
      if (d.addItem(kSeriesList, std::string(store.seriesNames[j], kNameLength)) < 0)
        notice(d.handle(), histogram_text::kSeriesListError);
    // Every dialog opening starts from default settings. The selection is blank with index -1, so
    // an OK before picking a series has no chosen series.
    histogramSettings() = HistogramSettings{};
    d.setText(kTitleBox, " ");
    d.setChecked(kTitleShown, true);
    d.setChecked(kTitleOnTop, true);
    d.setChecked(kYMinimumDefault, true);
    d.setChecked(kYMaximumDefault, true);
    // Checks kDefaultRadio within the group 4014 to 4016, so by default the series' own range gets
    // ten equal classes.
    d.checkRadio(kBoundsRadio, kDefaultRadio, kDefaultRadio);
    data.selectedSeriesName = blankName();
    data.seriesIndex = -1;
  }

  bool onCommand(DialogControls& d, int id, Notification) override {
    HistogramData& data = histogramData();
    switch (id) {
      case kSeriesList: {
        const int index = d.selectedIndex(kSeriesList);
        // The list text is trimmed and then padded back, giving it the blank-padded form that
        // findSeries compares against.
        if (index >= 0) data.selectedSeriesName = paddedName(trimmedText(d.itemText(kSeriesList, index)));
        return true;
      }
      case kDecimalsCommand: chooseDecimals(&data.work->settings.decimalsSetting, d.handle()); return true;
      case kHelpCommand: showHelpBox(d.handle(), kHistogramHelp); return true;
      case kIdOk: accept(d); return true;
      // Only Cancel ends the dialog. An OK draws the histogram and leaves the dialog open for
      // another try.
      case kIdCancel:
        releaseBlocks(data);
        d.endDialog(kIdCancel);
        return true;
      default: return false;
    }
  }

 private:
  static void accept(DialogControls& d) {
    HistogramSettings& s = histogramSettings();
    HistogramData& data = histogramData();
    s.titleShown = d.isChecked(kTitleShown) ? 1 : 0;
    s.titleOnTop = d.isChecked(kTitleOnTop) ? 1 : 0;
    // The title is cut to 60 characters and trimmed. It is empty whenever the title is not shown.
    s.title = s.titleShown == 1 ? trimmedText(firstCharacters(d.text(kTitleBox), 60)) : "";
    // The count is clamped to 4 to 20 divisions. For example, "3" gives 4, and an empty box reads
    // 0 and so also gives 4.
    s.yAxisDivisions =
        std::clamp(leadingWholeNumber(firstCharacters(d.text(kDivisionsBox), 10)), kMinDivisions,
                   kMaxDivisions);
    s.yMinimumIsDefault = d.isChecked(kYMinimumDefault) ? 1 : 0;
    // The Y limits are read only when the "Otros" radio of their pair is checked, and they are
    // read as whole numbers from the first 12 characters.
    if (s.yMinimumIsDefault == 0)
      s.yAxisMinimum = leadingWholeNumber(firstCharacters(d.text(kYMinimumBox), 12));
    s.yMaximumIsDefault = d.isChecked(kYMaximumDefault) ? 1 : 0;
    if (s.yMaximumIsDefault == 0)
      s.yAxisMaximum = leadingWholeNumber(firstCharacters(d.text(kYMaximumBox), 12));

    const auto decimalOf = [&](int box) { return leadingDecimalNumber(firstCharacters(d.text(box), 12)); };
    double low = 0;
    double high = 0;
    int classCount = kDefaultClassCount;
    const bool boundsMode = d.isChecked(kBoundsRadio);
    // When neither the bounds radio nor the limits radio is checked, the series' own minimum and
    // maximum are divided into kDefaultClassCount classes.
    const bool limitsMode = !boundsMode && d.isChecked(kLimitsRadio);
    std::vector<double> typed;
    if (boundsMode) {
      // The leading run of strictly increasing bounds forms the classes.
      for (int k = 0; k < kBoundBoxes; ++k) {
        const double bound = decimalOf(kFirstBoundBox + k);
        if (!typed.empty() && !(bound > typed.back())) break;
        typed.push_back(bound);
      }
      // Three bounds are the least that make two classes.
      if (typed.size() < 3) {
        notice(d.handle(), histogram_text::kFewBounds);
        return;
      }
    } else if (limitsMode) {
      classCount = std::clamp(leadingWholeNumber(firstCharacters(d.text(kIntervalsBox), 12)),
                              kMinClasses, kMaxClasses);
      low = decimalOf(kMinimumBox);
      high = decimalOf(kMaximumBox);
    }

    data.seriesIndex = findSeries(*data.work, data.selectedSeriesName);
    if (data.seriesIndex < 0) {
      notice(d.handle(), histogram_text::kInvalidSeries);
      return;
    }
    const std::vector<double> values = presentSampleValues(
        data.work->seriesStore, data.seriesIndex, data.histogramFirst, data.histogramLast);
    const bool ownRange = !boundsMode && !limitsMode;
    // Own range: the extremes of the present values. With no values the limits stay 0, and
    // rangeProblem reports the missing values first.
    if (ownRange && !values.empty()) std::tie(low, high) = valueRange(values);
    if (boundsMode) {
      // Typed bounds are strictly increasing, so the first and last are the range. rangeProblem
      // still checks the values themselves.
      low = typed.front();
      high = typed.back();
    }
    if (const std::string_view* problem = rangeProblem(values, ownRange, low, high)) {
      notice(d.handle(), *problem);
      return;
    }
    if (boundsMode) {
      // typed holds at most kBoundBoxes bounds; n bounds make n - 1 classes.
      data.classCount = static_cast<int>(typed.size()) - 1;
      std::copy(typed.begin(), typed.end(), data.classBounds.begin());
    } else {
      setEqualWidthBounds(data, low, high, classCount);
    }
    countHistogramClasses(data);
    showHistogramWindow(d.handle(), false);
    // The settings go back to defaults after the window returns. The next OK reads every control
    // again anyway.
    histogramSettings() = HistogramSettings{};
  }
};

}  // namespace

// These function-local statics live for the whole run and are shared by the dialog, the statement
// and the histogram window.
HistogramSettings& histogramSettings() {
  static HistogramSettings settings;
  return settings;
}

HistogramData& histogramData() {
  static HistogramData data;
  return data;
}

HistogramPrintLayout& histogramPrintLayout() {
  static HistogramPrintLayout layout;
  return layout;
}

// Skips blanks and tabs, takes an optional sign and then digits up to the first non-digit. For
// example, " -42abc" gives -42, "12.7" gives 12, and text without digits gives 0. The magnitude
// saturates at INT_MAX, so "99999999999" gives INT_MAX, and with a minus sign -INT_MAX.
int leadingWholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);  // saturates
  return static_cast<int>(negative ? -value : value);
}

// Takes the longest leading number of the form sign, digits, point, digits and exponent, then
// converts only that prefix with strtod. ".5" reads 0.5, and "-" or "." read 0.
double leadingDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The exponent joins the number only when it has digits. "1.5e" reads 1.5, while "2e3x" reads
    // 2000.
    if (digits() > 0) end = i;
  }
  const std::string number(text.substr(start, end - start));
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;  // a number beyond the doubles reads as none
}

// Returns values in observation order, skipping observations marked absent. An invalid column
// yields no values, and the sample is clamped to the stored observations.
std::vector<double> presentSampleValues(const SeriesStore& store, int column, int first, int last) {
  std::vector<double> values;
  if (column < 0 || column >= kMaxSeries) return values;
  first = std::max(first, 0);
  last = std::min(last, kMaxObservations - 1);
  for (int t = first; t <= last; ++t)
    if (store.presence[t][column] != 0) values.push_back(store.values[t][column]);
  return values;
}

void setEqualWidthBounds(HistogramData& data, double low, double high, int count) {
  // Clamping to kMaxHistogramBounds - 1 classes keeps the count + 1 bounds inside the array. The
  // array is regrown when a release has emptied it.
  count = std::clamp(count, 1, kMaxHistogramBounds - 1);
  if (data.classBounds.size() < static_cast<std::size_t>(kMaxHistogramBounds))
    data.classBounds.assign(kMaxHistogramBounds, 0.0);
  // For example, low 0, high 10 and 4 classes give a width of 2.5 and the bounds 0, 2.5, 5, 7.5
  // and 10.
  const double width = (high - low) / count;
  data.classCount = count;
  data.classBounds[0] = low;
  for (int k = 1; k < count; ++k) data.classBounds[k] = data.classBounds[k - 1] + width;
  // The last bound is the maximum itself: repeated addition may fall short of it, and the
  // largest value would then be in no class.
  data.classBounds[count] = high;
}

void countHistogramClasses(HistogramData& data) {
  const SeriesStore& store = data.work->seriesStore;
  // The sample values are read again from the store, so the counts always match the selected
  // series and the sample. The frequencies are zeroed before the count.
  data.sampleValues =
      presentSampleValues(store, data.seriesIndex, data.histogramFirst, data.histogramLast);
  data.classFrequencies.assign(kMaxHistogramBounds, 0.0);
  countClassFrequencies(data.sampleValues.data(), data.classBounds.data(),
                        data.classFrequencies.data(), static_cast<int>(data.sampleValues.size()),
                        data.classCount + 1, 0.0);
}

std::string formatHistogramAxisValue(const HistogramData& data, double value) {
  std::string text;
  // Without a decimals reference two decimals are used. The setting is clamped to 0 to 6, and a
  // value that cannot be formatted gives an empty label.
  const int decimals = data.decimalsRef != nullptr ? *data.decimalsRef : 2;
  if (!formatAxisValue(std::clamp(decimals, 0, 6), value, text)) text.clear();
  return text;
}

std::vector<std::string> histogramAxisLabels(const HistogramData& data,
                                             std::span<const double> values, int room) {
  const int decimals = data.decimalsRef != nullptr ? *data.decimalsRef : 2;
  return formatAxisValues(std::clamp(decimals, 0, 6), values, room);
}

HistogramCounts histogramCounts(const HistogramData& data) {
  HistogramCounts counts;
  counts.values = static_cast<int>(data.sampleValues.size());
  double counted = 0;
  // Sums the frequencies of the first classCount classes only, and truncates the total to a whole
  // count.
  for (int c = 0; c < data.classCount && c < static_cast<int>(data.classFrequencies.size()); ++c)
    counted += data.classFrequencies[static_cast<std::size_t>(c)];
  counts.counted = static_cast<int>(counted);
  return counts;
}

std::string histogramCountLine(const HistogramData& data) {
  const HistogramCounts counts = histogramCounts(data);
  return "Valores contados: " + std::to_string(counts.counted) + " de " +
         std::to_string(counts.values) +
         "    Fuera de los límites: " + std::to_string(counts.outside());
}

int openHistogram(Workspace& work, WindowHandle owner, int first, int last) {
  // Data types 6 and above are refused before anything is allocated, and the call returns 1.
  // Otherwise it returns 0 once the dialog closes, and the blocks are released whatever the dialog
  // did.
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, histogram_text::kBadDataType, histogram_text::kCancelled);
    return 1;
  }
  startHistogram(work, first, last);
  HistogramDialog dialog;
  runDialog(owner, kHistogramDialog, dialog);
  releaseBlocks(histogramData());
  return 0;
}

void runHistogramStatement(Workspace& work, WindowHandle owner, std::string_view statement,
                           int first, int last) {
  if (work.seriesStore.dataType >= 6) {
    showMessage(owner, histogram_text::kBadDataType, histogram_text::kCancelled);
    return;
  }
  startHistogram(work, first, last);
  HistogramData& data = histogramData();
  HistogramSettings& s = histogramSettings();
  // The statement starts from the default settings, and only its keywords change them.
  s = HistogramSettings{};
  s.titleShown = 0;  // the statement draws no title
  data.selectedSeriesName = blankName();
  data.seriesIndex = -1;
  int classCount = kDefaultClassCount;
  bool hasMinimum = false;
  bool hasMaximum = false;
  double minimum = 0;
  double maximum = 0;

  std::vector<std::string_view> words;
  // Words are split on blanks and tabs only, so a keyword and its value must be separated by one
  // of them.
  for (std::size_t i = 0; i < statement.size();) {
    while (i < statement.size() && (statement[i] == ' ' || statement[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < statement.size() && statement[i] != ' ' && statement[i] != '\t') ++i;
    if (i > start) words.push_back(statement.substr(start, i - start));
  }
  // A keyword takes the next word as its value; the last word always names a series.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (i + 1 < words.size()) {
      const std::string_view value = words[i + 1].substr(0, kWordField);
      bool keyword = true;
      // Keywords are compared exactly and case-sensitively. A keyword that is the last word has no
      // value, so it is tried as a series name.
      if (word == "INTERX") classCount = leadingWholeNumber(value);
      else if (word == "INTERY") s.yAxisDivisions = leadingWholeNumber(value);
      else if (word == "MINY") s.yAxisMinimum = leadingDecimalNumber(value), s.yMinimumIsDefault = 0;
      else if (word == "MAXY") s.yAxisMaximum = leadingDecimalNumber(value), s.yMaximumIsDefault = 0;
      else if (word == "MINX") minimum = leadingDecimalNumber(value), hasMinimum = true;
      else if (word == "MAXX") maximum = leadingDecimalNumber(value), hasMaximum = true;
      else keyword = false;
      if (keyword) {
        ++i;
        continue;
      }
    }
    // Any other word that names a series becomes the selection, and a later name replaces an
    // earlier one. For example, "INTERX 6 MINX 0 PIB" gives 6 classes from 0 to the largest value
    // of PIB.
    if (word.size() > kNameLength) continue;  // no series has so long a name
    const int column = findSeries(work, paddedName(word));
    if (column >= 0) {
      data.seriesIndex = column;
      data.selectedSeriesName = paddedName(word);
    }
  }

  // The blocks are taken only after parsing. From here on each failure path releases them before
  // returning.
  takeBlocks(data);
  s.yAxisDivisions = std::clamp(s.yAxisDivisions, kMinDivisions, kMaxDivisions);
  classCount = std::clamp(classCount, kMinClasses, kMaxClasses);
  if (data.seriesIndex < 0) {
    notice(owner, histogram_text::kVariableNotFound);
    releaseBlocks(data);
    return;
  }
  const std::vector<double> values =
      presentSampleValues(work.seriesStore, data.seriesIndex, first, last);
  double low = minimum;
  double high = maximum;
  // A given limit overrides the data's extreme, and a missing one is filled from it. With no
  // values both limits stay as given, and rangeProblem then reports the missing values.
  if (!values.empty()) {
    const auto [smallest, largest] = valueRange(values);
    if (!hasMinimum) low = smallest;
    if (!hasMaximum) high = largest;
  }
  if (const std::string_view* problem =
          rangeProblem(values, !hasMinimum && !hasMaximum, low, high)) {
    notice(owner, *problem);
    releaseBlocks(data);
    return;
  }
  setEqualWidthBounds(data, low, high, classCount);
  countHistogramClasses(data);
  showHistogramWindow(owner, true);
}

}  // namespace tarsil
