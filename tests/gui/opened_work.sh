#!/usr/bin/env bash
# Drives the real program on an X display as a user would: an annual work of 48 years, C, YD
# and R made with SER and "MC C 1 YD R" run with "Procesar" (the report turned off by VSR),
# the Wallis test from the menu "Contrastes" on that regression, the work saved through the
# save dialog and opened again through the open dialog, then the Wallis test once more. Then
# Guardar como "ANUAL" beside ANUAL.tR2 asks before replacing that file and makes no second one,
# and Abrir of a path through that file says so and keeps the dialog. Last, a work named
# "Q1.2024\datos" (a backslash in its name) is opened and saved over through the dialogs
# (screenshots replace-other-case.png, open-through-file.png and replace-backslash.png in
# <folder>).
#
#   opened_work.sh <tarsil> <folder> [<refusal.png> [<refusal-durbin.png>]]
#
# The opened work has no regression of its own, though its file holds "_RES" and "_BETA": the
# second Wallis test must be refused with a box "Aviso" ("Realize previamente una regresión";
# the box's text cannot be read back on this platform, its screenshot shows it) and no result
# window, where the first one showed its result window; Durbin h then gives the same refusal,
# not one that denies the covariance matrix the file holds. The boxes' screenshots go to
# <folder>/refusal.png and refusal-durbin.png (and to the paths given).
set -u

program=$1
folder=$2
refusal_shot=${3:-}
durbin_shot=${4:-}
file="$folder/ANUAL.tr2"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
rm -f "$file"
start_session

# The ids of the visible windows that have a name, sorted.
named_windows() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }

# The windows shown now that were not shown in the list given.
new_windows() { comm -13 <(echo "$1") <(named_windows); }

# Contrastes > Contrastes de autocorrelación > Contraste de Wallis.
wallis_from_menu() {
  menu c a
  keys c
}

# Datos > Tipo de datos: an annual work from 1960 to 2007.
new_work ANUAL annual 1960 2007

# Consumption, income and a rate; the regression's own report is turned off.
process "VSR NO" "SER YD = 50 + 4 * TEND" "SER R = 3 + POT(-1, TEND)" \
  "SER S = TEND * TEND / 2 + TEND / 2" "SER C = 5 + 0.8 * YD - 2 * R + POT(-1, S)" \
  "MC C 1 YD R"
sleep 2
expect_no_window '^Proceso cancelado$' "running the statements"
expect_no_window '^Aviso$' "running the statements"

