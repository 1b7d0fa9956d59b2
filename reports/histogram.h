// The histogram: its state, the class counts, the window and its printout. The histogram
// dialog and the HIST statement fill the state; the window and the painter read it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/window_handle.h"
#include "workspace.h"

namespace tarsil {

inline constexpr int kHistogramDialog = 1179;
inline constexpr int kHistogramHelp = 1180;
inline constexpr int kHistogramWindow = 1181;
inline constexpr int kHistogramPrintKind = 8;
// The bound blocks hold 20 entries: at most 19 classes.
inline constexpr int kMaxHistogramBounds = 20;

namespace histogram_text {
inline constexpr std::string_view kCancelled = "Proceso cancelado";
inline constexpr std::string_view kNotice = "Aviso";
inline constexpr std::string_view kBadDataType = "Tipo de datos no válido";
inline constexpr std::string_view kSeriesListError = "Error al crear la lista de series";
inline constexpr std::string_view kInvalidSeries = "Serie no válida.";
inline constexpr std::string_view kVariableNotFound = "Variable no encontrada";
inline constexpr std::string_view kFewBounds = "Introduzca al menos tres límites crecientes";
inline constexpr std::string_view kNoValues = "La serie no tiene valores en la muestra";
inline constexpr std::string_view kConstantSeries =
    "La serie es constante en la muestra: no se pueden formar intervalos";
inline constexpr std::string_view kUndefinedValues =
    "La serie tiene valores infinitos o indefinidos en la muestra";
inline constexpr std::string_view kBadLimits = "El máximo del eje X debe ser mayor que el mínimo";
inline constexpr std::string_view kPrintTitle = "Histograma";
}  // namespace histogram_text

// The display options.
struct HistogramSettings {
  int titleShown = 1;
  int titleOnTop = 1;
  std::string title = " ";  // at most 60 characters
  int yAxisDivisions = 10;  // 4..20 once clamped
  int yMinimumIsDefault = 1;
  int yMaximumIsDefault = 1;
  double yAxisMinimum = 0;
  double yAxisMaximum = 0;
};

// The context and the numbers of the current histogram.
struct HistogramData {
  Workspace* work = nullptr;
  int histogramFirst = 0;
  int histogramLast = -1;
  const int* decimalsRef = nullptr;
  std::vector<double> classBounds;       // bound k and k + 1 enclose class k
  std::vector<double> classFrequencies;  // the count of class k
  std::vector<double> sampleValues;      // the present values of the sample rows, in order
  int classCount = 0;
  int seriesIndex = -1;
  std::string selectedSeriesName = std::string(kNameLength, ' ');
};

// What the printout needs of the window's last paint, in characters and lines.
struct HistogramPrintLayout {
  int plotWidthChars = 0;
  int plotHeightLines = 0;
  int titleGapLines = 0;
  int titleOffsetChars = 0;
};

HistogramSettings& histogramSettings();
HistogramData& histogramData();
HistogramPrintLayout& histogramPrintLayout();

// Lenient numbers of typed text: optional blanks, sign and digits (whole), with a decimal
// point and an exponent (decimal); what follows is ignored and a text without a number is 0.
int leadingWholeNumber(std::string_view text);
double leadingDecimalNumber(std::string_view text);

// The present values of series `column` over first..last, in order.
std::vector<double> presentSampleValues(const SeriesStore& store, int column, int first, int last);
// `count` classes from `low` by equal steps (repeated addition), the last ending at `high`.
void setEqualWidthBounds(HistogramData& data, double low, double high, int count);
// Takes the present sample values of the chosen series and counts them into the classes.
void countHistogramClasses(HistogramData& data);

// " %6.0f" … " %6.6f" by the decimals setting.
std::string formatHistogramAxisValue(const HistogramData& data, double value);
// The labels of one axis's marks by the decimals setting, in the form that fits `room`
// characters and tells neighbours apart (fixed where it can, else the exponent form); no blanks.
std::vector<std::string> histogramAxisLabels(const HistogramData& data,
                                             std::span<const double> values, int room);

// The count axis: its step, the least whole number (at least 1) that divides low..high into
// at most `divisions` intervals, and its marks, the multiples of that step from low to high
// (equal divisions where the spread passes the largest double). The window labels them
// without decimals; a range that holds fewer than two whole counts is divided equally instead.
double wholeCountStep(double low, double high, int divisions);
std::vector<double> wholeCountMarks(double low, double high, int divisions);

// How many present values of the sample there are, and how many of them the classes hold;
// the rest fell outside the bounds.
struct HistogramCounts {
  int values = 0;
  int counted = 0;
  int outside() const { return values - counted; }
};
HistogramCounts histogramCounts(const HistogramData& data);
// The line that says so, under the plot and on paper.
std::string histogramCountLine(const HistogramData& data);

// The histogram window over the current state; returns when it closes. The statement form
// releases the histogram's blocks when it closes.
void showHistogramWindow(WindowHandle owner, bool statementForm);

// The page painter of print kind 8.
int printHistogram(Canvas& page, WindowHandle owner);

}  // namespace tarsil
