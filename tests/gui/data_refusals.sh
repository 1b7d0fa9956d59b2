#!/usr/bin/env bash
# A valid equation refused for its data, run from the least-squares dialogs as a user runs it:
# an annual work of twelve years with X, Z, Y and EL = X(-1) (missing in 2000) made by SER, the
# sample set by MUEST to the whole range; "Mínimos cuadrados..." and "Mínimos cuadrados
# ponderados..." each run Y 1 EL Z, and each refusal is one box, naming EL and 2000, with no
# box after it; the dialog stays open. Then an equation with a series the work lacks, and a
# weight naming none: one box each, naming it. Then the autocorrelation function of the
# residuals of MC Y 1 Y(-1) X (missing in 2000): one box naming "_RES" and 2000. Last,
# Archivo > Guardar to a path longer than the system opens (a folder of about 4,000
# characters): one box that shows the path's start and end, within the screen.
#
#   data_refusals.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (refusal-ls.png, refusal-wls.png, unknown-ls.png, unknown-wls.png,
# missing-acf.png, long-path.png) and are copied to the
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

# A series the work lacks, in the equation of the least-squares dialog.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog again")
focus "$ls"
typed "y 1 noexiste"
refused_once "$ls" '^Mínimos cuadrados ordinarios$' unknown-ls.png
focus "$ls"
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog again"

# A weight naming no series.
menu t c
wls=$(wait_window '^Método: Mínimos cuadrados ponderados$' "the weighted dialog again")
focus "$wls"
typed "noexiste"
keys Tab
typed "y 1 z"
refused_once "$wls" '^Método: Mínimos cuadrados ponderados$' unknown-wls.png
focus "$wls"
keys Escape
wait_gone '^Método: Mínimos cuadrados ponderados$' "closing the weighted dialog again"

# The residuals of a regression with a lag, missing at the sample's first year: the
# autocorrelation function of "_RES" over the sample (2000..2011).
process "MC Y 1 Y(-1) X"
answer_regression_question no
menu c a
keys f
acf=$(wait_window '^Función de autocorrelación estimada$' "the ACF options dialog")
focus "$acf"
typed "2"
keys Tab
typed "_RES"
refused_once "$acf" '^Función de autocorrelación estimada$' missing-acf.png
close_window "$acf" Escape '^Función de autocorrelación estimada$' "closing the ACF options"
expect_running

# Archivo > Guardar of the new work asks for the file: a path of 4,191 characters.
deep=$folder/largo
component=$(printf 'c%.0s' $(seq 1 200))
while [ $((${#deep} + 201)) -lt 3990 ]; do deep=$deep/$component; done
deep=$deep/$(printf 'c%.0s' $(seq 1 $((3990 - ${#deep} - 1))))  # a folder of 3,990 characters
mkdir -p "$deep" || fail "cannot make the long folder"
long=$deep/$(printf 'N%.0s' $(seq 1 196)).TR2
focus "$main"
keys alt+r Left Left Left
keys g
saver=$(wait_window '^Guardar como$' "the save dialog")
focus "$saver"
xdotool type --delay 1 "$long"
sleep 0.5
keys Return
box=$(wait_window '^Acceso a ficheros de trabajo$' "the refusal of the long path")
sleep 1
snapshot "$box" long-path.png
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$HEIGHT" -lt 400 ] || fail "the long path's box is $HEIGHT pixels high"
[ $((Y + HEIGHT)) -le 1024 ] || fail "the long path's box reaches below the screen"
focus "$box"
keys Return
wait_gone '^Acceso a ficheros de trabajo$' "answering the refusal of the long path"
[ -z "$(ls -A "$deep")" ] || fail "something was written in the long folder"
if [ "$(window_count '^Guardar como$')" -gt 0 ]; then
  close_window "$(newest_window '^Guardar como$' 1 "the save dialog")" Escape '^Guardar como$' \
    "closing the save dialog"
fi
expect_running

keep_shots "$shots" refusal-ls refusal-wls unknown-ls unknown-wls missing-acf long-path
exit 0
