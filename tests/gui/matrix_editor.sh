#!/usr/bin/env bash
# The matrix editor's typed elements kept, driven as a user would on an X display:
# - a work of 45 series, the series editor scrolled right to column 41 and down a page, then
#   Datos > Editor de matrices: the grid starts at element (1, 1); MA typed there as 1 Tab 2
#   and stored with Miscelánea > Salvar matriz;
# - MZ typed as 5 Tab 6 and never stored: Alt+F4 asks "¿Desea guardar su trabajo?", Sí stores
#   MZ and saves the work through the save dialog, and the program ends: the file holds MA and
#   MZ;
# - a new work, a matrix typed under the name 1M: Alt+F4's Sí shows the name's refusal and the
#   program stays with the matrix in view; Miscelánea > Salir asks "¿Desea salvar la matriz?",
#   Cancelar stays, and No closes the editor; Alt+F4 then ends the program without a question.
# The saved file is read back by the headless tool. Screenshots: matrix-after-scroll.png (the
# matrix editor opened from column 41), matrix-refusal.png (the refusal of 1M at closing).
#
#   matrix_editor.sh <tarsil> <tarsil-headless> <folder>
set -u

program=$1
headless=$2
folder=$3

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

mkdir -p "$folder"
rm -f "$folder"/*.tr2

# Datos > Editor de matrices while the series editor is shown: its own menu takes Alt+D
# (Decimales), so Datos is opened from its neighbour "Proced." and Left; "m" also marks
# "Muestra actual": Return takes the first of the two.
matrix_editor_from_series_editor() {
  focus "$main"
  keys alt+r Left
  keys m Return
  sleep 1
}

start_session --window-manager-required "$headless"

new_work MATRIZ annual 1990 2009
statements=()
for j in $(seq 1 45); do statements+=("SER S$j = $j"); done
process "${statements[@]}"
sleep 1
expect_no_window '^Proceso cancelado$' "making 45 series"

# Datos > Editor de series: Tab across 40 columns brings series 41 to the first column, Page
# Down the grid a page down.
menu d e
sleep 1
for _ in $(seq 1 8); do keys Tab Tab Tab Tab Tab; done
keys Next
matrix_editor_from_series_editor
snapshot "$main" matrix-after-scroll.png 0.5

# The name box has the keyboard: MA, then 1 Tab 2 in the first row the grid shows.
typed MA
keys Return
typed 1
keys Tab
typed 2
keys Tab
keys alt+m
keys s  # Salvar matriz
sleep 0.5
expect_no_window '^Proceso cancelado$' "storing MA"

# MZ typed and not stored; Alt+F4 asks, Sí stores it and saves the new work through the dialog.
typed MZ
keys Return
typed 5
keys Tab
typed 6
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question with MZ typed")
focus "$question"
keys s
saver=$(wait_window '^Guardar como$' "the save dialog of the closing question")
focus "$saver"
typed "$folder/MATRIZ.tr2"
keys Return
wait_program_end || fail "the program did not end after the closing save"
[ -s "$folder/MATRIZ.tr2" ] || fail "the work was not saved"
expect_calculated "$folder/MATRIZ.tr2" "MA[1,1]" 1.0000
expect_calculated "$folder/MATRIZ.tr2" "MA[1,2]" 2.0000
expect_calculated "$folder/MATRIZ.tr2" "MZ[1,1]" 5.0000
expect_calculated "$folder/MATRIZ.tr2" "MZ[1,2]" 6.0000
expect_calculated "$folder/MATRIZ.tr2" "S45[1990]" 45.0000

# A new work, a matrix under a name the name rule refuses: Alt+F4's Sí shows the refusal and
# the program stays.
start_program tarsil-refused.log
new_work MALA annual 1990 2009
menu d m
keys Return
sleep 1
typed 1M
keys Return
typed 5
keys Tab
typed 6
keys alt+F4
question=$(wait_window '^Aviso$' "the saving question with 1M typed")
focus "$question"
keys s
box=$(wait_window '^Proceso cancelado$' "the refusal of the name 1M at closing")
snapshot root matrix-refusal.png 0.5
focus "$box"
keys Return
wait_gone '^Proceso cancelado$' "the refusal of 1M"
sleep 0.5
expect_running "after the refusal of 1M at closing"
expect_no_window '^Guardar como$' "after the refusal of 1M"

# Miscelánea > Salir asks about the typed matrix: Cancelar stays, No closes the editor.
focus "$main"
keys alt+m
keys l
question=$(wait_window '^Aviso$' "the matrix question at Salir")
focus "$question"
keys alt+c
wait_gone '^Aviso$' "the matrix question after Cancelar"
expect_running "at Cancelar of the matrix question"
focus "$main"
keys alt+m
keys l
question=$(wait_window '^Aviso$' "the matrix question at Salir, again")
focus "$question"
keys n
wait_gone '^Aviso$' "the matrix question after No"
sleep 0.5

# Nothing left to save: the program ends at once.
focus "$main"
keys alt+F4
wait_program_end || fail "the program did not end after the matrix was discarded"
[ ! -e "$folder/MALA.tr2" ] || fail "the refused work was saved"
exit 0
