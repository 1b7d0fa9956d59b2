#!/usr/bin/env bash
# A valid equation refused for its data, run from the least-squares dialogs as a user runs it:
# an annual work of twelve years with X, Z, Y and EL = X(-1) (missing in 2000) made by SER, the
# sample set by MUEST to the whole range; "Mínimos cuadrados..." and "Mínimos cuadrados
# ponderados..." each run Y 1 EL Z, and each refusal is one box, naming EL and 2000, with no
# box after it; the dialog stays open.
#
#   data_refusals.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (refusal-ls.png, refusal-wls.png) and are copied to the
# screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session

# An annual work 2000..2011.
new_work ANUAL annual 2000 2011
process "SER X = TEND" "SER Z = POT(-1, X) + X / 2" "SER Y = 2 + 0.7 * X + 0.4 * Z" \
  "SER EL = X(-1)" "MUEST 2000 2011"
sleep 1
expect_no_window '^Proceso cancelado$' "making the series"

# Runs the equation typed in the dialog <id>, waits for the one refusal, saves it as <shot>,
# answers it and checks that no other box follows and the dialog is still there.
#   refused_once <dialog id> <dialog name pattern> <shot>
refused_once() {
  focus "$1"
  keys Return
  local box
  box=$(wait_window '^Proceso cancelado$' "the refusal ($3)")
  expect_no_window '^Aviso$' "beside the refusal ($3)"
  snapshot "$box" "$3" 1
  focus "$box"
  keys Return
  wait_gone '^Proceso cancelado$' "answering the refusal ($3)"
  sleep 1
  expect_no_window '^Aviso$' "after the refusal ($3)"
  expect_no_window '^Proceso cancelado$' "after the refusal ($3)"
  wait_window "$2" "the dialog after the refusal ($3)" >/dev/null
}

# Estimación > Mínimos cuadrados.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog")
focus "$ls"
typed "y 1 el z"
refused_once "$ls" '^Mínimos cuadrados ordinarios$' refusal-ls.png
focus "$ls"
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"

# Estimación > Mínimos cuadrados ponderados: the weight, then the equation.
menu t c
wls=$(wait_window '^Método: Mínimos cuadrados ponderados$' "the weighted least-squares dialog")
focus "$wls"
typed "X"
keys Tab
typed "y 1 el z"
refused_once "$wls" '^Método: Mínimos cuadrados ponderados$' refusal-wls.png
focus "$wls"
keys Escape
wait_gone '^Método: Mínimos cuadrados ponderados$' "closing the weighted dialog"
expect_running

keep_shots "$shots" refusal-ls refusal-wls
exit 0
