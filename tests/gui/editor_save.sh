#!/usr/bin/env bash
# What the series editor shows is what is saved and asked about, driven as a user would on an
# X display, the editor shown all the while:
# - a work with Y and X1, a series NUEVA typed in the third column with 5, 6 and 7, then
#   Archivo > Guardar: the file holds NUEVA;
# - 11 entered below NUEVA's values and 22 typed after it without Return, then Guardar: the
#   file holds both;
# - a code "51" typed in the fourth column: Archivo > Guardar and Datos > Editor de matrices
#   each show the editor's refusal and neither writes nor switches; Archivo > Salir asks first,
#   and its Yes shows the refusal with the code selected and the program open; Alt+F4's
#   Cancelar keeps it open; the code mended to Z51, Salir asks, Yes saves and ends;
# - a new work whose only series X was typed in the editor: Guardar como to a named pipe is
#   refused with no question and the pipe stays; Alt+F4 asks (Cancelar keeps the program), then
#   Yes saves it through the save dialog and ends;
# - a new work with a refused code typed in the editor: Alt+F4 asks, No ends without saving;
# - Escape on a code or a value, then Guardar, a wheel notch, the editor's Ayuda, Decimales or
#   Imprimir, or Alt+F4's Sí: the series and its values are saved as they were.
# The saved files are read back by the headless tool. Screenshots: editor-save.png (the grid
# before the save), editor-typed.png (after saving the 22 typed without Return),
# editor-refusal.png (the refusal of "51"), editor-refused-code.png (the grid on the refused code
# after Salir's Yes).
#
#   editor_save.sh <tarsil> <tarsil-headless> <folder>
set -u

program=$1
headless=$2
folder=$3

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

