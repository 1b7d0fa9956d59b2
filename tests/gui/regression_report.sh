#!/usr/bin/env bash
# Drives the real program on an X display with the keyboard and mouse, as a user would: an
# annual work of twelve years, X and Y made with SER, "MC Y 1 X" run with "Procesar", the
# question "¿Desea ver la regresion?" answered Yes, then the result window is looked at.
#
#   regression_report.sh <tarsil> <folder> [<screenshot.png> [<scrolled.png>]]
#
# Checks that the result window shows the ordinary least-squares report with its whole frame
# on the screen, that a click in its scroll bar below the thumb scrolls the report (its pixels
# change), that "Imprimir" leaves the program responsive (with no default printer nothing is
# printed and nothing is said), and that "Salir" closes it. A window manager (openbox) is
# started when there is none and it is installed. The result window's screenshots go to
# <folder>/report.png and <folder>/scrolled.png (and to the paths given).
set -u

program=$1
folder=$2
shot=${3:-}
scrolled_shot=${4:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

# With a window manager, the whole window, its title bar and close box too, is on the screen.
check_frame_on_screen() {
  command -v xprop >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1 || return 0
  local extents left right top bottom x y
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= *//p')
  [ -n "$extents" ] || return 0  # no frame around it
  read -r left right top bottom <<<"${extents//,/ }"
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] ||
    fail "the $2 has its frame off the screen (window at $x,$y, frame $extents)"
}

report_name='nimos (C|c)uadrados'

start_session compare

# Datos > Tipo de datos: work name, the second type (annual), then its years.
new_work ANUAL annual 2000 2011

# X a trend, Y a line in X with a deterministic wiggle, the regression, all selected and run.
process "SER X = TEND" "SER Y = 2 + 3 * X + POT(-1, X) * RCUAD(X)" "MC Y 1 X"
answer_regression_question yes
# The report names the main window after the method too, so the result window is the other
# window of that name.
report_window() { xdotool search --onlyvisible --name "$report_name" 2>/dev/null | grep -vx "$main"; }
report=$(wait_other_window "$report_name" "$main" "the result window")
# The caption is set as the report is painted.
sleep 1
[ "$(xdotool getwindowname "$report")" = "Mínimos cuadrados ordinarios" ] ||
  fail "the result window's caption: $(xdotool getwindowname "$report")"
[ "$(xdotool getwindowname "$main")" = "Mínimos cuadrados ordinarios" ] ||
  fail "the main window's caption after the report: $(xdotool getwindowname "$main")"
check_frame_on_screen "$report" "result window"
focus "$report"
snapshot "$report" report.png

# A click in the scroll bar below its thumb: the report moves on by a page.
read -r width height < <(xdotool getwindowgeometry --shell "$report" |
                         awk -F= '/^WIDTH/{w=$2} /^HEIGHT/{h=$2} END{print w, h}')
[ -n "$width" ] && [ -n "$height" ] || fail "no size for the result window"
xdotool mousemove --window "$report" $((width - 6)) $((height - 60)) click 1
snapshot "$report" scrolled.png 1
changed=$(pixels_changed "$folder/report.png" "$folder/scrolled.png")
[ "${changed:-0}" -gt 0 ] || fail "the report did not scroll (no pixel changed)"

keep_shot report.png "$shot"
keep_shot scrolled.png "$scrolled_shot"

# "Imprimir": printed on the default printer if there is one; either way the program answers.
focus "$report"
keys alt+i
sleep 2
expect_running "while printing"
expect_no_window '^Aviso$' "printing the report"
expect_no_window '^Proceso cancelado$' "printing the report"
[ -n "$(report_window)" ] || fail "the result window went away while printing"

# "Salir" closes the result window and gives the main window back.
focus "$report"
keys alt+s
wait_window_closed "$report" "the result window with Salir"
expect_running "with the result window"
# The main window keeps the report's caption after a statement run's report.
[ "$(xdotool getwindowname "$main")" = "Mínimos cuadrados ordinarios" ] ||
  fail "the main window's caption after the report closed: $(xdotool getwindowname "$main")"
exit 0
