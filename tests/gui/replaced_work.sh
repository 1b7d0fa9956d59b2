#!/usr/bin/env bash
# An editor left open while the work under it is replaced, driven as a user would on an X
# display; each time the editor is moved first (a page or two down, a column or two right):
# - the series editor over ESC (GAP, OTRA, TERCERA), then Archivo > Abrir ANCHO (S01..S05):
#   the grid shows ANCHO from its first code at once; X1 typed over S01's code and 77 below it
#   go to S01's first observation;
# - the same editor, moved again, then Datos > Tipo de datos (a new quarterly work TRIM): the
#   grid starts at 2000.1; a series X1 with 77 typed there;
# - moved again, then Util. > Importar de ASCII replacing the series: the grid starts at the
#   imported A1, and 77 typed under it is A1's first value;
# - the matrix editor over ESC, MZ typed (5 Tab 6, never stored) and the grid moved, then
#   Abrir ANCHO (the question answered Aceptar): the grid is blank at its name box; NM typed
#   there with 9 and stored: the opened work holds NM and not MZ;
# - MZ typed again and moved, then Tipo de datos: the new work gets neither;
# - MZ typed again and moved, then Importar: the import keeps the matrices, and MZ stored
#   after it is in the work beside A1.
# Each work is saved with Guardar como and read back by the headless tool. Screenshots:
# replaced-open.png, replaced-data-type.png, replaced-import.png (the series editor right after
# each command), replaced-matrix-open.png (the matrix editor right after Abrir).
#
#   replaced_work.sh <tarsil> <tarsil-headless> <folder>
set -u

program=$1
headless=$2
folder=$3

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