mkdir -p "$folder"
rm -f "$folder"/*.tr2

# The sum of a series of a saved work, as the headless tool computes it.
expect_sum() { expect_calculated "$1" "SUMSER($2)" "$3"; }

# Typed into the current cell of the editor and committed with Enter, one text after another.
enter() {
  local text
  for text in "$@"; do
    typed "$text"
    keys Return
  done
}

# A command of "Archivo" while the editor is shown: the editor's own menu takes Alt+A (Ayuda),
# so the menu is opened from its neighbour "Proced." and Left.
archivo() {
  focus "$main"
  keys alt+r Left Left Left
  keys "$1"
}

# Archivo > Guardar (or Salir) refused by the editor's check of the code "51".
expect_refusal() {
  local box
  box=$(wait_window '^Proceso cancelado$' "the refusal of the code 51 ($1)")
  [ "$1" != Guardar ] || snapshot root editor-refusal.png 0.5
  focus "$box"
  keys Return
  wait_gone '^Proceso cancelado$' "the refusal ($1)"
  expect_running "after the refusal ($1)"
}

start_session --window-manager-required "$headless"

new_work NUEVAS annual 1990 2009
process "SER Y = 1" "SER X1 = 2"
sleep 1
expect_no_window '^Proceso cancelado$' "running SER Y and SER X1"

# Datos > Editor de series: NUEVA in the third column, three values under it.
menu d e
sleep 1
keys Tab Tab
enter NUEVA 5 6 7
import -window root "$folder/editor-save.png" >/dev/null 2>&1

# Archivo > Guardar: the new work's first save asks for the file.
archivo g
saver=$(wait_window '^Guardar como$' "the save dialog")
focus "$saver"
typed "$folder/NUEVAS.tr2"
keys Return
wait_gone '^Guardar como$' "the save dialog"
sleep 1
expect_no_window '^Proceso cancelado$' "saving with the editor shown"
[ -s "$folder/NUEVAS.tr2" ] || fail "the work was not saved"
expect_sum "$folder/NUEVAS.tr2" NUEVA 18.0000
expect_sum "$folder/NUEVAS.tr2" Y 3.0000

# A value entered and one typed without Return in NUEVA's fourth and fifth rows: Guardar
# saves both, straight to the file, and the entry box then shows the saved value.
focus "$main"
keys Home Tab Tab Down Down Down Down
enter 11
typed 22
archivo g
sleep 1
expect_no_window '^Guardar como$' "the second save"
expect_no_window '^Proceso cancelado$' "saving a value typed without Return"
snapshot root editor-typed.png 0.5
expect_sum "$folder/NUEVAS.tr2" NUEVA 51.0000

# A code the name rule refuses, in the fourth column.
focus "$main"
keys Home Tab Tab Tab
enter 51 4
before=$(md5sum <"$folder/NUEVAS.tr2")
archivo g
expect_refusal Guardar
# Salir asks first: Yes would save the edits, so the refusal shows, the program stays and the
# grid selects the refused code; Cancelar at Alt+F4 keeps the program too.
archivo s
question=$(wait_window '^Aviso$' "the saving question at Salir with a refused code")
focus "$question"
keys s
expect_refusal Salir
snapshot root editor-refused-code.png 0.5
focus "$main"
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question at Alt+F4 with a refused code")
focus "$question"
keys alt+c
wait_gone '^Aviso$' "the saving question after Cancelar"
expect_no_window '^Proceso cancelado$' "Cancelar with a refused code"
expect_running "at Cancelar with a refused code"
# Datos > Editor de matrices, opened from its neighbour as Archivo is: refused the same way.
# "m" is also the letter of "Muestra actual": it selects the first of the two, Return opens it.
focus "$main"
keys alt+r Left
keys m Return
expect_refusal "Editor de matrices"
[ "$(md5sum <"$folder/NUEVAS.tr2")" = "$before" ] || fail "the refused work was written"

# The code mended: Salir asks; Yes saves straight to the file and ends.
focus "$main"
keys Home Tab Tab Tab
enter Z51
archivo s
question=$(wait_window '^Aviso$' "the saving question")
focus "$question"
keys s
wait_program_end || fail "the program did not end after the saving question"
expect_sum "$folder/NUEVAS.tr2" Z51 4.0000
expect_sum "$folder/NUEVAS.tr2" NUEVA 51.0000

# A new work whose only series is typed in the editor: the close keys ask.
start_program tarsil-solo.log
new_work SOLO annual 1990 2009
menu d e
sleep 1
enter X 1 2 3

# Archivo > Guardar archivo trabajo como, a named pipe chosen: the dialog does not offer it for
# replacing; the save refuses it, and it stays a pipe.
mkfifo "$folder/TUBO.tr2"
archivo t
saver=$(wait_window '^Guardar como$' "the save-as dialog")
focus "$saver"
typed "$folder/TUBO.tr2"
keys Return
box=$(wait_window '^Acceso a ficheros de trabajo$' "the refusal of the pipe, unasked")
focus "$box"
keys Return
wait_gone '^Acceso a ficheros de trabajo$' "the refusal of the pipe"
expect_no_window '^Guardar como$' "after the refusal of the pipe"
[ -p "$folder/TUBO.tr2" ] || fail "the pipe was replaced"
expect_running "after the refusal of the pipe"

focus "$main"
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question at Alt+F4")
focus "$question"
keys alt+c
wait_gone '^Aviso$' "the saving question after Cancelar"
sleep 0.5
expect_running "at Cancelar"
focus "$main"
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question at Alt+F4, again")
focus "$question"
keys s
saver=$(wait_window '^Guardar como$' "the save dialog of the closing question")
focus "$saver"
typed "$folder/SOLO.tr2"
keys Return
wait_program_end || fail "the program did not end after the closing save"
expect_sum "$folder/SOLO.tr2" X 6.0000

# A refused code in a new work's editor: Alt+F4 asks, and No ends the program unsaved.
start_program tarsil-no.log
new_work NADA annual 1990 2009
menu d e
sleep 1
enter 51 4
focus "$main"
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question at Alt+F4 in a new work with a refused code")
focus "$question"
keys n
wait_program_end || fail "the program did not end at No"
[ ! -e "$folder/NADA.tr2" ] || fail "No saved the work"

# Escape deletes nothing: in a work with GAP and OTRA, Escape on GAP's code followed by
# Archivo > Guardar, a wheel notch, the editor's Ayuda, Decimales and Imprimir, and Escape on
# one of GAP's values followed by a wheel notch, each saved and read back: GAP keeps its code
# and its 20 values. Escape on the code and Alt+F4's Sí save it whole and end the program.
start_program tarsil-escape.log
new_work HUECO annual 1990 2009
process "SER GAP = 2" "SER OTRA = 3"
sleep 1
expect_no_window '^Proceso cancelado$' "running SER GAP and SER OTRA"
menu d e
sleep 1
# The current cell is GAP's code: Escape, then the first save asks for the file.
keys Escape
archivo g
saver=$(wait_window '^Guardar como$' "the save dialog of HUECO")
focus "$saver"
typed "$folder/HUECO.tr2"
keys Return
wait_gone '^Guardar como$' "the save dialog of HUECO"
sleep 1
expect_no_window '^Proceso cancelado$' "saving after Escape on GAP's code"
expect_sum "$folder/HUECO.tr2" GAP 40.0000
expect_sum "$folder/HUECO.tr2" OTRA 60.0000
# After each road the keyboard is back on GAP's code (the commands reset the view; the wheel
# keeps the current cell).
saved_after() {
  archivo g
  sleep 1
  expect_no_window '^Proceso cancelado$' "saving after Escape and $1"
  expect_no_window '^Guardar como$' "saving after Escape and $1"
  expect_sum "$folder/HUECO.tr2" GAP 40.0000
  expect_sum "$folder/HUECO.tr2" OTRA 60.0000
}
wheel_notch() {
  xdotool mousemove --window "$main" 400 400 click 5
  sleep 0.5
}
focus "$main"
keys Escape
wheel_notch
saved_after "a wheel notch"
focus "$main"
keys Escape
keys alt+a
page=$(wait_window '^Ventana de Edición$' "the editor's help page after Escape")
close_window "$page" Escape '^Ventana de Edición$' "the editor's help page after Escape"
saved_after "Ayuda"
focus "$main"
keys Escape
keys alt+d
dialog=$(wait_window '^Formato decimal$' "the decimals dialog after Escape")
close_window "$dialog" Return '^Formato decimal$' "the decimals dialog after Escape"
saved_after "Decimales"
focus "$main"
keys Escape
keys alt+i
listing=$(wait_window '^Selección de series$' "the listing selection after Escape")
close_window "$listing" Escape '^Selección de series$' "the listing selection after Escape"
saved_after "Imprimir"
# A value: GAP's first, Escape and a wheel notch; it stays 2.
focus "$main"
keys Home Down
keys Escape
wheel_notch
saved_after "a wheel notch on a value"
# Escape on the code, then Alt+F4 and its Sí: saved whole, and the program ends.
focus "$main"
keys Home
keys Escape
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question at Alt+F4 after Escape")
focus "$question"
keys s
wait_program_end || fail "the program did not end after Sí"
expect_sum "$folder/HUECO.tr2" GAP 40.0000
expect_sum "$folder/HUECO.tr2" OTRA 60.0000
exit 0
