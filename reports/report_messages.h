// The report module's own texts, exactly as the user sees them.
#pragma once

#include <string_view>

namespace tarsil::report_text {

inline constexpr std::string_view kCancelled = "Proceso cancelado";
inline constexpr std::string_view kNotice = "Aviso";
inline constexpr std::string_view kOutOfMemory = "No hay suficiente memoria. Ptos: %d %d";
inline constexpr std::string_view kShowRegression = "¿Desea ver la regresion?";
inline constexpr std::string_view kUseOrdinary = "Utilice MC ordinarios";
inline constexpr std::string_view kSequenceInvalid = "Secuencia no válida";
inline constexpr std::string_view kSequenceInvalidCapital = "Secuencia no Válida";
inline constexpr std::string_view kSeriesNotFound = "Serie no Encontrada";
inline constexpr std::string_view kNoDependent = "No existe la variable dependiente";
inline constexpr std::string_view kNoBeta = "No existe la matriz beta";
inline constexpr std::string_view kBadDimensions = "Dimensiones matrices no válidas";
inline constexpr std::string_view kVariableDeleted = "Se ha borrado la variable ";
inline constexpr std::string_view kDeleteSomeSeries = "Borre algunas series";
inline constexpr std::string_view kPrintNoPrinter = "Error imprimiedo. 1";
inline constexpr std::string_view kPrintPage = "Error imprimiedo. 2";
inline constexpr std::string_view kPrintDocument = "Error imprimiedo. 3";
inline constexpr std::string_view kFirstDocumentName = "Imprime1: Imprimiendo";
inline constexpr std::string_view kContinuationName = "Imprime: Imprimiendo";
// A statistic that cannot be computed.
inline constexpr std::string_view kUndefined = "Indef.";

}  // namespace tarsil::report_text
