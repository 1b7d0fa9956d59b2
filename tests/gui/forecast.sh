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
script=forecast

# shellcheck source=tests/gui/session.sh
. "$(dirname "$0")/session.sh"
need_display_and_tools xprop

start_window_manager

start_program tarsil.log

# A quarterly work, 1990.1 to 2001.4.
new_work PREDIC quarterly 1990.1 2001.4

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
