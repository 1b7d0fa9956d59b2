#!/usr/bin/env bash
# Drives the real program on an X display as a user would: an annual work of twenty years,
# X and Y made with SER and "MC Y 1 X" run with "Procesar" (the report turned off by VSR),
# then the White and the Goldfeld-Quandt tests opened from the menu "Contrastes", filled in
# by keyboard and run with OK.
#
#   model_tests.sh <tarsil> <folder> [<white.png> <goldfeld-quandt.png>]
#
# Checks that each dialog opens from its menu entry, that OK brings up the test's result
# window without an error box, and that "Salir" and "Cancela" close them again. The result
# windows' screenshots go to <folder>/white.png and <folder>/goldfeld-quandt.png (and to the
# paths given), the filled dialogs' to <folder>/white-dialog.png and <folder>/gq-dialog.png.
# Exits 0 when every step was seen to happen, 77 when there is no display or no xdotool or
# ImageMagick, else 1 with what was missing; a screenshot of the failure goes to
# <folder>/failure.png.
set -u

program=$1
folder=$2
white_shot=${3:-}
gq_shot=${4:-}
timeout_seconds=20
pid=
wm=

[ -n "${DISPLAY:-}" ] || { echo "model_tests: no X display, skipped"; exit 77; }
for tool in xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "model_tests: no $tool, skipped"; exit 77; }
done

mkdir -p "$folder" || exit 1

finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
}
trap finish EXIT

fail() {
  echo "model_tests: $*" >&2
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

snapshot() {
  import -frame -window "$1" "$2" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}

# The result window of a test carries its dialog's caption: the visible window of that name
# that is not the dialog.
wait_other_window() {
  local waited=0 id
  while :; do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$id" != "$2" ] && { echo "$id"; return; }
    done
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "no window named '$1' besides the dialog ($3)"
  done
}

# Waits until the only visible window of that name is the dialog.
wait_other_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qv "^$2\$"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "the result window did not close ($3)"
  done
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 && ! wm_running; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do wm_running && break; sleep 0.1; done
fi

QT_QPA_PLATFORM=xcb "$program" >"$folder/tarsil-tests.log" 2>&1 &
pid=$!
main=$(wait_window '^Tarsil' "the main window")
sleep 3  # the start-up image holds input for a moment
kill -0 "$pid" 2>/dev/null || fail "the program ended at start"

# Datos > Tipo de datos: an annual work from 2000 to 2019.
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "ANUAL"
keys Tab Down space Return
range=$(wait_window '^Tipo de Datos: Anual$' "the annual range dialog")
focus "$range"
typed "2000"
keys Tab
typed "2019"
keys Return
wait_gone '^Tipo de Datos: Anual$' "the annual range dialog"
wait_window '^Tarsil: ANUAL$' "the title of the new work" >/dev/null

# A regression whose errors grow with X; its own report is turned off.
focus "$main"
typed "VSR NO"
keys Return
typed "SER X = TEND"
keys Return
typed "SER S = X * X / 2 + X / 2"
keys Return
typed "SER Y = 2 + 3 * X + POT(-1, X) * X + 2 * POT(-1, S)"
keys Return
typed "MC Y 1 X"
keys ctrl+a
menu r p
sleep 2
expect_no_window '^Proceso cancelado$' "running the statements"
expect_no_window '^Aviso$' "running the statements"

# Contrastes > Contrastes de heteroscedasticidad > White: both boxes checked, OK.
white_name='^Contrastes de heteroscedasticidad: White$'
menu c h
keys w
white=$(wait_window "$white_name" "the White dialog")
focus "$white"
keys shift+Tab space shift+Tab space
snapshot "$white" "$folder/white-dialog.png"
keys Return
report=$(wait_other_window "$white_name" "$white" "the White test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the White test"
focus "$report"
snapshot "$report" "$folder/white.png"
[ -z "$white_shot" ] || cp "$folder/white.png" "$white_shot"
keys alt+s
wait_other_gone "$white_name" "$white" "closing the White test's result window"
focus "$white"
keys Escape
wait_gone "$white_name" "closing the White dialog"

# Contrastes > Contrastes de heteroscedasticidad > Goldfeld y Quandt: ordered by X, the
# denominator over the first 8 sorted observations, the numerator over the last 8.
gq_name='^Contrastes de heteroscedasticidad: Goldfeld y Quandt$'
menu c h
keys g
gq=$(wait_window "$gq_name" "the Goldfeld-Quandt dialog")
focus "$gq"
typed "X"
keys Tab
typed "1"
keys Tab
typed "8"
keys Tab
typed "13"
keys Tab
typed "20"
snapshot "$gq" "$folder/gq-dialog.png"
keys Return
report=$(wait_other_window "$gq_name" "$gq" "the Goldfeld-Quandt test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the Goldfeld-Quandt test"
focus "$report"
snapshot "$report" "$folder/goldfeld-quandt.png"
[ -z "$gq_shot" ] || cp "$folder/goldfeld-quandt.png" "$gq_shot"
keys alt+s
wait_other_gone "$gq_name" "$gq" "closing the Goldfeld-Quandt test's result window"
focus "$gq"
keys Escape
wait_gone "$gq_name" "closing the Goldfeld-Quandt dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the tests"
exit 0
