#!/usr/bin/env bash
# Drives the series and matrix editors of the real program under a window manager, by keyboard
# and mouse, as a user would:
#   - a work, then a quarterly work typed over the data-type dialogs' remembered texts;
#   - "Editor de series": a code and twenty values typed down a column (the grid pages down by
#     itself), a second column reached by Tab, a value corrected after the arrow keys, values
#     typed over values (one with a decimal comma), "Borrar todas las series" answered with
#     its default No, a cell picked with the mouse, the vertical scroll bar clicked, the
#     window resized, "Decimales" opened and closed: the keyboard is back in the grid after it;
#   - "Editor de matrices": a 3 x 3 matrix A typed row by row with Tab, Shift+Tab and Enter
#     (Shift+Tab right after typing moves forward, among the cells back), saved; "MAT B = A$"
#     and "SER MEDIA = MEDSER(X)" run on what was typed;
#   - "Relación de series": a series deleted from the list;
#   - the work saved as <folder>/EDIT.tr2 (editor_test.cpp reads it back).
#
#   editor.sh <tarsil> <folder>
#
# Screenshots go to <folder>: range-reopened.png, editor-typed-over.png, editor-delete-all.png,
# editor-series.png, editor-help.png, editor-resized.png, editor-matrix.png, element-list.png.
set -u

program=$1
folder=$2
file="$folder/EDIT.tr2"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

# The display's size when the script began, given back at its end.
screen_size=$(xrandr 2>/dev/null | sed -n 's/.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
screen_resized=
screen_smaller() {
  [ -n "$screen_size" ] || return 1
  xrandr --newmode "800x600" 40 800 840 968 1056 600 601 605 628 >/dev/null 2>&1
  xrandr --addmode screen 800x600 >/dev/null 2>&1
  xrandr -s 800x600 >/dev/null 2>&1 || return 1
  screen_resized=1
}
restore_screen() {
  [ -z "$screen_resized" ] || xrandr -s "$screen_size" >/dev/null 2>&1
  screen_resized=
}

at_finish() { restore_screen; }

# A click at a place of the main window's client area, in its pixels.
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.3
}

# Statements, one a line, typed over the statement window's text and run with "Procesar".
run_statements() {
  local what="$*"
  focus "$main"
  keys ctrl+a
  process "$@"
  sleep 1
  expect_no_window '^Proceso cancelado$' "running $what"
  expect_no_window '^Aviso$' "running $what"
}

start_session --window-manager-required xprop xwininfo

# A first work; Datos > Tipo de datos again opens with its name, type and range, each field's
# text selected as it gets the keyboard: what is typed replaces it. The quarterly work from
# 1990.1 to 1994.4 is made so, and a series to delete later.
new_work PRIMERO quarterly 1980.1 1985.4
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog opened again")
focus "$dialog"
typed "EDIT"
keys Return
range=$(wait_window '^Tipo de Datos: Trimestral$' "the quarterly range dialog opened again")
focus "$range"
snapshot "$range" range-reopened.png 0.3
typed "1990.1"
keys Tab
typed "1994.4"
keys Return
wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
wait_window '^Tarsil: EDIT$' "the title of the new work" >/dev/null
run_statements "SER BORRA = 1"

# Datos > Editor de series: the first code cell (BORRA's) has the keyboard; Tab goes to the
# next column's code.
menu d e
sleep 1
keys Tab
typed "X"
keys Return
# Twenty values down the column: past the sixteenth row the grid pages down by itself.
for v in $(seq 1 20); do
  typed "$v"
  keys Return
done
# Re Pág goes back to the top; Y in the third column, 2.5 corrected to 4 after the arrows.
keys Prior
keys Tab Tab
typed "Y"
keys Return
typed "2.5"
keys Return
keys minus
typed "1"
keys Return
keys Up Up
typed "4"
keys Return
# Values typed over values: 391.80 over 317.6 (whose full text nearly fills the entry box)
# and 1,5 with a comma over 14 replace them whole.
keys Down
typed "317.6"; keys Return
typed "14"; keys Return
keys Up Up
typed "391.80"; keys Return
typed "1,5"
snapshot "$main" editor-typed-over.png 0.5
keys Return

