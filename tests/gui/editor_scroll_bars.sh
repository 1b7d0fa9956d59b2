#!/usr/bin/env bash
# A click on the editor's scroll bars leaves the keyboard in the grid, as a user finds it on an
# X display under a window manager: after each click on an arrow, in the trough or on the
# thumb of either bar, what is typed next (values, Tab, Return) lands in the current cell.
# - the series editor of a work with S1 to S7, all 0: a value typed and taken by the vertical
#   bar's arrow, then 12, Tab, 55, Return; then each arrow, the trough on both sides of the
#   thumb and the thumb of both bars, each followed by a value and Tab;
# - the matrix editor: M typed element by element between clicks on each arrow, the troughs
#   and the thumbs, saved with "Salvar matriz".
# The work is saved and read back by the headless tool. Screenshots: scroll-series.png (the
# grid after the vertical arrow and the typing), scroll-matrix.png.
#
#   editor_scroll_bars.sh <tarsil> <tarsil-headless> <folder>
set -u

program=$1
headless=$2
folder=$3

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

mkdir -p "$folder"
rm -f "$folder"/*.tr2

# One CAL expression's answer on the saved work.
expect_value() { expect_calculated "$folder/BARRAS.tr2" "$1" "$2"; }

# Places on the editor's scroll bars, in the main window's pixels: the window maximised on the
# display, the editor maximised in it. The style's bars are 14 pixels wide, each arrow 14 long;
# the vertical bar begins 55 pixels down, below the main menu, the editor's caption and its
# menu. A thumb at the start of its bar lies just after the arrow.
place_bars() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$main") || fail "no geometry of the main window"
  eval "$geometry"
  local bar=14 top=55
  v_x=$((WIDTH - bar / 2))
  v_up=$((top + bar / 2))
  v_down=$((HEIGHT - bar - bar / 2))
  v_thumb=$((top + bar + 12))
  v_trough_low=$((HEIGHT - bar - 60))
  h_y=$((HEIGHT - bar / 2))
  h_left=$((bar / 2))
  h_right=$((WIDTH - bar - bar / 2 - 1))
  h_thumb=$((bar + 50))
  h_trough_right=$((WIDTH - bar - 60))
}

click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.4
}
# A press on a thumb at (x, y), moved by the pixels given (across, down), and released there.
drag_thumb() {
  xdotool mousemove --window "$main" "$1" "$2" mousedown 1
  sleep 0.2
  xdotool mousemove --window "$main" $(($1 + $3)) $(($2 + $4))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}
# A value typed, and the keys given after it.
type_then() {
  typed "$1"
  shift
  keys "$@"
}

start_session --window-manager-required "$headless"
new_work BARRAS annual 1901 2000
process "SER S1 = 0" "SER S2 = 0" "SER S3 = 0" "SER S4 = 0" "SER S5 = 0" "SER S6 = 0" \
  "SER S7 = 0"
sleep 1
expect_no_window '^Proceso cancelado$' "running the SER statements"

# Datos > Editor de series: S1's code is current. Each step names the current cell it leaves.
menu d e
sleep 1
place_bars
focus "$main"
keys Down                                 # S1 in 1901
typed 66
click_at "$v_x" "$v_down"                 # the 66 taken; one row down: S1 in 1902
type_then 12 Tab                          # S2 in 1902
type_then 55 Return                       # S2 in 1903
snapshot "$main" scroll-series.png 0.5
click_at "$v_x" "$v_up"                   # one row up: S2 in 1902
keys Tab                                  # S3 in 1902
type_then 3 Tab                           # S4 in 1902
drag_thumb "$v_x" "$v_thumb" 0 16         # some 70 rows down: S4 in about 1973
type_then 4 Tab                           # S5 in about 1973
click_at "$v_x" $((v_thumb - 8))          # the trough above the thumb: a page up, about 1957
type_then 5 Tab                           # past the last column: paged right to S6's code
click_at "$h_left" "$h_y"                 # one column back: S5's code
keys Down                                 # S5 in about 1956
type_then 50 Tab                          # S6 there
click_at "$h_right" "$h_y"                # one column on: S6's code
keys Down Down                            # S6 in about 1957
type_then 6 Tab                           # S7 there
click_at 30 "$h_y"                        # the trough left of the thumb: back to S1's code
keys Down Down Down                       # S1 in about 1958
type_then 7 Tab                           # S2 there
drag_thumb "$h_thumb" "$h_y" 30 0         # two or three columns on: S3's or S4's code
keys Down Down Down Down Down             # about 1960
type_then 9 Tab
click_at 20 "$h_y"                        # the trough left of the thumb: S1's code
click_at "$h_trough_right" "$h_y"         # the trough right of the thumb: S6's code
keys Down Down Down                       # S6 in about 1958
type_then 11 Tab
# Miscelánea > Restaurar pantalla: the grid back at its start.
keys alt+m
keys r
sleep 0.5
expect_no_window '^Proceso cancelado$' "the series typed between the clicks"

# Datos > Editor de matrices, opened from "Proced." as the editor's own menu takes Alt+D; the
# name box has the keyboard. M typed element by element, 3 x 3.
focus "$main"
keys alt+r Left
keys m Return
sleep 1
typed M
keys Return                               # element (1, 1)
typed 1
click_at "$v_x" "$v_down"                 # the 1 taken; (2, 1)
type_then 4 Tab                           # (2, 2)
click_at "$v_x" "$v_up"                   # (1, 2)
type_then 2 Tab                           # (1, 3)
click_at "$h_right" "$h_y"                # the first element shown: (1, 2)
keys Tab                                  # (1, 3)
type_then 3 Tab
click_at "$h_left" "$h_y"                 # (1, 1)
keys Down Tab                             # (2, 2)
type_then 5 Tab
click_at "$v_x" "$v_trough_low"           # a page down: (18, 3)
keys Prior                                # back to (1, 1)
keys Down Down                            # (3, 1)
type_then 7 Tab                           # (3, 2)
click_at "$v_x" "$v_thumb"                # the thumb pressed and released where it is
type_then 8 Tab                           # (3, 3)
click_at "$h_thumb" "$h_y"                # the same on the other bar: (1, 1)
keys Down Down Tab Tab                    # (3, 3)
type_then 9 Tab
click_at "$h_trough_right" "$h_y"         # a page right, (1, 6)
click_at 20 "$h_y"                        # and back, (1, 1)
keys Down Tab Tab                         # (2, 3)
type_then 6 Return
snapshot "$main" scroll-matrix.png 0.5
keys alt+m
keys s                                    # Salvar matriz
sleep 0.5
expect_no_window '^Proceso cancelado$' "saving the matrix M"
keys alt+m
keys l                                    # Salir
sleep 0.5

# Archivo > Guardar: the work's first save asks for the file.
menu a g
saver=$(wait_window '^Guardar como$' "the save dialog")
focus "$saver"
typed "$folder/BARRAS.tr2"
keys Return
wait_gone '^Guardar como$' "the save dialog"
sleep 1
[ -s "$folder/BARRAS.tr2" ] || fail "the work was not saved"
expect_value "SUMSER(S1)" 85.0000
expect_value "SUMSER(S2)" 55.0000
expect_value "SUMSER(S3) + SUMSER(S4)" 16.0000
expect_value "SUMSER(S5)" 55.0000
expect_value "SUMSER(S6)" 17.0000
expect_value "SUMSER(S7)" 0.0000
for element in "1,1 1" "1,2 2" "1,3 3" "2,1 4" "2,2 5" "2,3 6" "3,1 7" "3,2 8" "3,3 9"; do
  expect_value "M[${element% *}]" "${element#* }.0000"
done
exit 0
