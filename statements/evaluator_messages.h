// User texts of the expression evaluator and its stores.
#pragma once

#include <string_view>

namespace tarsil::evaluator_text {

inline constexpr std::string_view kCancelled = "Proceso cancelado";
inline constexpr std::string_view kCancelledCapital = "Proceso Cancelado";
inline constexpr std::string_view kResultCaption = "Resultado";
inline constexpr std::string_view kUnknownFunction = "Función desconocida [";  // + token + "]"
inline constexpr std::string_view kTooManyParentheses = "Demasiados parentesis";
inline constexpr std::string_view kCalculationError = "Error en los calculos";
inline constexpr std::string_view kDeleteScalars = "Borre algunos escalares";
inline constexpr std::string_view kMissingValues = "Existen valores missing";

}  // namespace tarsil::evaluator_text