# Miscelánea > Borrar todas las series asks first; Return answers its default, No, and every
# series stays.
keys alt+m
keys b
question=$(wait_window '^Aviso$' "the question before deleting every series")
snapshot "$question" editor-delete-all.png 0.5
keys Return
wait_gone '^Aviso$' "the question before deleting every series"
expect_active "$main" "main window after the question"

# "Decimales" (Alt+D, the editor's own menu before the main window's "Datos"), answered with
# Enter. The keyboard is back in the grid after the dialog: X's third value becomes 30.
keys alt+d
dialog=$(wait_window '^Formato decimal$' "the decimals dialog of the editor's menu")
focus "$dialog"
keys Return
wait_gone '^Formato decimal$' "the decimals dialog"
expect_active "$main" "main window after the decimals dialog"
keys Tab Down Down Down
typed "30"
keys Return
snapshot "$main" editor-series.png 0.5

# The editor's help page (Alt+A, before the main window's "Archivo"), closed with Escape.
keys alt+a
page=$(wait_window '^Ventana de Edición$' "the editor's help page")
focus "$page"
snapshot "$page" editor-help.png 0.5
keys Escape
wait_gone '^Ventana de Edición$' "the editor's help page"
expect_active "$main" "main window after the help page"

# The mouse: a click in the vertical scroll bar's trough pages down to 1994.1; a click on
# X's cell of 1994.4 (the fourth row) and 50 typed there.
geometry=$(xdotool getwindowgeometry --shell "$main") || fail "no geometry of the main window"
eval "$geometry"
click_at $((WIDTH - 8)) $((HEIGHT - 60))
click_at 260 223  # X is the second column of values
typed "50"
keys Return
keys Prior

# The screen made smaller (the main window stays maximised, so this is how the editor's window
# changes size): the grid keeps its cells, its current cell and the keyboard.
if command -v xrandr >/dev/null 2>&1 && screen_smaller; then
  snapshot "$main" editor-resized.png 1.5
  keys Tab Down
  typed "2"
  keys Return
  restore_screen
  sleep 1.5
else
  # No resizable screen: X's first value is typed without it.
  keys Tab Down
  typed "2"
  keys Return
fi

# Miscelánea > Salir closes the editor; the codes and values pass their checks.
keys alt+m
keys s
sleep 0.5
expect_no_window '^Proceso cancelado$' "closing the series editor"
# Y's values made the sample 1990.1-1990.4: MUEST gives the statement the whole work.
run_statements "MUEST 1990.1 1994.4" "SER MEDIA = MEDSER(X)"

# Datos > Editor de matrices ("m" also marks "Muestra actual": Enter takes the first); the
# name box has the keyboard; A typed row by row.
menu d m
keys Return
sleep 1
typed "A"
keys Return
typed "1"; keys Tab
typed "2"; keys Tab
typed "3"; keys Return
# Shift+Tab right after typing is seen by the entry box, not by the cells: it stores the 6 and
# moves on to the fourth column. Pressed among the cells it goes back; released there, the
# next Tab goes forward again.
typed "6"; keys shift+Tab
keys shift+Tab shift+Tab shift+Tab Tab
typed "5"; keys Return
keys Up shift+Tab
typed "4"; keys Return
typed "7"; keys Tab
typed "8"; keys Tab
typed "10"; keys Return
snapshot "$main" editor-matrix.png 0.5
keys alt+m
keys s  # Salvar matriz
sleep 0.5
expect_no_window '^Proceso cancelado$' "saving the matrix A"
keys alt+m
keys l  # Salir
sleep 0.5
run_statements "MAT B = A$"

# Datos > Relación de series: BORRA (the first line, selected by the arrows) deleted with the
# "Borrar" button; Escape closes the list.
menu d r
list=$(wait_window '^Relación de series$' "the list of series")
focus "$list"
keys Down Up
snapshot "$list" element-list.png 0.5
keys Tab Tab space
sleep 0.5
expect_no_window '^Proceso cancelado$' "deleting BORRA"
close_window "$list" Escape '^Relación de series$' "the list of series"

# Archivo > Guardar archivo trabajo como: the work saved to its file.
menu a t
saver=$(wait_window '^Guardar|^Save' "the save dialog")
focus "$saver"
typed "$file"
keys Return
wait_gone '^Guardar|^Save' "the save dialog"
sleep 1
[ -s "$file" ] || fail "no work file at $file after the save"
expect_running
exit 0
