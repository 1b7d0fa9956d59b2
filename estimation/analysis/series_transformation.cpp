// Series transformation: the dialog's checks, the transformation and its store.
#include "estimation/analysis/series_transformation.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "estimation/analysis/analysis_text.h"
#include "nagg13.h"
#include "platform/platform.h"
#include "reports/report_text.h"
#include "services.h"
#include "shell/name_rule.h"

namespace tarsil {
namespace {

// Controls of dialog 1214: the series list, the result's name, and for each transformation its
// check box and the edit box of its parameter.
constexpr int kSeriesList = 3001;
constexpr int kResultName = 189;
constexpr int kBoxCoxBox = 4001;
constexpr int kLambda = 190;
constexpr int kSeasonalBox = 4002;
constexpr int kSeasonalOrder = 191;
constexpr int kNonSeasonalBox = 4003;
constexpr int kOrder = 192;

// The series chosen last, remembered for the whole run.
struct TransformationMemory {
  // −1 until a series has been selected in some opening; only its sign is tested, and chosenName
  // is what run looks up.
  int chosenIndex = -1;
  std::string chosenName;
};
TransformationMemory& memory() {
  static TransformationMemory m;
  return m;
}

struct TransformationContext {
  Workspace* work = nullptr;
  int first = 0;
  int last = 0;
};
TransformationContext& context() {
  static TransformationContext c;
  return c;
}

void notice(WindowHandle owner, std::string_view text) {
  showMessage(owner, text, analysis_text::kNotice);
}

// An order: the leading decimal integer of the first two characters, 0 when there is none.
int readOrder(const std::string& text) {
  const std::string head = text.substr(0, 2);
  std::size_t i = 0;
  while (i < head.size() && head[i] == ' ') ++i;
  bool negative = false;
  if (i < head.size() && (head[i] == '+' || head[i] == '-')) negative = head[i++] == '-';
  int value = 0;
  for (; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i)
    value = value * 10 + (head[i] - '0');
  return negative ? -value : value;
}

// Differences through the G13 routine; a result is present when every value it uses is.
void difference(std::vector<double>& values, std::vector<int>& present, int order,
                int seasonalOrder, int seasonLength) {
  const int count = static_cast<int>(values.size());
  // Observations the differences remove: with order 1, seasonal order 1 and season 12, 1 + 12 =
  // 13, so 100 values leave 87.
  const int removed = order + seasonalOrder * seasonLength;
  std::vector<double> out(static_cast<std::size_t>(std::max(0, count - removed)));
  int outCount = 0;
  // On failure both vectors are emptied, so the transformation yields no entries.
  if (differenceSeries(values.data(), count, order, seasonalOrder, seasonLength, out.data(),
                       outCount) != g13Done) {
    values.clear();
    present.clear();
    return;
  }
  // The taps of (1 - B)^d (1 - B^s)^D: every lag from 0 to removed reachable as j + k·s.
  std::vector<int> outPresent(static_cast<std::size_t>(outCount), 1);
  for (int i = 0; i < outCount; ++i) {
    // Output i belongs to input t = i + removed. With order 1 and no seasonal part it needs t and
    // t − 1; with seasonal order 1, season 4 and order 0, it needs t and t − 4.
    const int t = i + removed;
    // The break leaves only the j loop; the k loop stops through its test of outPresent[i].
    for (int k = 0; k <= seasonalOrder && outPresent[i]; ++k)
      for (int j = 0; j <= order; ++j)
        if (present[static_cast<std::size_t>(t - j - k * seasonLength)] == 0) {
          outPresent[i] = 0;
          break;
        }
  }
  out.resize(static_cast<std::size_t>(outCount));
  values = std::move(out);
  present = std::move(outPresent);
}

class TransformationDialog final : public DialogProcedure {
 public:
  void onInit(DialogControls& d) override {
    const SeriesStore& store = context().work->seriesStore;
    for (int j = 0; j < store.seriesCount; ++j)
      if (d.addItem(kSeriesList, storedName(store.seriesNames[j], kNameFieldSize)) < 0)
        notice(d.handle(), analysis_text::kSeriesListError);
    // Defaults that the checks refuse until changed: λ = 1 is rejected, and so is an order of 0
    // for a checked box.
    d.setText(kResultName, "_TRANS");
    d.setText(kLambda, "1");
    d.setText(kSeasonalOrder, "0");
    d.setText(kOrder, "0");
    d.setFocus(kSeriesList);
  }

