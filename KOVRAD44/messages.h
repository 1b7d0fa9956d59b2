// Texts of the work-file library.
#pragma once

#include <string_view>

namespace tarsil::workfile {

inline constexpr std::string_view kFileCaption = "Acceso a ficheros de trabajo";
inline constexpr std::string_view kQuestionCaption = "Acceso a ficheros";
inline constexpr std::string_view kCancelledCaption = "Proceso cancelado";
inline constexpr std::string_view kReadError = "Error de lectura";
inline constexpr std::string_view kCannotCreate = "No se puede crear el fichero: %s";
inline constexpr std::string_view kWriteError = "Error de escritura: %s";
inline constexpr std::string_view kOutOfMemory = "Falta Memoria";
inline constexpr std::string_view kWorkInProgress =
    "Existe un trabajo en curso.\t\nSus datos se perderán.\t\n¿Continuar?";
inline constexpr std::string_view kNoWorkInProgress = "No existe un trabajo en curso";

}  // namespace tarsil::workfile
