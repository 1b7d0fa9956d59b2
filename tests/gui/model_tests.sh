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
# Exits 0 when every step was seen to happen, 77 when there is no display or no xdotool or
# ImageMagick, else 1 with what was missing; a screenshot of the failure goes to
# <folder>/failure.png.
set -u

program=$1
folder=$2
white_shot=${3:-}
gq_shot=${4:-}
timeout_seconds=20
script=model_tests

# shellcheck source=tests/gui/session.sh
. "$(dirname "$0")/session.sh"
need_display_and_tools

# Waits until the only visible window of that name is the dialog.
wait_other_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qv "^$2\$"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "the result window did not close ($3)"
  done
}

start_window_manager

start_program tarsil-tests.log

# Datos > Tipo de datos: an annual work from 2000 to 2019.
new_work ANUAL annual 2000 2019

# A regression whose errors grow with X; its own report is turned off.
focus "$main"
typed "VSR NO"
keys Return
typed "SER X = TEND"
keys Return
typed "SER S = X * X / 2 + X / 2"
keys Return
typed "SER Y = 2 + 3 * X + POT(-1, X) * X + 2 * POT(-1, S)"
keys Return
typed "MC Y 1 X"
keys ctrl+a
menu r p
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
snapshot "$white" "$folder/white-dialog.png"
keys Return
report=$(wait_other_window "$white_name" "$white" "the White test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the White test"
focus "$report"
snapshot "$report" "$folder/white.png"
[ -z "$white_shot" ] || cp "$folder/white.png" "$white_shot"
keys alt+s
wait_other_gone "$white_name" "$white" "closing the White test's result window"
focus "$white"
keys Escape
wait_gone "$white_name" "closing the White dialog"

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
snapshot "$gq" "$folder/gq-dialog.png"
keys Return
report=$(wait_other_window "$gq_name" "$gq" "the Goldfeld-Quandt test's result window")
sleep 1
expect_no_window '^Proceso cancelado$' "the Goldfeld-Quandt test"
focus "$report"
snapshot "$report" "$folder/goldfeld-quandt.png"
[ -z "$gq_shot" ] || cp "$folder/goldfeld-quandt.png" "$gq_shot"
keys alt+s
wait_other_gone "$gq_name" "$gq" "closing the Goldfeld-Quandt test's result window"
focus "$gq"
keys Escape
wait_gone "$gq_name" "closing the Goldfeld-Quandt dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the tests"
exit 0