  bool onCommand(DialogControls& d, int id, Notification) override {
    if (id == kSeriesList) {
      const int index = d.selectedIndex(kSeriesList);
      if (index >= 0) {
        memory().chosenIndex = index;
        memory().chosenName = d.itemText(kSeriesList, index);
      }
      return true;
    }
    if (id == kIdOk) {
      // The dialog closes only once run has stored the result; every refusal leaves it open for a
      // correction.
      if (run(d)) d.endDialog(0);
      return true;
    }
    if (id == kIdCancel) {
      d.endDialog(0);
      return true;
    }
    return false;
  }

 private:
  static bool run(DialogControls& d);
};

// Stops at the first failed check with a message and nothing written; otherwise transforms the
// sample and overwrites or appends the result series.
bool TransformationDialog::run(DialogControls& d) {
  Workspace& work = *context().work;
  const WindowHandle owner = d.handle();
  const int first = context().first;
  const int last = context().last;
  const int n = last - first + 1;
  if (memory().chosenIndex < 0) {
    notice(owner, analysis_text::kChooseSeries);
    return false;
  }
  TransformationRequest request;
  request.boxCox = d.isChecked(kBoxCoxBox);
  request.seasonal = d.isChecked(kSeasonalBox);
  request.nonSeasonal = d.isChecked(kNonSeasonalBox);
  if (!request.boxCox && !request.seasonal && !request.nonSeasonal) {
    notice(owner, analysis_text::kChooseTransformation);
    return false;
  }
  const int dataType = work.seriesStore.dataType;
  if (request.seasonal && (dataType == kUndated || dataType == kAnnual)) {
    notice(owner, analysis_text::kNotSeasonal);
    return false;
  }
  // Differences would run across the observations of different individuals.
  if ((request.seasonal || request.nonSeasonal) && dataType == kPanel) {
    showMessage(owner, analysis_text::kNoPanelDifferences, analysis_text::kCancelled);
    return false;
  }
  // Quarterly data take 4 and any other type 12; the length matters only with seasonal
  // differences.
  request.seasonLength = dataType == kQuarterly ? 4 : 12;
  if (request.boxCox) {
    if (!readLambda(d.text(kLambda), request.lambda) || request.lambda == 1.0 ||
        request.lambda == -1.0) {
      notice(owner, analysis_text::kChooseValue);
      return false;
    }
  }
  // The order is read inside the test, so it is set only when its box is checked and stays 0
  // otherwise, when transformValues does not read it.
  if (request.seasonal && (request.seasonalOrder = readOrder(d.text(kSeasonalOrder))) < 1) {
    notice(owner, analysis_text::kChoosePositive);
    return false;
  }
  if (request.nonSeasonal && (request.order = readOrder(d.text(kOrder))) < 1) {
    notice(owner, analysis_text::kChoosePositive);
    return false;
  }
  // The remembered list text is looked up now; a name that no longer names a series is refused.
  const int column = findSeries(work, memory().chosenName);
  if (column < 0) {
    notice(owner, analysis_text::kSelectSeries);
    return false;
  }
  // The result's name: the name rule, not a matrix or a scalar, room for a new series.
  char name[kNameFieldSize + 8] = {};
  // The zero-filled buffer is 8 bytes longer than a name field, so the later copy of
  // kNameFieldSize bytes stays inside it.
  std::snprintf(name, sizeof name, "%s", firstCharacters(d.text(kResultName), 9).c_str());
  // The rule accepts a blank name; a series without one could not be read, so it is refused.
  if (trimmedText(name).empty() || validateName(name) == 0 || findMatrix(work, name) >= 0 ||
      findScalar(work, name) >= 0) {
    char text[120];
    std::snprintf(text, sizeof text, analysis_text::kInvalidName.data(),
                  trimmedText(d.text(kResultName)).c_str());
    showMessage(owner, text, analysis_text::kCancelled);
    return false;
  }
  int target = findSeries(work, name);
  if (target < 0 && work.seriesStore.seriesCount >= kMaxSeries) {
    showMessage(owner, analysis_text::kDeleteSomeSeries, analysis_text::kCancelled);
    return false;
  }
  // For quarterly data with seasonal order 1 and order 1, removed = 4 + 1 = 5: a sample of 20
  // passes, one of 5 is refused, as is any sample of 2 or fewer.
  const int removed = (request.seasonal ? request.seasonalOrder * request.seasonLength : 0) +
                      (request.nonSeasonal ? request.order : 0);
  if (n <= 2 || removed >= n) {
    char text[120];
    std::snprintf(text, sizeof text, analysis_text::kDifferencesTooLarge.data(), n,
                  request.seasonal ? request.seasonalOrder : 0);
    notice(owner, text);
    return false;
  }

  SeriesStore& store = work.seriesStore;
  std::vector<double> values;
  std::vector<int> present;
  for (int t = first; t <= last; ++t) {
    values.push_back(store.values[t][column]);
    present.push_back(store.presence[t][column] != 0 ? 1 : 0);
  }
  const TransformedValues result = transformValues(values, present, request);
  if (target < 0) {
    target = store.seriesCount++;
    std::memcpy(store.seriesNames[target], name, kNameFieldSize);
  }
  // The transformed series is the user's data.
  forgetEngineOutputSeries(work, std::string_view(store.seriesNames[target], kNameLength));
  // The whole column is cleared first, so observations outside the result hold no earlier values.
  for (int t = 0; t < kMaxObservations; ++t) {
    store.values[t][target] = 0.0;
    store.presence[t][target] = 0;
  }
  // Entry i goes to observation first + removed + i: with first 10 and removed 5, entry 0 lands at
  // 15. Missing entries are written as 0 with presence 0.
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    const int t = first + result.removed + static_cast<int>(i);
    store.values[t][target] = result.present[i] != 0 ? result.values[i] : 0.0;
    store.presence[t][target] = result.present[i];
  }
  noteHeldRows(store, target, first + result.removed,
               first + result.removed + static_cast<int>(result.values.size()) - 1);
  store.firstObservation[target] = static_cast<int16_t>(first + result.removed);
  store.lastObservation[target] = static_cast<int16_t>(last);
  fillSeriesGrid(work, owner);
  return true;
}

}  // namespace

