// Texts of the work-file library.
#pragma once

#include <string_view>

#include "platform/file_dialog.h"

namespace tarsil::workfile {

inline constexpr std::string_view kFileCaption = "Acceso a ficheros de trabajo";
inline constexpr std::string_view kQuestionCaption = "Acceso a ficheros";
inline constexpr std::string_view kCancelledCaption = "Proceso cancelado";
inline constexpr std::string_view kReadError = "Error de lectura";
// A text file the system failed to read (%s the file), as a failed write is said.
inline constexpr std::string_view kReadFailure = "Error de lectura: %s";
inline constexpr std::string_view kCannotCreate = "No se puede crear el fichero: %s";
inline constexpr std::string_view kWriteError = "Error de escritura: %s";
// A write that failed for a cause the user can act on, said in the same words by every writer
// (%s the file): the disk is full, the user's disk quota is used up, the file would pass the
// largest size this process may write.
inline constexpr std::string_view kNoSpace = "No queda espacio en el disco: %s";
inline constexpr std::string_view kQuotaExceeded = "Cuota de disco excedida: %s";
inline constexpr std::string_view kFileTooLarge =
    "El fichero supera el tamaño máximo permitido: %s";
// A save the file system refuses for a cause of the name or the file, said in the same words by
// every writer at whatever step the system gives it (%s the file): a name the folder's file
// system cannot hold (a character or a length that FAT or exFAT refuse); a file in use (a
// file mounted over the name, or held open where the share forbids replacing it); a path
// longer than the system opens, refused before writing since the file could not be read back.
inline constexpr std::string_view kInvalidName = "Nombre de fichero no válido en esa carpeta: %s";
inline constexpr std::string_view kFileInUse = "El fichero está en uso: %s";
inline constexpr std::string_view kPathTooLong = "La ruta del fichero es demasiado larga: %s";
// A work that holds two series of one name is not saved (%s the name): the file could not
// be read back.
inline constexpr std::string_view kRepeatedSeries = "Dos series con el mismo código: %s";
// A save refused before anything is written, the same for every file the program saves: the
// folder may not be written (%s the folder); the name is a folder's, a named pipe's, a
// device's or a socket's (%s the node, which stays as it is); the file is another user's in a
// folder that lets only owners replace their files (%s the file); a link of another user in a
// folder anyone may write, that would take the save to a file of its choosing (%s the link,
// which stays as it is, as does the file it names).
inline constexpr std::string_view kFolderNotWritable = "No se puede escribir en la carpeta: %s";
inline constexpr std::string_view kIsFolder = "Es una carpeta, no un fichero: %s";
inline constexpr std::string_view kIsPipe = "Es una tubería, no un fichero: %s";
inline constexpr std::string_view kIsDevice = "Es un dispositivo, no un fichero: %s";
inline constexpr std::string_view kIsSocket = "Es un socket, no un fichero: %s";
inline constexpr std::string_view kOtherOwnersFile =
    "El fichero es de otro usuario y la carpeta no permite sustituirlo: %s";
inline constexpr std::string_view kOtherOwnersLink =
    "El enlace es de otro usuario y la carpeta no permite seguirlo: %s";
// A file the save may not replace, said in the same words by every writer (%s the file, which
// stays as it is): marked append-only or immutable by the file system; the user's own file
// without permission to write it; another user's file the user may not write; a name that,
// when the new file was ready, no longer held what the save had found there.
inline constexpr std::string_view kAppendOnly =
    "El fichero está marcado para solo añadir datos: %s";
inline constexpr std::string_view kImmutable = "El fichero está marcado como inmutable: %s";
inline constexpr std::string_view kReadOnly = "El fichero es de solo lectura: %s";
inline constexpr std::string_view kOtherUsersFile =
    "El fichero es de otro usuario y no tiene permiso para escribirlo: %s";
inline constexpr std::string_view kNameChanged =
    "El nombre del fichero ha cambiado durante la grabación: %s";
// A path that leads to no folder, said before anything is written by every writer: a folder
// of the path that does not exist (%s that folder); a name of the path, where a folder belongs,
// that holds a file (%s the path); more symbolic links than the system follows, as a loop of
// them takes (%s the path).
inline constexpr std::string_view kFolderMissing = "La carpeta no existe: %s";
inline constexpr std::string_view kNotAFolder = kPathNotAFolder;  // the open dialogs' too
inline constexpr std::string_view kTooManyLinks = kPathTooManyLinks;
// A save that replaced the file where the file system would not give the new file the old
// one's permissions (a share that refuses to change them): the file, the permissions it has
// now and those it had, each as "rw-r--r-- (0644)". Shown once, under kSaveNoticeCaption with
// the warning icon, by every writer; the save succeeded.
inline constexpr std::string_view kModeNotKept =
    "El fichero se ha guardado, pero la carpeta no permite conservar sus permisos: %s tiene "
    "ahora %s en lugar de %s";
inline constexpr std::string_view kSaveNoticeCaption = "Aviso";
inline constexpr std::string_view kOutOfMemory = "Falta Memoria";
inline constexpr std::string_view kWorkInProgress =
    "Existe un trabajo en curso.\t\nSus datos se perderán.\t\n¿Continuar?";
inline constexpr std::string_view kNoWorkInProgress = "No existe un trabajo en curso";

}  // namespace tarsil::workfile
