// The texts the work set-up shows: messages, captions and dialog lines, exactly as the user
// sees them.
#pragma once

#include <string_view>

namespace tarsil::setup_text {

inline constexpr std::string_view kCancelledCaption = "Proceso cancelado";
inline constexpr std::string_view kWarningCaption = "Aviso";

// Data type and range.
inline constexpr std::string_view kSaveFirst = "Guarde el fichero ó se perderán todos los datos";
inline constexpr std::string_view kEnterWorkName = "Introduzca nombre fichero";
inline constexpr std::string_view kEnterDataType = "Introduzca tipo de datos";
inline constexpr std::string_view kStartYearInvalid = "Año mínimo no válido";
inline constexpr std::string_view kYearRangeInvalid = "Rango de años no válidos";
inline constexpr std::string_view kEndYearInvalid = "Año máximo no válido";
inline constexpr std::string_view kEndYearTooLarge = "Año máximo excesivamente grande";
inline constexpr std::string_view kStartQuarterInvalid = "Trimestre mínimo no válido";
inline constexpr std::string_view kEndQuarterInvalid = "Trimestre máximo no válido";
inline constexpr std::string_view kStartMonthInvalid = "Mes mínimo no válido";
inline constexpr std::string_view kEndMonthInvalid = "Mes máximo no válido";
inline constexpr std::string_view kProposedWorkName = "PROYEC01";

// Panel dialogs.
inline constexpr std::string_view kEnterData = "Introduzca datos";
inline constexpr std::string_view kIndividualsAboveZero = "Individuos ha de ser mayor de cero";
inline constexpr std::string_view kPeriodAboveThousand = "Período ha de ser mayor de mil";
inline constexpr std::string_view kPeriodAbove1000 = "Período ha de ser mayor de 1000";
inline constexpr std::string_view kNoMorePeriods = "No se pueden introducir más periodos";
inline constexpr std::string_view kIndividualOrderInvalid = "Orden de individúo no correcto";
inline constexpr std::string_view kIndividualRepeated = "Individúo repetido";
inline constexpr std::string_view kNoMoreIndividuals = "No se pueden introducir más individúos";
inline constexpr std::string_view kListError = "Error al crear la lista";

// Sample.
inline constexpr std::string_view kInvalidDataType = "Tipo de datos no válidos";

}  // namespace tarsil::setup_text
