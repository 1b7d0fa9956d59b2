#!/usr/bin/env bash
# Result and graph windows made small and large again, driven as a user would on an X display:
# an annual work of 48 years, Y on X and Z estimated by statements, then
# - the test of three linear restrictions (CHN) in a window made 420 x 140: PgDn, Down, End and
#   the scroll bar move its text down to the F line, Home brings the first screen back;
# - the regression report in a low window: End, then the window made tall: the text fills the
#   window down to its last line, as End at that size shows it (not a short tail); dragged as
#   narrow as it goes, it keeps its menu whole and scrolls its lines sideways;
# - the time graph of X and Y made as small as the window manager lets it: it keeps a size
#   that leaves room for its plot, its scale and its legend.
#
#   result_windows.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (restriction-box.png, restriction-small-top.png,
# restriction-small-end.png, report-end-enlarged.png, report-narrow.png,
# report-narrow-scrolled.png, graph-smallest.png) and are copied to the
# screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

start_session --window-manager-required compare identify

# The keys of a window: PgDn, Down and End move its text, Home brings the first screen back,
# and at the end Down leaves it where it is.
key_shot() {
  focus "$1"
  keys "$2"
  snapshot "$1" "$3" 0.5
}
changed() { [ "$(pixels_changed "$folder/$1" "$folder/$2")" -gt 0 ]; }

new_work VENTANAS annual 1960 2007
process "VSR NO" "SER X = TEND" "SER Z = POT(-1, TEND) + TEND / 3" \
  "SER Y = 2 + 0.5 * X - Z + POT(-1, X) * RCUAD(X)" "MC Y 1 X Z" \
  "CHN IR 3" "CHN MR 1  BETA(1) = 2" "CHN MR 2  BETA(2) = 0.5" "CHN MR 3  BETA(3) = -1" \
  "CHN FR 3"
hn='^Contrastes de significatividad: Hipótesis nula$'
restriction=$(wait_other_window "$hn" "$main" "the restriction test's window")
expect_no_window '^Proceso cancelado$' "testing the restrictions"
sleep 1

# The restriction window as it opens: its box closed at the four corners.
snapshot "$restriction" restriction-box.png 0.5

# The restriction window, small: its keys and its scroll bar.
xdotool windowsize "$restriction" 420 140 || fail "cannot resize the restriction window"
sleep 1
snapshot "$restriction" restriction-small-top.png 0.5
key_shot "$restriction" Next restriction-small-pgdn.png
changed restriction-small-top.png restriction-small-pgdn.png ||
  fail "PgDn did not scroll the restriction window"
key_shot "$restriction" Home restriction-small-home.png
changed restriction-small-top.png restriction-small-home.png &&
  fail "Home did not bring the restriction window back to its first screen"
key_shot "$restriction" Down restriction-small-down.png
changed restriction-small-home.png restriction-small-down.png ||
  fail "Down did not scroll the restriction window"
key_shot "$restriction" End restriction-small-end.png
changed restriction-small-down.png restriction-small-end.png ||
  fail "End did not scroll the restriction window"
key_shot "$restriction" Down restriction-small-after-end.png
changed restriction-small-end.png restriction-small-after-end.png &&
  fail "Down went on past the restriction window's last screen"
key_shot "$restriction" Home restriction-small-home-again.png
# The scroll bar: a click below its thumb goes a page down (above the sideways bar along the
# window's foot).
read -r width height < <(xdotool getwindowgeometry "$restriction" |
  awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
xdotool mousemove --window "$restriction" $((width - 6)) $((height - 40)) click 1
snapshot "$restriction" restriction-small-bar.png 0.5
changed restriction-small-home-again.png restriction-small-bar.png ||
  fail "the scroll bar did not scroll the restriction window"
focus "$restriction"
keys Escape
wait_window_closed "$restriction" "closing the restriction window"

# The report of the regression, low: End, then made tall.
process "VSR SI" "MC Y 1 X Z"
answer_regression_question yes
report=$(wait_other_window '^Mínimos cuadrados ordinarios$' "$main" "the regression report")
sleep 1
xdotool windowsize "$report" 842 260 || fail "cannot resize the report window"
sleep 1
key_shot "$report" End report-end-small.png
xdotool windowsize "$report" 842 900 || fail "cannot enlarge the report window"
snapshot "$report" report-end-enlarged.png 1
key_shot "$report" End report-end-again.png
changed report-end-enlarged.png report-end-again.png &&
  fail "the enlarged report shows less than the screen that ends with its last line"
key_shot "$report" Next report-pgdn-enlarged.png
changed report-end-enlarged.png report-pgdn-enlarged.png &&
  fail "PgDn moved the enlarged report past its last screen"

# The report dragged as narrow as it goes: it keeps the width at which its menu shows whole,
# and the wheel turned sideways scrolls its lines to their right end.
xdotool windowsize "$report" 50 420 || fail "cannot narrow the report window"
for _ in $(seq 1 20); do
  sleep 0.5
  read -r width height < <(xdotool getwindowgeometry "$report" |
    awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
  [ "${width:-0}" -gt 50 ] && break
done
[ "${width:-0}" -gt 100 ] || fail "the report window shrank to ${width} pixels, below its menu"
key_shot "$report" Home report-narrow.png
xdotool mousemove --window "$report" $((width / 2)) $((height / 2)) click --repeat 40 --delay 30 7
snapshot "$report" report-narrow-scrolled.png 0.5
changed report-narrow.png report-narrow-scrolled.png ||
  fail "the narrow report did not scroll sideways"
focus "$report"
keys Escape
wait_window_closed "$report" "closing the report"

# The time graph, made as small as it goes.
process "GRAF X Y"
graph=$(wait_window '^Representación gráfica de series$' "the time graph")
sleep 1
xdotool windowsize "$graph" 80 60 || fail "cannot resize the graph window"
# The window manager applies the request first; the window then asks back its minimum size.
for _ in $(seq 1 20); do
  sleep 0.5
  read -r width height < <(xdotool getwindowgeometry "$graph" |
    awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
  [ "${width:-0}" -ge 400 ] && [ "${height:-0}" -ge 250 ] && break
done
snapshot "$graph" graph-smallest.png 0.5
read -r width height < <(identify -format '%w %h' "$folder/graph-smallest.png")
[ "$width" -ge 400 ] && [ "$height" -ge 250 ] ||
  fail "the graph window shrank to ${width}x$height, too small for its plot"
close_window "$graph" Escape '^Representación gráfica de series$' "closing the graph"
expect_running

keep_shots "$shots" restriction-box restriction-small-top restriction-small-end \
  report-end-enlarged report-narrow report-narrow-scrolled graph-smallest
exit 0
