#!/usr/bin/env bash
# Drives the real program on an X display with the keyboard, as a user would.
#
#   end_to_end.sh new  <tarsil> <folder>   a quarterly work "TRIM", statements X and Y run with
#                                          "Procesar", saved as <folder>/TRIM.tr2, then "Salir"
#   end_to_end.sh open <tarsil> <folder>   opens <folder>/TRIM.tr2, runs Z = Y - X, saves
#                                          (straight to the file), then "Salir"
#
# It runs without a window manager, and leaves the check for a display and tools to its
# caller (end_to_end_test.cpp).
set -u

phase=$1
program=$2
folder=$3
file="$folder/TRIM.tr2"
script="end_to_end ($phase)"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

# The file dialog: the path typed into its name box, then Enter.
answer_file_dialog() {
  local dialog
  dialog=$(wait_window "$1" "$2")
  focus "$dialog"
  typed "$file"
  keys Return
  wait_gone "$1" "$2"
}

# "Salir": the saving question is answered Yes (the default), the program ends.
quit_saving() {
  menu a s
  local question
  question=$(wait_window '^Aviso$' "the saving question")
  focus "$question"
  keys Return
  if ! wait_program_end; then
    expect_no_window '^Save As$|^Guardar' "a file dialog at the closing save"
    fail "the program did not end after the saving question"
  fi
}

case "$phase" in
  new)
    start_program "tarsil-$phase.log"
    # Datos > Tipo de datos: work name, the third type (quarterly), then its range.
    new_work TRIM quarterly 1990.1 1994.4
    # Two statements, both selected, then Proced. > Procesar.
    process "SER X = 1.5" "SER Y = X * 2"
    sleep 1
    expect_no_window '^Proceso cancelado$' "running the statements"
    # Archivo > Guardar: a new work asks for its file.
    menu a g
    answer_file_dialog '^Save As$|^Guardar' "saving the new work"
    [ -s "$file" ] || fail "no work file at $file after the save"
    quit_saving
    ;;
  open)
    start_program "tarsil-$phase.log"
    menu a a
    answer_file_dialog '^Open$|^Abrir' "opening the work"
    wait_window '^Tarsil: TRIM$' "the title of the opened work" >/dev/null
    expect_no_window '^Acceso a ficheros' "reading the work file"
    process "SER Z = Y - X"
    sleep 1
    expect_no_window '^Proceso cancelado$' "running a statement over the opened series"
    # Opened from its file: the save writes to it without a dialog.
    menu a g
    sleep 1
    expect_no_window '^Save As$|^Guardar' "saving the opened work"
    quit_saving
    ;;
  *)
    echo "usage: end_to_end.sh new|open <tarsil> <folder>" >&2
    exit 2
    ;;
esac
exit 0
