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
# normality.png (failure.png when a step was not seen). Exits 0 when every step was seen, 77
# when there is no display, xdotool or ImageMagick, else 1 with what was missing.
set -u

program=$1
folder=$2
timeout_seconds=20
script=analysis

# shellcheck source=tests/gui/session.sh
. "$(dirname "$0")/session.sh"
need_display_and_tools xprop

start_window_manager

start_program tarsil.log

# An annual work, 1980 to 2019.
new_work ANALISIS annual 1980 2019

focus "$main"
typed "SER X = TEND"
keys Return
typed "SER Z = X + 6 * POT(-1, X)"
keys Return
typed "SER Y = 2 + 3 * X + POT(-1, X) * RCUAD(X)"
keys Return
typed "MC Y 1 X"
keys ctrl+a
menu r p
question=$(wait_window '^Aviso$' "the question whether to see the regression")
focus "$question"
keys n
wait_gone '^Aviso$' "declining the report"
expect_no_window '^Proceso cancelado$' "running the statements"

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
snapshot "$table" "$folder/acf-table.png"
keys alt+g
graph=$(newest_window '^Contrastes de autocorrelación estimada$' 2 "the ACF graph")
sleep 1
focus "$graph"
snapshot "$graph" "$folder/acf-graph.png"
keys alt+s
sleep 1
focus "$table"
keys Escape
sleep 1
focus "$options"
keys Escape
wait_gone '^Función de autocorrelación estimada$' "closing the ACF options"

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
snapshot "$stats" "$folder/descriptive-statistics.png"
keys alt+s
wait_gone '^Medidas descriptivas$' "closing the statistics"
focus "$selection"
keys Escape
wait_gone '^Selección de series$' "closing the selection"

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
snapshot "$normality" "$folder/normality.png"
keys alt+s
wait_gone 'Bera y Jarque$' "closing the normality window"
focus "$chooser"
keys Escape
wait_gone '^Contraste de normalidad$' "closing the normality dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
exit 0
