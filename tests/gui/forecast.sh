#!/usr/bin/env bash
# Drives the real program under a window manager as a user would through the forecast: a
# quarterly work 1990.1-2001.4, "MC Y 1 Z Z(-1)" estimated on 1990.1-1999.4 (report declined),
# then "Predicción y evaluación" filled by keyboard for the last eight quarters, the report
# window, and the same forecast on rates of change with its prediction-observation diagram.
#
#   forecast.sh <tarsil> <folder>
#
# Screenshots go to <folder>: forecast-options.png, forecast.png, forecast-diagram.png.
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session xprop

# A quarterly work, 1990.1 to 2001.4.
new_work PREDIC quarterly 1990.1 2001.4
process "SER X = TEND" "SER Z = X + 6 * POT(-1, X)" "SER Y = 2 + 0.5 * Z + RCUAD(X)" \
  "MUEST 1990.1 1999.4" "MC Y 1 Z Z(-1)"
answer_regression_question no

# Estad. y Gráf. > Predicción y evaluación: the last eight quarters, original values.
caption='^Predicción y evaluación de la capacidad predictiva$'
menu e p
options=$(wait_window "$caption" "the forecast options dialog")
sleep 1
focus "$options"
typed "2000.1"
keys Tab
typed "2001.4"
snapshot "$options" forecast-options.png
keys Return
report=$(newest_window "$caption" 2 "the forecast window")
expect_no_window '^Proceso cancelado$' "forecasting 2000.1-2001.4"
sleep 1
focus "$report"
snapshot "$report" forecast.png
# On original values "&Gráficos" is greyed: Alt+G opens no diagram.
keys alt+g
sleep 1
expect_no_window '^Diagrama predicción-observación$' "Gráficos on original values"
focus "$report"
keys Escape
sleep 1

# The same period on rates of change, and its diagram from "&Gráficos".
focus "$options"
keys Tab Tab Tab Tab Down
keys Return
report=$(newest_window "$caption" 2 "the forecast window on rates of change")
expect_no_window '^Proceso cancelado$' "forecasting rates of change"
sleep 2
focus "$report"
keys alt+g
diagram=$(wait_window '^Diagrama predicción-observación$' "the prediction-observation diagram")
sleep 1
focus "$diagram"
snapshot "$diagram" forecast-diagram.png
close_window "$diagram" Escape '^Diagrama predicción-observación$' "closing the diagram"
focus "$report"
keys Escape
sleep 1
close_window "$options" Escape "$caption" "closing the forecast"
expect_running
exit 0
