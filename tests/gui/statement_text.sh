#!/usr/bin/env bash
# The statement text, driven as a user would on an X display, behind the series and matrix
# editors and on its own:
# - statements loaded from a file (Util. > Abrir fichero sentencias), their first line
#   "SER OCULTA = 1" copied and left selected, then the series editor and the matrix editor
#   opened in turn, and in each every command of the menu "Edición" (Deshacer, Cortar, Copiar,
#   Pegar) tried from the keyboard (the editor's own menu takes Alt+I, so the menu is opened
#   from its neighbour "Proced." and Left), Proced. > Procesar, Util. > Imprimir selección and
#   Util. > Abrir and Añadir fichero sentencias. All are unavailable there: after each editor
#   closes, the statements saved with Util. > Guardar fichero sentencias are the loaded ones,
#   unchanged; the work saved holds no series OCULTA; nothing reached the printer. The editor's Proced. menu is kept as a
#   screenshot (proced-in-editor.png).
# - with the statement text back, Procesar and Imprimir selección work again on that line;
# - Deshacer after typing takes back the whole run of typing ("ABCDE FG", "XYZ", capitals
#   typed with Shift), and after a key that moved the caret only the typing since.
#
#   statement_text.sh <tarsil> <folder>
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

loaded="$folder/sentencias.txt"
mkdir -p "$folder"
rm -f "$folder"/guardadas_*.txt
rm -f "$folder"/OCU*.tr2
printf 'SER OCULTA = 1\nSER X = TEND\nSER Y = 2 + 3 * X\nMC Y 1 X\n' >"$loaded"

start_session --window-manager-required --printer TarsilStatementTextPDF

new_work FRASES annual 1990 2009

# Util. > Abrir fichero sentencias.
menu u a
opener=$(wait_window '^Abrir' "the statement file's open dialog")
focus "$opener"
typed "$loaded"
keys Return
wait_gone '^Abrir' "the statement file's open dialog"
sleep 1
expect_no_window '^Aviso$' "loading the statements"
# Its first line copied, so that Pegar has something to paste, and left selected, so that
# Procesar and Imprimir selección have something to run and print.
focus "$main"
keys ctrl+Home shift+End
menu i o
printed_before=$(pdf_list)

# The saved statements must be the loaded ones, or the text given (line ends aside).
expect_statements() {
  local saved="$folder/guardadas_$1.txt" saver expected=${2:-}
  menu u g
  saver=$(wait_window '^Guardar' "the statement file's save dialog")
  focus "$saver"
  typed "$saved"
  keys Return
  wait_gone '^Guardar' "the statement file's save dialog"
  sleep 1
  [ -f "$saved" ] || fail "the statements were not saved ($1)"
  if [ -z "$expected" ]; then expected=$(tr -d '\r' <"$loaded"); fi
  diff <(printf '%s\n' "$expected" | sed -e '$a\') <(tr -d '\r' <"$saved" | sed -e '$a\') >&2 ||
    fail "the statements are not those expected ($1)"
}

# Archivo > Guardar archivo trabajo como: the work saved under the name given, each time a new
# file; holds_oculta says whether that file holds a series named OCULTA.
save_work() {
  local file="$folder/OCU$1.tr2" saver
  menu a t
  saver=$(wait_window '^Guardar' "the work's save dialog")
  focus "$saver"
  typed "$file"
  keys Return
  wait_gone '^Guardar' "the work's save dialog"
  sleep 1
  [ -s "$file" ] || fail "the work was not saved to $file"
}
holds_oculta() { grep -q OCULTA "$folder/OCU$1.tr2"; }

# Each command of "Edición" tried while an editor is shown.
try_edit_commands() {
  local letter
  for letter in d c o p; do
    focus "$main"
    keys alt+r Left Left
    keys "$letter"
    sleep 0.3
    keys Escape
    keys Escape
    expect_running "after Edición in the $1 editor"
  done
  # Proced. > Procesar, and Util. > Imprimir selección: greyed, and their letters do nothing.
  focus "$main"
  keys alt+r
  sleep 0.5
  [ "$1" != series ] || import -window root "$folder/proced-in-editor.png" >/dev/null 2>&1
  keys p
  sleep 0.5
  keys Escape Escape
  focus "$main"
  keys alt+u i
  sleep 1
  keys Escape Escape
  expect_no_window '^Proceso cancelado$' "Procesar and Imprimir selección in the $1 editor"
  expect_no_window '^Aviso$' "Procesar and Imprimir selección in the $1 editor"
  expect_running "after Procesar and Imprimir selección in the $1 editor"
  # Util. > Abrir and Añadir fichero sentencias: greyed too, no file dialog comes.
  for letter in a d; do
    focus "$main"
    keys alt+u "$letter"
    sleep 1
    expect_no_window '^Abrir' "Util. > $letter of the statement files in the $1 editor"
    keys Escape Escape
  done
  expect_running "after Abrir and Añadir fichero sentencias in the $1 editor"
}

for editor in series matrices; do
  # Datos > Editor de series / Editor de matrices.
  # ("m" also marks "Muestra actual": Enter takes the first.)
  if [ "$editor" = series ]; then menu d e; else menu d m; keys Return; fi
  sleep 1
  try_edit_commands "$editor"
  # Miscelánea > Salir.
  focus "$main"
  keys alt+m
  if [ "$editor" = series ]; then keys s; else keys l; fi
  sleep 1
  expect_no_window '^Proceso cancelado$' "closing the $editor editor"
  expect_statements "$editor"
done
save_work 1
holds_oculta 1 && fail "Procesar ran the statements hidden by an editor"
if [ "$printing" = 1 ]; then
  sleep 2
  [ -z "$(comm -13 <(echo "$printed_before") <(pdf_list))" ] ||
    fail "Imprimir selección printed the statements hidden by an editor"
fi

# The statement text shown again: its selected first line runs and prints.
focus "$main"
keys ctrl+Home shift+End
menu r p
sleep 1
expect_no_window '^Proceso cancelado$' "running the first line"
save_work 2
holds_oculta 2 || fail "Procesar did not run the selected line"
if [ "$printing" = 1 ]; then
  printed_before=$(pdf_list)
  focus "$main"
  keys ctrl+Home shift+End
  menu u i
  wait_for_pdf "$printed_before" >/dev/null
fi

# Deshacer takes back the whole last run of typing, and only it.
loaded_text=$(tr -d '\r' <"$loaded")
# (The loaded text ends without a line end: the run begins with one.)
focus "$main"
keys ctrl+End Return
typed "ABCDE FG"
expect_statements tecleado "$loaded_text
ABCDE FG"
menu i d
expect_statements deshecho_1
focus "$main"
keys ctrl+End Return
typed "XYZ"
menu i d
expect_statements deshecho_2
# Deshacer again brings the run back.
menu i d
expect_statements rehecho "$loaded_text
XYZ"
# A key that moves the caret ends the run: only what was typed after it goes.
focus "$main"
keys ctrl+End
typed "AB"
keys Left
typed "C"
menu i d
expect_statements deshecho_3 "$loaded_text
XYZAB"
expect_running
exit 0
