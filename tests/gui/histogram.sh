#!/usr/bin/env bash
# Drives the real program as a user would: an annual work, "HIST X INTERX 10" run with
# "Procesar" shows the histogram window; then the histogram dialog from the menu.
#
#   histogram.sh <tarsil> <folder>
#
# Screenshots go to <folder>: histogram.png, histogram-dialog.png. Exits 0 when every step
# was seen, 77 when there is no display or tool, else 1 with what was missing.
set -u

program=$1
folder=$2
timeout_seconds=20
pid=
wm=

[ -n "${DISPLAY:-}" ] || { echo "histogram: no X display, skipped"; exit 77; }
for tool in xdotool import xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "histogram: no $tool, skipped"; exit 77; }
done
mkdir -p "$folder" || exit 1

finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
}
trap finish EXIT

fail() {
  echo "histogram: $*" >&2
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

# An annual work, 1980 to 2019.
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "ANALISIS"
keys Tab Down space Return
range=$(wait_window '^Tipo de Datos: Anual$' "the annual range dialog")
focus "$range"
typed "1980"
keys Tab
typed "2019"
keys Return
wait_gone '^Tipo de Datos: Anual$' "the annual range dialog"
wait_window '^Tarsil: ANALISIS$' "the title of the new work" >/dev/null

focus "$main"
typed "SER T = TEND"
keys Return
typed "SER X = T * T / 40"
keys Return
typed "HIST X INTERX 10"
keys ctrl+a
menu r p
graph=$(wait_window '^Representación gráfica$' "the histogram window of HIST")
expect_no_window '^Aviso$' "running HIST"
sleep 1
focus "$graph"
snapshot "$graph" "$folder/histogram.png"
keys alt+s
wait_gone '^Representación gráfica$' "closing the histogram window"

# The histogram dialog from the menu: X chosen in the list, the default classes.
menu e h
options=$(wait_window '^HISTOGRAMA$' "the histogram dialog")
focus "$options"
typed "X"
sleep 1
snapshot "$options" "$folder/histogram-dialog.png"
keys Return
graph=$(wait_window '^Representación gráfica$' "the histogram window of the dialog")
expect_no_window '^Aviso$' "the dialog's OK"
sleep 1
focus "$graph"
keys alt+s
wait_gone '^Representación gráfica$' "closing the dialog's histogram window"
focus "$options"
keys Escape
wait_gone '^HISTOGRAMA$' "closing the histogram dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
exit 0