// strtod must consume the whole trimmed text and give a finite value: "0.5" and "-2" pass, "0.5x",
// a blank text and "inf" do not.
bool readLambda(const std::string& text, double& lambda) {
  const std::string trimmed = trimmedText(text);
  if (trimmed.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(value)) return false;
  lambda = value;
  return true;
}

// Box-Cox first, then seasonal, then ordinary differences; each difference shortens both vectors
// and adds its loss to removed.
TransformedValues transformValues(const std::vector<double>& input,
                                  const std::vector<int>& inputPresent,
                                  const TransformationRequest& request) {
  TransformedValues r;
  r.values = input;
  r.present = inputPresent;
  if (request.boxCox) {
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      const double y = r.values[i];
      // Box-Cox is undefined for negative y, and for y = 0 when λ ≤ 0; such entries become missing
      // with value 0. For λ = 0.5 and y = 4, (2 − 1)/0.5 = 2.
      const bool undefined = y < 0 || (y == 0 && request.lambda <= 0);
      if (r.present[i] == 0 || undefined) {
        r.present[i] = 0;
        r.values[i] = 0.0;
        continue;
      }
      r.values[i] = request.lambda == 0 ? std::log(y)
                                        : (std::pow(y, request.lambda) - 1) / request.lambda;
    }
  }
  if (request.seasonal) {
    difference(r.values, r.present, 0, request.seasonalOrder, request.seasonLength);
    r.removed += request.seasonalOrder * request.seasonLength;
  }
  if (request.nonSeasonal) {
    difference(r.values, r.present, request.order, 0, 0);
    r.removed += request.order;
  }
  return r;
}

int openSeriesTransformation(Workspace& work, WindowHandle owner, int first, int last) {
  // Only the context is replaced; the remembered selection stays from earlier openings. Returns 0
  // whatever the dialog did.
  context() = TransformationContext{&work, first, last};
  TransformationDialog dialog;
  runDialog(owner, kTransformationDialog, dialog);
  return 0;
}

}  // namespace tarsil