mkdir -p "$folder"
rm -f "$folder"/*.tr2

# The works to open, made by the headless tool: ESC and ANCHO, undated, 40 observations.
make_work() {
  local file=$1 statements="$folder/$2.txt"
  shift 2
  printf '%s\n' "$@" >"$statements"
  "$headless" --undated 40 --save "$file" "$statements" >"$folder/headless.log" 2>&1 ||
    fail "the headless tool could not make $file"
}
# The headless tool answers, or fails to, for an object the saved work does not hold.
expect_absent() {
  printf 'CAL %s\n' "$2" >"$folder/checks.txt"
  if "$headless" --work "$1" "$folder/checks.txt" 2>&1 | grep -q 'Resultado:'; then
    fail "$2 is in $1"
  fi
}

# A command of "Archivo", "Datos" or "Util." while an editor is shown: the editor's own menu
# takes Alt+A and Alt+D, so those are opened from their neighbour "Proced.".
archivo() {
  focus "$main"
  keys alt+r Left Left Left
  keys "$1"
}
datos() {
  focus "$main"
  keys alt+r Left
  keys "$1"
}

# Archivo > Abrir archivo trabajo with the file given, the question before it answered Aceptar.
open_work() {
  archivo a
  question=$(wait_window '^Acceso a ficheros$' "the question before the open")
  focus "$question"
  keys Return
  wait_gone '^Acceso a ficheros$' "the question before the open"
  opener=$(wait_window '^Abrir' "the open dialog")
  focus "$opener"
  typed "$1"
  keys Return
  wait_gone '^Abrir' "the open dialog"
  wait_window "^Tarsil: $2\$" "the title of the opened work" >/dev/null
  sleep 1
  expect_no_window '^Acceso a ficheros' "reading $1"
}

# Archivo > Guardar como, to the file given.
save_as() {
  archivo t
  saver=$(wait_window '^Guardar como$' "the save-as dialog")
  focus "$saver"
  typed "$1"
  keys Return
  wait_gone '^Guardar como$' "the save-as dialog"
  sleep 1
  expect_no_window '^Proceso cancelado$' "saving $1"
  [ -s "$1" ] || fail "$1 was not saved"
}

# Datos > Tipo de datos while an editor is shown: the warning (when the work holds series or a
# typed matrix), then a quarterly work of that name, 2000.1 to 2010.4.
new_quarterly_work() {
  datos t
  warning=$(wait_window '^Aviso$' "the warning before a new work")
  focus "$warning"
  keys Return
  wait_gone '^Aviso$' "the warning before a new work"
  dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
  focus "$dialog"
  keys ctrl+a
  typed "$1"
  keys Tab Down Down space Return
  range=$(wait_window '^Tipo de Datos: Trimestral$' "the quarterly range dialog")
  focus "$range"
  keys ctrl+a
  typed 2000.1
  keys Tab ctrl+a
  typed 2010.4
  keys Return
  wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
  wait_window "^Tarsil: $1\$" "the title of the new work" >/dev/null
  sleep 1
}

# Util. > Importar de ASCII of the file (";" between cells, codes in the first record), the
# question whether to replace the series answered Sí when the work holds some.
import_file() {
  focus "$main"
  keys alt+u
  keys m
  if [ "$2" = replacing ]; then
    question=$(wait_window '^Aviso$' "the question whether to replace the series")
    focus "$question"
    keys s
    wait_gone '^Aviso$' "the question whether to replace the series"
  fi
  chooser=$(wait_window '^Importación de Series$' "the import chooser")
  import_semicolon_file "$chooser"
  typed "$1"
  keys Return
  wait_gone '^Abrir' "the open dialog of the import"
  focus "$chooser"
  keys Return
  wait_gone '^Importación de Series$' "the import chooser"
  sleep 1
  expect_no_window '^Proceso cancelado$' "importing $1"
}

# The series editor moved: two pages down and a column right.
move_series_editor() {
  focus "$main"
  keys Next Next Tab
}
# The matrix editor with MZ typed from its name box (5 Tab 6, not stored), then moved: the
# grid a page down and its first row's cells walked right past the fifth column.
type_and_move_matrix() {
  focus "$main"
  typed MZ
  keys Return
  typed 5
  keys Tab
  typed 6
  keys Tab Next Tab Tab Tab Tab Tab
}

start_session --window-manager-required "$headless"

make_work "$folder/ESC.tr2" esc "SER GAP = 1" "SER OTRA = 2" "SER TERCERA = 3"
make_work "$folder/ANCHO.tr2" ancho "SER S01 = 11" "SER S02 = 12" "SER S03 = 13" \
  "SER S04 = 14" "SER S05 = 15"
printf 'A1;A2\n21;22\n23;24\n' >"$folder/NUEVAS.txt"

# The series editor through Abrir, Tipo de datos and Importar.
menu a a
opener=$(wait_window '^Abrir' "the open dialog of ESC")
focus "$opener"
typed "$folder/ESC.tr2"
keys Return
wait_window '^Tarsil: ESC$' "the title of ESC" >/dev/null
menu d e
sleep 1
move_series_editor
open_work "$folder/ANCHO.tr2" ANCHO
snapshot "$main" replaced-open.png 0.5
keys Escape
typed X1
keys Return Escape
typed 77
keys Return
save_as "$folder/ABIERTO.tr2"
expect_calculated "$folder/ABIERTO.tr2" "X1[1]" 77.0000
expect_calculated "$folder/ABIERTO.tr2" "SUMSER(X1)" 506.0000
expect_calculated "$folder/ABIERTO.tr2" "SUMSER(S02)" 480.0000

move_series_editor
new_quarterly_work TRIM
snapshot "$main" replaced-data-type.png 0.5
typed X1
keys Return
typed 77
keys Return
save_as "$folder/TRIM.tr2"
expect_calculated "$folder/TRIM.tr2" "X1[2000.1]" 77.0000
expect_calculated "$folder/TRIM.tr2" "SUMSER(X1)" 77.0000

move_series_editor
import_file "$folder/NUEVAS.txt" replacing
snapshot "$main" replaced-import.png 0.5
keys Down Escape
typed 77
keys Return
save_as "$folder/IMPORTADO.tr2"
expect_calculated "$folder/IMPORTADO.tr2" "A1[2000.1]" 77.0000
expect_calculated "$folder/IMPORTADO.tr2" "A1[2000.2]" 23.0000
expect_calculated "$folder/IMPORTADO.tr2" "SUMSER(A2)" 46.0000
expect_absent "$folder/IMPORTADO.tr2" "SUMSER(X1)"

# The matrix editor through the same three commands.
archivo s
question=$(wait_window '^Aviso$' "the saving question at Salir")
focus "$question"
keys n
wait_program_end || fail "the program did not end at No"
start_program tarsil-matrix.log
menu a a
opener=$(wait_window '^Abrir' "the open dialog of ESC, again")
focus "$opener"
typed "$folder/ESC.tr2"
keys Return
wait_window '^Tarsil: ESC$' "the title of ESC, again" >/dev/null
menu d m
keys Return
sleep 1
type_and_move_matrix
open_work "$folder/ANCHO.tr2" ANCHO
snapshot "$main" replaced-matrix-open.png 0.5
typed NM
keys Return
typed 9
keys Tab
keys alt+m
keys s  # Salvar matriz
sleep 0.5
expect_no_window '^Proceso cancelado$' "storing NM"
save_as "$folder/MATRIZ-ABIERTO.tr2"
expect_calculated "$folder/MATRIZ-ABIERTO.tr2" "NM[1,1]" 9.0000
expect_calculated "$folder/MATRIZ-ABIERTO.tr2" "SUMSER(S01)" 440.0000
expect_absent "$folder/MATRIZ-ABIERTO.tr2" "MZ[1,1]"

type_and_move_matrix
new_quarterly_work TRIM2
typed NT
keys Return
typed 8
keys Tab
keys alt+m
keys s
sleep 0.5
expect_no_window '^Proceso cancelado$' "storing NT"
save_as "$folder/MATRIZ-TRIM.tr2"
expect_calculated "$folder/MATRIZ-TRIM.tr2" "NT[1,1]" 8.0000
expect_absent "$folder/MATRIZ-TRIM.tr2" "MZ[1,1]"
expect_absent "$folder/MATRIZ-TRIM.tr2" "NM[1,1]"

type_and_move_matrix
import_file "$folder/NUEVAS.txt" appending
focus "$main"
keys alt+m
keys s  # MZ, kept through the import
sleep 0.5
expect_no_window '^Proceso cancelado$' "storing MZ after the import"
save_as "$folder/MATRIZ-IMPORTADO.tr2"
expect_calculated "$folder/MATRIZ-IMPORTADO.tr2" "MZ[1,2]" 6.0000
expect_calculated "$folder/MATRIZ-IMPORTADO.tr2" "NT[1,1]" 8.0000
expect_calculated "$folder/MATRIZ-IMPORTADO.tr2" "A1[2000.2]" 23.0000
exit 0
