#!/usr/bin/env bash
# Drives the real program under a window manager as a user would through the analysis
# commands: an annual work of forty years with three series and "MC Y 1 X" (report declined),
# then
#   - "Función de autocorrelación": 12 lags of Z with the widening band, the table, its graph;
#   - "Estadísticos descriptivos": three series moved to the chosen list, the window;
#   - "Contraste de normalidad" of the residuals "_RES".
#
#   analysis.sh <tarsil> <folder>
#
# Screenshots go to <folder>: acf-table.png, acf-graph.png, descriptive-statistics.png,
# normality.png.
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session xprop

# An annual work, 1980 to 2019.
new_work ANALISIS annual 1980 2019
process "SER X = TEND" "SER Z = X + 6 * POT(-1, X)" \
  "SER Y = 2 + 3 * X + POT(-1, X) * RCUAD(X)" "MC Y 1 X"
answer_regression_question no

# The ACF of Z: 12 lags, the widening band, the table and then the graph.
menu c a
keys f
options=$(wait_window '^Función de autocorrelación estimada$' "the ACF options dialog")
focus "$options"
typed "12"
keys Tab
typed "Z"
keys Tab Down Tab Tab
typed "Función de autocorrelación de Z"
keys Return
table=$(wait_window '^Contrastes de autocorrelación estimada$' "the ACF table")
expect_no_window '^Aviso$' "computing the ACF"
sleep 1
focus "$table"
snapshot "$table" acf-table.png
keys alt+g
graph=$(newest_window '^Contrastes de autocorrelación estimada$' 2 "the ACF graph")
sleep 1
focus "$graph"
snapshot "$graph" acf-graph.png
keys alt+s
sleep 1
focus "$table"
keys Escape
sleep 1
close_window "$options" Escape '^Función de autocorrelación estimada$' "closing the ACF options"

# Descriptive statistics of three series.
menu e e
selection=$(wait_window '^Selección de series$' "the series selection")
focus "$selection"
keys Down Tab space space space
keys Return
stats=$(wait_window '^Medidas descriptivas$' "the descriptive statistics window")
expect_no_window '^Aviso$' "choosing three series"
sleep 1
focus "$stats"
snapshot "$stats" descriptive-statistics.png
keys alt+s
wait_gone '^Medidas descriptivas$' "closing the statistics"
close_window "$selection" Escape '^Selección de series$' "closing the selection"

# The normality test of the residuals.
menu c n
chooser=$(wait_window '^Contraste de normalidad$' "the normality dialog")
focus "$chooser"
typed "_"
keys Return
normality=$(wait_window 'Bera y Jarque$' "the normality window")
expect_no_window '^Proceso cancelado$' "testing the residuals"
sleep 1
focus "$normality"
snapshot "$normality" normality.png
keys alt+s
wait_gone 'Bera y Jarque$' "closing the normality window"
close_window "$chooser" Escape '^Contraste de normalidad$' "closing the normality dialog"
expect_running
exit 0
