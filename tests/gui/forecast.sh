#!/usr/bin/env bash
# Drives the real program under a window manager as a user would through the forecast: a
# quarterly work 1990.1-2001.4, "MC Y 1 Z Z(-1)" estimated on 1990.1-1999.4 (report declined),
# then "Predicción y evaluación" filled by keyboard for the last eight quarters, the report
# window, and the same forecast on rates of change with its prediction-observation diagram.
#
#   forecast.sh <tarsil> <folder>
#
# Screenshots go to <folder>: forecast-options.png, forecast.png, forecast-diagram.png
# (failure.png when a step was not seen). Exits 0 when every step was seen, 77
# when there is no display, xdotool or ImageMagick, else 1 with what was missing.
set -u

program=$1
folder=$2
timeout_seconds=20
pid=
wm=

[ -n "${DISPLAY:-}" ] || { echo "forecast: no X display, skipped"; exit 77; }
for tool in xdotool import xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "forecast: no $tool, skipped"; exit 77; }
done
mkdir -p "$folder" || exit 1

finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
}
trap finish EXIT

fail() {
  echo "forecast: $*" >&2
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

snapshot() {
  import -frame -window "$1" "$2" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}

# The newest visible window of that name (a graph opened over a table of the same caption).
newest_window() {
  local ids
  ids=$(timeout "$timeout_seconds" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null)
  [ "$(echo "$ids" | grep -c .)" -ge "$2" ] || fail "fewer than $2 windows named '$1' ($3)"
  echo "$ids" | tail -n 1
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if command -v openbox >/dev/null 2>&1 && ! wm_running; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do wm_running && break; sleep 0.1; done
fi

QT_QPA_PLATFORM=xcb "$program" >"$folder/tarsil.log" 2>&1 &
pid=$!
main=$(wait_window '^Tarsil' "the main window")
sleep 3  # the start-up image holds input for a moment
kill -0 "$pid" 2>/dev/null || fail "the program ended at start"

# A quarterly work, 1990.1 to 2001.4.
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "PREDIC"
keys Tab Down Down space Return
range=$(wait_window '^Tipo de Datos: Trimestral$' "the quarterly range dialog")
focus "$range"
typed "1990.1"
keys Tab
typed "2001.4"
keys Return
wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
wait_window '^Tarsil: PREDIC$' "the title of the new work" >/dev/null

focus "$main"
typed "SER X = TEND"
keys Return
typed "SER Z = X + 6 * POT(-1, X)"
keys Return
typed "SER Y = 2 + 0.5 * Z + RCUAD(X)"
keys Return
typed "MUEST 1990.1 1999.4"
keys Return
typed "MC Y 1 Z Z(-1)"
keys ctrl+a
menu r p
question=$(wait_window '^Aviso$' "the question whether to see the regression")
focus "$question"
keys n
wait_gone '^Aviso$' "declining the report"
expect_no_window '^Proceso cancelado$' "running the statements"

# Estad. y Gráf. > Predicción y evaluación: the last eight quarters, original values.
caption='^Predicción y evaluación de la capacidad predictiva$'
menu e p
options=$(wait_window "$caption" "the forecast options dialog")
sleep 1
focus "$options"
typed "2000.1"
keys Tab
typed "2001.4"
snapshot "$options" "$folder/forecast-options.png"
keys Return
report=$(newest_window "$caption" 2 "the forecast window")
expect_no_window '^Proceso cancelado$' "forecasting 2000.1-2001.4"
sleep 1
focus "$report"
snapshot "$report" "$folder/forecast.png"
keys Escape
sleep 1

# The same period on rates of change, and its diagram from "&Gráficos".
focus "$options"
keys Tab Tab Tab Tab Down
keys Return
report=$(newest_window "$caption" 2 "the forecast window on rates of change")
expect_no_window '^Proceso cancelado$' "forecasting rates of change"
sleep 1
sleep 1
focus "$report"
keys alt+g
diagram=$(wait_window '^Diagrama predicción-observación$' "the prediction-observation diagram")
sleep 1
focus "$diagram"
snapshot "$diagram" "$folder/forecast-diagram.png"
keys Escape
wait_gone '^Diagrama predicción-observación$' "closing the diagram"
focus "$report"
keys Escape
sleep 1
focus "$options"
keys Escape
wait_gone "$caption" "closing the forecast"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
exit 0
