#!/usr/bin/env bash
# Drives the series transformation and the printed listing as a user would: a quarterly
# work of twelve years with X = t² made by SER; "Transformación de series..." of "Estad. y
# Gráf." with X chosen in the list, the result named DX and one non-seasonal difference; the
# work saved as a file; the series editor's "Imprimir" with X and DX chosen, printed on a
# CUPS PDF printer when CUPS and its PDF driver are installed (the PDF must have one page).
# The saved DX is then read back by the headless tool: every present value is
# X(t) − X(t−1), and the first observation, which has no predecessor, is missing.
#
#   transformation.sh <tarsil> <tarsil-headless> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (transformation.png, listing.png) and are copied to the screenshot
# folder when one is given.
set -u

program=$1
headless=$2
folder=$3
shots=${4:-}
saved="$folder/TRANSF.TR2"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session --printer TarsilListingPDF xprop
rm -f "$saved"

# Datos > Tipo de datos: a quarterly work, 1990.1 to 2001.4.
new_work TRANSF quarterly 1990.1 2001.4
process "SER X = POT(TEND(1, 1), 2)"
sleep 1
expect_no_window '^Proceso cancelado$' "making X"

# Estad. y Gráf. > Transformación de series (the fourth item, which has no letter).
focus "$main"
keys alt+e
keys Down Down Down Return
transformation=$(wait_window '^Transformación de series$' "the transformation dialog")
focus "$transformation"
keys x             # X, the only series, chosen in the list by its letter
keys Tab ctrl+a    # the result's name
typed "DX"
keys Tab Tab Tab Tab Tab space  # past Box-Cox and the seasonal differences, to the others
keys Tab ctrl+a
typed "1"
snapshot "$transformation" transformation.png 0.5
keys Return
wait_gone '^Transformación de series$' "OK of the transformation dialog"
expect_no_window '^Aviso$' "the transformation"
expect_no_window '^Proceso cancelado$' "the transformation"

# Archivo > Guardar archivo trabajo como: the work with DX, typed into the save dialog.
menu a t
saver=$(wait_window '^Guardar' "the save dialog")
focus "$saver"
typed "$saved"
keys Return
wait_gone '^Guardar' "the save dialog"
sleep 1
[ -s "$saved" ] || fail "the work was not saved to $saved"
expect_running

# Datos > Editor de series, its "Imprimir": the listing selection, X and DX added to the
# chosen series, OK prints "Listado de Series" on the default printer.
menu d e
sleep 1  # the editor, inside the main window, has the keyboard and its own menu letters
keys alt+i
listing=$(wait_window '^Selección de series$' "the listing selection")
focus "$listing"
before=$(pdf_list)
listing_pages=1  # 48 observations under their headers: one page
keys x Tab space            # X, picked by its letter, to "Series seleccionadas" ("Añadir")
# then DX, picked with the mouse (the only series left in the list), and "Añadir" by keyboard
xdotool mousemove --window "$listing" 40 64 click 1
sleep 0.3
keys Tab space
snapshot "$listing" listing.png 0.5
keys Return
sleep 2
expect_no_window '^Aviso$' "printing the listing"
expect_running "while printing the listing"
if [ "$printing" = 1 ]; then
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF came out of the printer"
  [ "$pages" = "$listing_pages" ] ||
    fail "the printed listing has ${pages:-no} pages, not $listing_pages"
  echo "transformation: the listing printed on $pages page(s) ($pdf)"
fi
close_window "$listing" Escape '^Selección de series$' "closing the listing selection"

# DX read back. The opened work's sample is where every series has data, 1990.2 to 2001.4
# when DX is missing at 1990.1 and only then: 47 values. Each is X(t) − X(t−1), the smallest
# 4 − 1 = 3, and they add up to 48² − 1² = 2303.
checks="$folder/checks.txt"
printf '%s\n' "SER E = ABS(DX - (X - X(-1)))" "CAL MAXSER(E)" "CAL SUMSER(DX * 0 + 1)" \
  "CAL MINSER(DX)" "CAL SUMSER(DX)" >"$checks"
output=$("$headless" --work "$saved" "$checks" 2>&1) || fail "the headless tool failed: $output"
expected="MSG Resultado:    0.0000 
MSG Resultado:   47.0000 
MSG Resultado:    3.0000 
MSG Resultado:  2303.0000 "
[ "$output" = "$expected" ] || fail "DX read back as
$output
not
$expected"

keep_shots "$shots" transformation listing
exit 0
