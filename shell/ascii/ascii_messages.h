// The texts of the ASCII transfer.
#pragma once

#include <string_view>

namespace tarsil::ascii_text {

inline constexpr std::string_view kCancelled = "Proceso cancelado";
inline constexpr std::string_view kWarning = "Aviso";
inline constexpr std::string_view kInvalidDataType = "Tipo de datos no válidos";
inline constexpr std::string_view kReplaceSeries = "Existen Series ¿Desea sustituirlas?";
inline constexpr std::string_view kInvalidOptions = "Opciones no válidas";
inline constexpr std::string_view kBadFileName = "Nombre archivo incorrecto";
inline constexpr std::string_view kCannotOpen = "Error al abrir el archivo";
inline constexpr std::string_view kOverwrite = "El archivo ya existe ¿Sobreescribir?";
inline constexpr std::string_view kValueTooWide = "Valor demasiado grande para el campo: %s";
inline constexpr std::string_view kNotText = "El archivo no es de texto";
inline constexpr std::string_view kNoData = "No hay datos";
// A failure to get memory while reading or importing: the work is as it was.
inline constexpr std::string_view kOutOfMemory = "Falta memoria";
// A code refused by the import, followed directly by the code (as the series editor says it).
inline constexpr std::string_view kInvalidCode = "Código de serie no válido:";
inline constexpr std::string_view kRepeatedCodes = "Códigos repetidos : ";
inline constexpr std::string_view kMatrixCode = "Código de serie no válido, igual a matriz:";
inline constexpr std::string_view kScalarCode = "Código de serie no válido, igual a escalar:";
// What an import left out, under "Aviso", one line each.
inline constexpr std::string_view kSeriesLeftOut =
    "No se han importado %d series: no caben en el trabajo";
inline constexpr std::string_view kRecordsLeftOut =
    "No se han importado %d registros: fuera de la muestra";
inline constexpr std::string_view kValuesLeftOut =
    "No se han importado %d datos sin código de serie";
inline constexpr std::string_view kRecordsCut =
    "No se ha importado el final de %d registros demasiado largos";
// Cells an import could not read whole, under "Aviso" after the import, one line per kind:
// how many, and the series and observation of the first.
inline constexpr std::string_view kTextCells =
    "Celdas con texto, leídas como dato ausente: %d (la primera: serie %s, observación %s)";
inline constexpr std::string_view kOutOfRangeCells =
    "Números fuera de rango, leídos como dato ausente: %d (el primero: serie %s, observación %s)";
inline constexpr std::string_view kTrailingCells =
    "Números seguidos de otros caracteres, leído solo el número: %d (el primero: serie %s, "
    "observación %s)";
inline constexpr std::string_view kPastLineEndCells =
    "Campos que empiezan después del final de la línea, leídos como dato ausente: %d (el "
    "primero: serie %s, observación %s)";
// Codes longer than 8 characters are cut: how many, then each as read and as stored.
inline constexpr std::string_view kCutCodes = "Códigos de más de 8 caracteres, cortados: %d (%s)";
inline constexpr std::string_view kCutCodesEqual = "Códigos iguales al cortarlos a 8 caracteres: ";
// Labels and periods with characters the work file cannot hold: how many, the first as read
// and as stored.
inline constexpr std::string_view kReplacedTexts =
    "Textos con caracteres que el fichero de trabajo no puede guardar, guardados con \"?\": "
    "%d (el primero: \"%s\", guardado como \"%s\")";
// After "No hay datos", what the file held, one line each.
inline constexpr std::string_view kNoRecords = "El archivo no tiene registros";
inline constexpr std::string_view kOnlyCodeRecord = "El archivo solo tiene el registro de códigos";
inline constexpr std::string_view kRecordsOutsideSample =
    "Los %d registros de datos quedan fuera de la muestra";
inline constexpr std::string_view kNoSeriesCells = "Los registros no tienen celdas de series";
inline constexpr std::string_view kNoDelimitedSeriesCells =
    "Los registros no tienen celdas de series entre delimitadores";
inline constexpr std::string_view kTextCellsHeld =
    "Celdas de series con texto, no números: %d (la primera: serie %s, observación %s: %s)";
inline constexpr std::string_view kOutOfRangeCellsHeld =
    "Celdas de series con números fuera de rango: %d (la primera: serie %s, observación %s: %s)";
inline constexpr std::string_view kEmptyCellsHeld = "Celdas de series vacías: %d";
inline constexpr std::string_view kDelimitedNumbers =
    "Si los números están entre delimitadores, elija \"Etiquetas y series\" en el formato "
    "variable";
// An export that cannot be read back with its own options: the cell of %s (a series, or
// the label of an observation) holds the separator or the delimiter.
inline constexpr std::string_view kSeparatorInCell = "Separador no válido para %s";
inline constexpr std::string_view kDelimiterInCell = "Delimitador no válido para %s";
// An export cell that would vanish on import: %s says which ("La etiqueta de 2 está vacía").
inline constexpr std::string_view kEmptyCell = "%s: con el separador blanco se perdería al importar";

inline constexpr std::string_view kImportCaption = "Importación de Series";
inline constexpr std::string_view kExportCaption = "Exportación de Series";
inline constexpr std::string_view kImportVariableCaption = "Importación de Series: Formato variable";
inline constexpr std::string_view kExportVariableCaption = "Exportación de Series: Formato variable";
inline constexpr std::string_view kImportFixedCaption = "Importación de Series: Formato fijo";
inline constexpr std::string_view kExportFixedCaption = "Exportación de Series: Formato fijo";

// The fixed-format field checks.
inline constexpr std::string_view kNoCode = "Introduzca nombre de serie";
inline constexpr std::string_view kNoSuchSeries = "Nombre de serie no existe";
inline constexpr std::string_view kLabelsFirst = "Las Etiquetas deben estar en el primer campo";
inline constexpr std::string_view kPeriodFirst = "El período debe estar en el primer campo";
inline constexpr std::string_view kIndividualsFirst = "Los individúos deben estar en el primer campo";
inline constexpr std::string_view kLabelsFirstOrThird =
    "Las Etiquetas deben estar en el primer ó tercer campo";
inline constexpr std::string_view kRepeatedCode = "Nombre de serie repetido";
inline constexpr std::string_view kTypeAOrN = "Tipo debe ser 'A' ó 'N'";
inline constexpr std::string_view kTypeAnyPanel = "Tipo debe ser 'A','N','P' ó 'I'";
inline constexpr std::string_view kTypeN = "Tipo debe ser 'N'";
inline constexpr std::string_view kTypeInvalid = "Tipo no válido";
inline constexpr std::string_view kBadStart = "Posición de inicio no válida";
inline constexpr std::string_view kBadLength = "Longitud no válida";
inline constexpr std::string_view kTooManySeries = "Demasiadas Series";
inline constexpr std::string_view kTypeA = "Tipo debe ser 'A'";
inline constexpr std::string_view kTypeP = "Tipo debe ser 'P'";
inline constexpr std::string_view kTypeI = "Tipo debe ser 'I'";
inline constexpr std::string_view kListError = "Error al crear la lista de series";
inline constexpr std::string_view kNoFields = "Introduzca datos";
inline constexpr std::string_view kSecondIndividuals = "El segundo campo deben ser los individuos";
inline constexpr std::string_view kFirstPeriod = "El primer campo debe ser el período";
inline constexpr std::string_view kSecondPeriod = "El segundo campo debe ser el período";
inline constexpr std::string_view kFirstIndividuals = "El primer campo deben ser los individuos";

}  // namespace tarsil::ascii_text
