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
// A save refused before anything is written: the folder may not be written (%s the folder),
// or the name is a folder's (%s the path).
inline constexpr std::string_view kFolderNotWritable = "No se puede escribir en la carpeta: %s";
inline constexpr std::string_view kIsFolder = "Es una carpeta, no un fichero: %s";
inline constexpr std::string_view kOutOfMemory = "Falta Memoria";
inline constexpr std::string_view kWorkInProgress =
    "Existe un trabajo en curso.\t\nSus datos se perderán.\t\n¿Continuar?";
inline constexpr std::string_view kNoWorkInProgress = "No existe un trabajo en curso";

}  // namespace tarsil::workfile
