// The analysis commands' own texts, exactly as the user sees them.
#pragma once

#include <string_view>

namespace tarsil::analysis_text {

inline constexpr std::string_view kCancelled = "Proceso cancelado";
inline constexpr std::string_view kNotice = "Aviso";
inline constexpr std::string_view kNoDataTypeSingular = "Tipo de datos no válido";
inline constexpr std::string_view kNoDataTypePlural = "Tipo de datos no válidos";

inline constexpr std::string_view kListError = "Error al crear la lista";
inline constexpr std::string_view kNoChosenSeries = "No existe la serie escogida";

inline constexpr std::string_view kTooManySeries = "Demasiadas series escogidas";
inline constexpr std::string_view kChooseSeries = "Escoja una serie";
inline constexpr std::string_view kSeriesNotFound = "Serie no Encontrada";
inline constexpr std::string_view kNoMemory = "Problemas de memoria";

inline constexpr std::string_view kSeriesListError = "Error al crear la lista de series";
inline constexpr std::string_view kTypeListError = "Error al crear la lista de tipos";
inline constexpr std::string_view kInvalidSeries = "Serie no válida.";
inline constexpr std::string_view kCannotCompute = "No se puede calcular el coeficiente.";
// Its numbers are "%12.6f" as fitBoxNumber writes them.
inline constexpr std::string_view kOutOfRange =
    "Serie no válida: Serie[%d]: %s; Media : %s; Denominador : %s; Numerador : %s";
inline constexpr std::string_view kLibraryError = "Se ha producido un error en los cálculos";
inline constexpr std::string_view kInvalidLagCount = "Número de retardos no válido";
inline constexpr std::string_view kMissingValues = "Existen valores missing";
inline constexpr std::string_view kInternalErrorCaption = "Aviso de error interno";
inline constexpr std::string_view kBarAbovePlot = "sup %d alto %f filaini %d serie[n] %f n %d yy %d";

inline constexpr std::string_view kChooseTransformation = "Seleccione una transformación";
inline constexpr std::string_view kNotSeasonal = "Tipos de datos no estacionales";
inline constexpr std::string_view kNoPanelDifferences =
    "Diferencias no disponibles para datos de panel";
inline constexpr std::string_view kChooseValue = "Elija valor";
inline constexpr std::string_view kChoosePositive = "Elija un valor mayor de cero";
inline constexpr std::string_view kSelectSeries = "Seleccione una serie";
inline constexpr std::string_view kDifferencesTooLarge =
    "Las diferencias deben ser mas pequeñas: %d %d";
inline constexpr std::string_view kInvalidName = "Nombre no válido: %s";
inline constexpr std::string_view kDeleteSomeSeries = "Borre algunas series";

}  // namespace tarsil::analysis_text
