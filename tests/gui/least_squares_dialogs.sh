#!/usr/bin/env bash
# Drives the least-squares dialogs with the keyboard, as a user would: an annual work of
# twelve years with X, Z and Y made by SER; "Mínimos cuadrados..." with the equation picked
# from the series list (typing a name's first letter picks it), OK and the report; then the
# covariance matrix, the analysis of variance and the observed and estimated values opened
# from the dialog's options; the dialog opened again, a new equation typed over the last one
# (which opens selected) and run; the weighted dialog with a weight typed in, run, and its
# observed and estimated values; the ordinary dialog's observed and estimated values after it,
# which are the weighted ones under the weighted statement; and the restriction
# BETA(2)+BETA(3) = 1 tested from "Especificando Hipótesis nula...".
#
#   least_squares_dialogs.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (dialog-ls.png, dialog-ls-selected.png, dialog-ls-retyped.png,
# dialog-wls.png, dialog-restrictions.png, table-covariance.png, table-fitted.png,
# table-anova.png, table-fitted-wls.png, table-fitted-after-wls.png, restriction-result.png)
# and are copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session

# An annual work 2000..2011.
new_work ANUAL annual 2000 2011
process "DECI 4" "SER X = TEND" "SER Z = POT(-1, X) + X / 2" \
  "SER Y = 2 + 0.7 * X + 0.4 * Z + POT(-1, X) * RCUAD(X) / 4"
sleep 1
expect_no_window '^Proceso cancelado$' "making the series"

# Estimación > Mínimos cuadrados: the equation picked from the series list.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog")
focus "$ls"
keys Tab  # from the equation to the series list
for item in y 1 x z; do
  keys "$item"
  sleep 1  # each letter is a search of its own
done
snapshot "$ls" dialog-ls.png 1
keys Return
answer_regression_question yes
report=$(wait_other_window '^Mínimos cuadrados ordinarios$' "$ls" "the regression report over the dialog")
sleep 1
focus "$report"
keys alt+s
sleep 1

# The options, one after the other: covariance, analysis of variance, observed values.
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab  # lists, code box and buttons to the options
for table in covariance anova fitted; do
  keys Down Return
  case "$table" in
    covariance) name='^Matriz de covarianza$' ;;
    anova) name='^Análisis de la varianza$' ;;
    fitted) name='^Valores observados$' ;;
  esac
  window=$(wait_window "$name" "the $table table")
  expect_no_window '^Aviso$' "opening the $table table"
  snapshot "$window" "table-$table.png" 1
  close_window "$window" alt+s "$name" "closing the $table table"
  focus "$ls"
done
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"

# The fitted values of the dialog, from the equation box through the lists, code box and
# buttons to the options, then down to "Valores observados, valores estimados y residuos".
#   open_fitted <dialog> <tabs to the options> <screenshot>
open_fitted() {
  focus "$1"
  local tab
  for ((tab = 0; tab < $2; tab++)); do keys Tab; done
  keys Down Down Down Return
  local window
  window=$(wait_window '^Valores observados$' "the observed and estimated values ($3)")
  expect_no_window '^Aviso$' "opening the observed and estimated values ($3)"
  snapshot "$window" "$3" 1
  close_window "$window" alt+s '^Valores observados$' "closing the observed values ($3)"
}

# Opened again: the last equation is selected, so a new one typed replaces it and runs.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog again")
snapshot "$ls" dialog-ls-selected.png 1
focus "$ls"
typed "y 1 x"
snapshot "$ls" dialog-ls-retyped.png 1
keys Return
answer_regression_question no
expect_no_window '^Proceso cancelado$' "running the equation typed over the last one"
expect_no_window '^Aviso$' "running the equation typed over the last one"
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog again"

# Estimación > Mínimos cuadrados ponderados: a weight, and over the last equation (selected)
# the first one again, run; its observed and estimated values.
menu t c
wls=$(wait_window '^Método: Mínimos cuadrados ponderados$' "the weighted least-squares dialog")
focus "$wls"
typed "X"
keys Tab
typed "y 1 x z"
snapshot "$wls" dialog-wls.png 1
keys Return
answer_regression_question no
expect_no_window '^Proceso cancelado$' "running the weighted regression"
open_fitted "$wls" 8 table-fitted-wls.png
keys Escape
wait_gone '^Método: Mínimos cuadrados ponderados$' "closing the weighted dialog"

# The ordinary dialog after the weighted regression shows the weighted fit, under the MCP
# statement: the same table as the weighted dialog's.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog after MCP")
open_fitted "$ls" 8 table-fitted-after-wls.png
focus "$ls"
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog after MCP"
differing=$(pixels_changed "$folder/table-fitted-wls.png" "$folder/table-fitted-after-wls.png")
[ "$differing" = 0 ] ||
  fail "the ordinary dialog's observed and estimated values after MCP differ from the weighted dialog's ($differing pixels)"

# Contrastes > Contrastes de Significatividad > Especificando Hipótesis nula.
focus "$main"
keys alt+c
keys c
keys e
hn='^Contrastes de significatividad: Hipótesis nula$'
restrictions=$(wait_window "$hn" "the restriction dialog")
focus "$restrictions"
keys ctrl+a
typed "1"
keys Tab space  # "SI": one restriction edit appears
expect_no_window '^Proceso cancelado$' "asking for one restriction"
keys Tab
typed "BETA(2)+BETA(3) = 1"
snapshot "$restrictions" dialog-restrictions.png 1
keys Return
sleep 2
expect_no_window '^Proceso cancelado$' "testing the restriction"
result=$(wait_other_window "$hn" "$restrictions" "the restriction result window")
snapshot "$result" restriction-result.png 1
focus "$result"
keys alt+s
wait_other_gone "$hn" "$restrictions" "closing the restriction result window"
close_window "$restrictions" Escape "$hn" "closing the restriction dialog"
expect_running

keep_shots "$shots" dialog-ls dialog-ls-selected dialog-ls-retyped dialog-wls dialog-restrictions \
  table-covariance table-fitted table-anova table-fitted-wls table-fitted-after-wls
exit 0
