#!/usr/bin/env bash
# The statement text behind the series and matrix editors, driven as a user would on an X
# display: statements loaded from a file (Util. > Abrir fichero sentencias), their first line
# copied, then the series editor and the matrix editor opened in turn, and in each every
# command of the menu "Edición" tried (Deshacer, Cortar, Copiar, Pegar), reached from the
# keyboard (the editor's own menu takes Alt+I, so the menu is opened from its neighbour
# "Proced." and Left). The commands are unavailable there; after each editor closes, the
# statements saved with Util. > Guardar fichero sentencias are the loaded ones, unchanged.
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
printf 'SER X = TEND\nSER Y = 2 + 3 * X\nMC Y 1 X\n' >"$loaded"

start_session --window-manager-required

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
# Its first line copied, so that Pegar has something to paste.
focus "$main"
keys ctrl+Home shift+End
menu i o
keys ctrl+End

# The saved statements must be the loaded ones (line ends aside).
expect_statements() {
  local saved="$folder/guardadas_$1.txt" saver
  menu u g
  saver=$(wait_window '^Guardar' "the statement file's save dialog")
  focus "$saver"
  typed "$saved"
  keys Return
  wait_gone '^Guardar' "the statement file's save dialog"
  sleep 1
  [ -f "$saved" ] || fail "the statements were not saved ($1)"
  diff <(tr -d '\r' <"$loaded" | sed -e '$a\') <(tr -d '\r' <"$saved" | sed -e '$a\') >&2 ||
    fail "the statements changed behind the $1 editor"
}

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
expect_running
exit 0
