// The texts of the model tests (Goldfeld-Quandt, White, Durbin h, Wallis, ranks) and
// of their dialogs, exactly as the user sees them.
#pragma once

#include <string_view>

namespace tarsil::test_text {

// Caption of every box that showNotice opens; the texts below are shown beneath it.
inline constexpr std::string_view kNotice = "Aviso";
inline constexpr std::string_view kCancelled = "Proceso cancelado";

// Shared.
inline constexpr std::string_view kInvalidDataType = "Tipo de datos no válidos";
inline constexpr std::string_view kSeriesListError = "Error al crear la lista de series";
// The Wallis test shows this when the estimation sample lies outside the store's rows, or when the
// weights of the last regression do not cover that sample.
inline constexpr std::string_view kMissingValues = "Existen valores missing";
inline constexpr std::string_view kTooLong = "Texto demasiado largo";

// Goldfeld-Quandt.
inline constexpr std::string_view kEnterOrdering = "Indroduzca ponderación";
// The White test shows this when "_RESCUAD" would need a new series while the store is at its
// limit, or when the store refuses it.
inline constexpr std::string_view kDeleteSomeSeries = "Borre algunas series";
inline constexpr std::string_view kRunRegression = "Realize una regresión";
inline constexpr std::string_view kNoTemporaries = "No se pueden generar temporales";
inline constexpr std::string_view kNoTemporaryVariables =
    "No se pueden generar las variables temporales";
// Filled by formatTextNumber: a name goes into %s and a whole number into %d.
inline constexpr std::string_view kNoSuchSeries = "No existe la serie: [%s][%d]";
inline constexpr std::string_view kSampleChanged = "La muestra ha variado";
// Patterns with two %d are filled by formatNumbers. The result is written into a 160-byte buffer,
// so a longer text is cut.
inline constexpr std::string_view kSampleChangedAt = "La muestra ha variado: [%d][%d]";
inline constexpr std::string_view kNumeratorBounds = "Mínimo numerador >= Máximo numerador,%d %d";
inline constexpr std::string_view kBoundsDisagree = "No coinciden máximos y mínimos";
inline constexpr std::string_view kBoundsDisagreeAt = "No coinciden máximos y mínimos: [%d][%d]";
inline constexpr std::string_view kAboveSample = "Mayor que la muestra: [%d][%d]";
inline constexpr std::string_view kBelowSample = "Menor que la muestra: [%d][%d]";
inline constexpr std::string_view kDenominatorAbove = "Máximo denominador > Máximo numerador";
// The White test shows this with a point number when a product term has no values, or a product or
// a statistic cannot be stored.
inline constexpr std::string_view kInvalidSequence = "Secuencia no válida";
inline constexpr std::string_view kEnterOrderingVariable = "Introduzca variable de ponderación";

// White.
inline constexpr std::string_view kInvalidSequenceOf = "Secuencia no válida: [%s]";
// Shown when the residual series of the last method cannot be found.
inline constexpr std::string_view kNoResiduals = "No existen los residuos";
inline constexpr std::string_view kRegressionProblems = "Problemas en la regresión. P17";

// Durbin h.
inline constexpr std::string_view kNoCovariance = "No se encuentra la matriz de covarianza";
inline constexpr std::string_view kNoLags = "No existen retardos en la regresión";
inline constexpr std::string_view kNoDurbinWatson = "No se encuentra el estadístico Durbin-Watson";
inline constexpr std::string_view kImaginary = "El resultado es un número imaginario";

// Wallis.
inline constexpr std::string_view kRegressionFirst = "Realize previamente una regresión";
inline constexpr std::string_view kComputationProblems = "Problemas en los cálculos";
// The Wallis test shows this when storing "_DWWA" is refused.
inline constexpr std::string_view kDeleteSomeScalars = "Borre algunos escalares";

// Ranks.
inline constexpr std::string_view kRegressionBefore = "Realize primero una regresión. P11";
inline constexpr std::string_view kTemporariesAtPoint =
    "No se pueden generar las variables temporales. P";

}  // namespace tarsil::test_text
