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
set -u

program=$1
folder=$2
white_shot=${3:-}
gq_shot=${4:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session

# Datos > Tipo de datos: an annual work from 2000 to 2019.
new_work ANUAL annual 2000 2019

# A regression whose errors grow with X; its own report is turned off.
process "VSR NO" "SER X = TEND" "SER S = X * X / 2 + X / 2" \
  "SER Y = 2 + 3 * X + POT(-1, X) * X + 2 * POT(-1, S)" "MC Y 1 X"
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
snapshot "$white" white-dialog.png
keys Return
report=$(wait_other_window "$white_name" "$white" "the White test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the White test"
focus "$report"
snapshot "$report" white.png
keep_shot white.png "$white_shot"
keys alt+s
wait_other_gone "$white_name" "$white" "closing the White test's result window"
close_window "$white" Escape "$white_name" "closing the White dialog"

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
snapshot "$gq" gq-dialog.png
keys Return
report=$(wait_other_window "$gq_name" "$gq" "the Goldfeld-Quandt test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the Goldfeld-Quandt test"
focus "$report"
snapshot "$report" goldfeld-quandt.png
keep_shot goldfeld-quandt.png "$gq_shot"
keys alt+s
wait_other_gone "$gq_name" "$gq" "closing the Goldfeld-Quandt test's result window"
close_window "$gq" Escape "$gq_name" "closing the Goldfeld-Quandt dialog"
expect_running "after the tests"
exit 0