# The regression in force is tested: the Wallis test shows a result window.
before=$(named_windows)
wallis_from_menu
waited=0
while [ -z "$(new_windows "$before")" ]; do
  sleep 0.2
  waited=$((waited + 1))
  [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "no result window for the Wallis test"
done
sleep 1
expect_no_window '^Aviso$' "the Wallis test after the regression"
expect_no_window '^Proceso cancelado$' "the Wallis test after the regression"
report=$(new_windows "$before" | head -n 1)
focus "$report"
keys alt+s
wait_window_closed "$report" "closing the Wallis test's result window"

# Archivo > Guardar archivo trabajo como: the work typed into the save dialog.
menu a t
saver=$(wait_window '^Guardar' "the save dialog") || exit 1
focus "$saver"
typed "$file"
keys Return
wait_gone '^Guardar' "the save dialog"
sleep 1
[ -s "$file" ] || fail "the work was not saved to $file"

# Archivo > Abrir archivo trabajo: the question whether to leave the work in hand answered
# Aceptar, then the same file picked in the open dialog.
menu a a
question=$(wait_window '^Acceso a ficheros$' "the question before the open") || exit 1
focus "$question"
keys Return
wait_gone '^Acceso a ficheros$' "the question before the open"
opener=$(wait_window '^Abrir' "the open dialog") || exit 1
focus "$opener"
typed "$file"
keys Return
wait_gone '^Abrir' "the open dialog"
wait_window '^Tarsil: ANUAL$' "the title of the opened work" >/dev/null
sleep 1
expect_no_window '^Acceso a ficheros' "reading the work file"
expect_no_window '^Aviso$' "opening the work"

# The opened work has no regression: the Wallis test is refused, with no result window.
before=$(named_windows)
wallis_from_menu
box=$(wait_window '^Aviso$' "the refusal of the Wallis test in the opened work") || exit 1
sleep 1
extra=$(new_windows "$before" | grep -vx "$box")
[ -z "$extra" ] || fail "a window besides the refusal: $(xdotool getwindowname "$extra" 2>/dev/null)"
focus "$box"
snapshot "$box" refusal.png 0.5
keep_shot refusal.png "$refusal_shot"
keys Return
wait_gone '^Aviso$' "closing the refusal"
[ -z "$(new_windows "$before")" ] || fail "a window stayed after the refusal"
expect_running "after the refusal"

# Durbin h from the same menu is refused alike, though the file holds "_COV".
menu c a
keys h
box=$(wait_window '^Aviso$' "the refusal of Durbin h in the opened work") || exit 1
sleep 1
extra=$(new_windows "$before" | grep -vx "$box")
[ -z "$extra" ] || fail "a window besides the refusal: $(xdotool getwindowname "$extra" 2>/dev/null)"
focus "$box"
snapshot "$box" refusal-durbin.png 0.5
keep_shot refusal-durbin.png "$durbin_shot"
keys Return
wait_gone '^Aviso$' "closing the refusal of Durbin h"
expect_running "after the refusal of Durbin h"

# Guardar como "ANUAL", typed without extension, beside the one file ANUAL.tR2 (which Abrir
# "ANUAL" opens): the dialog asks before replacing that very file, Sí saves over it, and no
# second file ANUAL.tr2 is made beside it.
rm -f "$file"
printf 'viejo' >"$folder/ANUAL.tR2"
menu a t
saver=$(wait_window '^Guardar' "the save dialog of a bare name") || exit 1
focus "$saver"
typed "$folder/ANUAL"
keys Return
question=$(wait_other_window '^Guardar' "$saver" "the question before replacing ANUAL.tR2") || exit 1
snapshot "$question" replace-other-case.png 0.5
focus "$question"
keys alt+s
wait_gone '^Guardar' "the save dialog of a bare name"
sleep 1
expect_no_window '^Acceso a ficheros' "saving over ANUAL.tR2"
[ ! -e "$file" ] || fail "a second file $file was made beside ANUAL.tR2"
[ "$(stat -c %s "$folder/ANUAL.tR2")" -gt 100 ] || fail "the work was not saved over ANUAL.tR2"

# Abrir through a file used as a folder: the open dialog says so (its box's screenshot shows
# the text) and stays for another choice, which Escape cancels; nothing is read.
menu a a
question=$(wait_window '^Acceso a ficheros$' "the question before the second open") || exit 1
focus "$question"
keys Return
wait_gone '^Acceso a ficheros$' "the question before the second open"
opener=$(wait_window '^Abrir' "the open dialog of a path through a file") || exit 1
focus "$opener"
typed "$folder/ANUAL.tR2/x.TR2"
keys Return
box=$(wait_other_window '^Abrir' "$opener" "the box of a path through a file") || exit 1
snapshot "$box" open-through-file.png 0.5
focus "$box"
keys Return
wait_window_closed "$box" "the box of a path through a file"
opener=$(wait_window '^Abrir' "the open dialog shown again after the box") || exit 1
focus "$opener"
keys Escape
wait_gone '^Abrir' "the open dialog after Escape"
expect_no_window '^Acceso a ficheros' "a cancelled open"
expect_running "after the open through a file"

# A name holding a backslash: only "/" separates, so "Q1.2024\datos" is a whole name with its
# extension. Abrir of that existing work reads it; Guardar como that name asks before
# replacing that very file (replace-backslash.png), Sí saves over it and names the work "Q1",
# and no second file "Q1.2024\datos.tr2" is made beside it.
named="$folder/Q1.2024\\datos"
rm -f "$named" "$named.tr2"
cp "$folder/ANUAL.tR2" "$named"
menu a a
question=$(wait_window '^Acceso a ficheros$' "the question before opening the backslash name") || exit 1
focus "$question"
keys Return
wait_gone '^Acceso a ficheros$' "the question before opening the backslash name"
opener=$(wait_window '^Abrir' "the open dialog of the backslash name") || exit 1
focus "$opener"
typed "$named"
keys Return
wait_gone '^Abrir' "the open dialog of the backslash name"
sleep 1
expect_no_window '^Acceso a ficheros' "reading $named"
wait_window '^Tarsil: ANUAL$' "the title of the work opened from the backslash name" >/dev/null
menu a t
saver=$(wait_window '^Guardar' "the save dialog of the backslash name") || exit 1
focus "$saver"
typed "$named"
keys Return
question=$(wait_other_window '^Guardar' "$saver" "the question before replacing $named") || exit 1
snapshot "$question" replace-backslash.png 0.5
focus "$question"
keys alt+s
wait_gone '^Guardar' "the save dialog of the backslash name"
sleep 1
expect_no_window '^Acceso a ficheros' "saving over $named"
wait_window '^Tarsil: Q1$' "the title of the work saved as $named" >/dev/null
[ ! -e "$named.tr2" ] || fail "a second file $named.tr2 was made beside $named"
[ "$(stat -c %s "$named")" -gt 100 ] || fail "the work was not saved over $named"
exit 0
