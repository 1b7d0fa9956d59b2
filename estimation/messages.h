// The estimation engine's own texts, exactly as the user sees them.
#pragma once

#include <string_view>

namespace tarsil::estimation_text {

inline constexpr std::string_view kCaption = "Proceso cancelado";
inline constexpr std::string_view kInversionCaption = "Proceso Cancelado";

inline constexpr std::string_view kSampleTooSmall = "La muestra es muy pequeña";
inline constexpr std::string_view kComputeLeastSquares = "Calcule mínimo cuadrado";
inline constexpr std::string_view kBadCharacter = "Caracter no válido";
inline constexpr std::string_view kNameTooLong = "Nombre demasiado largo";
inline constexpr std::string_view kUnknownSeries = "Serie desconocida:[%s]";
inline constexpr std::string_view kInvalidSequence = "Secuencia no válida";
inline constexpr std::string_view kInvalidSequenceOf = "Secuencia no válida: [%s]";
inline constexpr std::string_view kEnterNumber = "Introduzca un número";
inline constexpr std::string_view kDeleteSomeSeries = "Borre algunas series";
inline constexpr std::string_view kInvalidLastSeries = "Serie no válida: [%s][%s]";
inline constexpr std::string_view kEnterWeight = "Indroduzca ponderación";
inline constexpr std::string_view kEnterRegressors = "Indroduzca regresores";
inline constexpr std::string_view kMissingValues = "Existen valores missing";
// A term of a regression (as written) missing at an observation (its label) where the
// regression reads it.
inline constexpr std::string_view kMissingValuesAt = "Existen valores missing: [%s] en %s";
inline constexpr std::string_view kReservedNameInUse = "Nombre reservado en uso: %s";
inline constexpr std::string_view kTooLong = "Texto demasiado largo";
inline constexpr std::string_view kNoResiduals = "No existen los residuos";
// A restricted model must restrict the last regression.
inline constexpr std::string_view kOtherDependent =
    "La variable dependiente no es la de la última regresión: [%s]";
inline constexpr std::string_view kNotFewerRegressors =
    "El modelo restringido debe tener menos regresores que la última regresión";
// A test that reads the last regression's series again finds them changed since it ran.
inline constexpr std::string_view kRegressionDataChanged =
    "Los datos de la última regresión han cambiado. Repita la regresión";
// The Goldfeld-Quandt comparison after a weighted regression, refused as its report refuses it.
inline constexpr std::string_view kUseOrdinaryLeastSquares = "Utilice MC ordinarios";

// In a panel work a lag or lead of a term (as written) reaches, at an observation of the
// sample (its label), beyond the first or last period of the observation's individual; then
// what would run: the sample (its first and last labels as typed) that runs with the most
// observations (their number), with individuals stored one after another also the data stored
// period by period; or that no sample leaves more observations than regressors.
inline constexpr std::string_view kPanelShiftOutsideIndividual =
    "Retardos o adelantos fuera del individuo en datos de panel: [%s] en %s";
inline constexpr std::string_view kPanelOrderOrTakeSample =
    "Ordene los datos por período o tome la muestra de %s a %s, que deja %s observaciones";
inline constexpr std::string_view kPanelOrderByPeriod = "Ordene los datos por período";
inline constexpr std::string_view kPanelTakeSample =
    "Tome la muestra de %s a %s, que deja %s observaciones";
inline constexpr std::string_view kPanelNoSampleRuns =
    "Ninguna muestra deja más observaciones que regresores";

// The matrix language's texts that the engine shows where it inverts on its own.
inline constexpr std::string_view kTooManyRegressors = "Demasiados regresores";
inline constexpr std::string_view kInverseError = "Error en inversa";
inline constexpr std::string_view kSingularMatrix = "Matriz singular";
// A singular design, refused in one box that names the cause.
inline constexpr std::string_view kSingularDesign = "Matriz singular: %s";
inline constexpr std::string_view kWhiteSingularDesign =
    "Contraste de White: regresión auxiliar singular, %s";
// White's auxiliary regression past the regressors the core fits: how many it would have.
inline constexpr const char* kWhiteTooManyRegressors =
    "Contraste de White: la regresión auxiliar tendría %d regresores; el máximo es %d";
inline constexpr std::string_view kCombinationOfEarlier =
    "[%s] es combinación lineal de los regresores anteriores";
inline constexpr std::string_view kZeroOverSample = "[%s] vale cero en toda la muestra";
inline constexpr std::string_view kFewerRowsThanRegressors =
    "hay menos observaciones que regresores";
inline constexpr std::string_view kInvalidMatrixName = "Nombre matriz no válido";
inline constexpr std::string_view kTooManyMatrices = "Demasiadas Matrices. Borre algunas.: %d";
inline constexpr std::string_view kDeleteSomeScalars = "Borre algunos escalares";

// copyColumnMatrixToSeries.
inline constexpr std::string_view kInvalidSeriesName = "Nombre Serie no Válido";
inline constexpr std::string_view kInvalidMatrixNameCopy = "Nombre Matriz no Válido";
inline constexpr std::string_view kInvalidMatrixDimensions = "Dimensiones de Matriz no Válidas";
inline constexpr std::string_view kNoMemory = "Falta memoria";

// Dialog 1182.
inline constexpr std::string_view kNoRegression = "No se ha realizado ninguna regresión";
inline constexpr std::string_view kFirstPeriod = "Período inicial: %s  ";
inline constexpr std::string_view kLastPeriod = "Período final  : %s  ";

}  // namespace tarsil::estimation_text
