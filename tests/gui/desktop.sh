#!/usr/bin/env bash
# Drives the real program under a window manager (openbox) as a user would, to check how it
# behaves as a desktop program:
#   - a help chain closed with Escape on its second page gives the keyboard back to the main
#     window: what is typed next, and Alt+R P, reach it without a click;
#   - the "Resultado" box is wide enough for its caption and answers its button's letter (A);
#   - "Tipos de datos": Tab from the name box lands on the work's type (the arrow then moves
#     to the next one);
#   - the saving question answers S, Alt+C and N; its save dialog is Qt's, in Spanish.
#
#   desktop.sh <tarsil> <folder>
#
# Screenshots go to <folder>: help-page.png, help-order.png, result-box.png, save-dialog.png.
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session --window-manager-required xprop xwininfo

# An annual work; then "Tipos de datos" again: Tab lands on "Anuales", Down moves on to
# "Trimestrales" (from "Sin periodicidad" it would reach "Anuales" again).
new_work ANUAL annual 2000 2011
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog, again")
focus "$dialog"
keys Tab Down Return
range=$(wait_window '^Tipo de Datos: Trimestral$' \
        "the quarterly range dialog (Tab did not land on the work's type)")
focus "$range"
keys Escape
wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
expect_active "$dialog" "data-type dialog after its range dialog"
keys Escape
wait_gone '^Tipos de datos$' "the data-type dialog"
expect_active "$main" "main window after the data-type dialogs"

# Ayuda > Transformación de series, "Siguiente", then Escape on the second page: both close.
menu y t
page=$(wait_window '^Generación de series$' "the first help page")
focus "$page"
snapshot "$page" help-page.png 0.5
keys Tab space
sleep 1
pages=$(xdotool search --onlyvisible --name '^Generación de series$' 2>/dev/null | wc -l)
[ "$pages" -ge 2 ] || fail "Siguiente did not open the second help page"
keys Escape
wait_gone '^Generación de series$' "the help chain after Escape"
expect_active "$main" "main window after the nested help pages"
# Ayuda > Reglas generales, "Siguiente": the page on the order of operations, its columns as
# written; Escape closes both pages.
menu y r
page=$(wait_window '^Reglas generales$' "the first page of the general rules")
focus "$page"
keys Tab space
sleep 1
second=$(xdotool search --onlyvisible --name '^Reglas generales$' 2>/dev/null | tail -n 1)
[ -n "$second" ] && [ "$second" != "$page" ] || fail "Siguiente did not open the second page"
snapshot "$second" help-order.png
keys Escape
wait_gone '^Reglas generales$' "the general rules after Escape"
expect_active "$main" "main window after the general rules"

# Without a click or a focus request: typed text and the menu's Alt letters reach the main
# window. The box's caption shows whole; its letter A answers it.
typed "SER X = TEND"
keys Return
typed "CAL 6 * 7"
keys ctrl+a alt+r p
box=$(wait_window '^Resultado$' "the Resultado box (the keyboard did not reach the main window)")
snapshot "$box" result-box.png 0.5
width=$(xwininfo -id "$box" | awk '/^ *Width:/ {print $2}')
[ "${width:-0}" -ge 170 ] || fail "the Resultado box is $width pixels wide: its caption is cut"
keys a
wait_gone '^Resultado$' "the Resultado box after its letter A"
expect_active "$main" "main window after the Resultado box"

# "Salir": S opens the save dialog, in Spanish; Escape keeps the program.
keys alt+a s
question=$(wait_window '^Aviso$' "the saving question")
keys s
save=$(wait_window '^Guardar como$' "the save dialog, in Spanish")
snapshot "$save" save-dialog.png 1
keys Escape
wait_gone '^Guardar como$' "the save dialog after Escape"
expect_running "when the save was cancelled"
expect_active "$main" "main window after the cancelled save"
# Alt+C: Cancelar keeps the program; N: the program ends without saving.
keys alt+a s
question=$(wait_window '^Aviso$' "the saving question, again")
keys alt+c
wait_gone '^Aviso$' "the saving question after Alt+C"
sleep 0.5
expect_running "at Cancelar"
keys alt+a s
question=$(wait_window '^Aviso$' "the saving question, a third time")
keys n
wait_program_end || fail "the program did not end at No"
exit 0
