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
# Screenshots go to <folder> (transformation.png, listing.png) and are copied to the screenshot folder
# when one is given. Exits 0 when every step was seen to happen, 77 when there is no display
# or tool, else 1 with what was missing (and <folder>/failure.png).
set -u

program=$1
headless=$2
folder=$3
shots=${4:-}
timeout_seconds=20
pid=
wm=
daemon=
printer=TarsilListingPDF

[ -n "${DISPLAY:-}" ] || { echo "transformation: no X display, skipped"; exit 77; }
for tool in xdotool import xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "transformation: no $tool, skipped"; exit 77; }
done
mkdir -p "$folder" || exit 1

finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  lpadmin -x "$printer" >/dev/null 2>&1
  if [ -n "$daemon" ]; then kill "$daemon" 2>/dev/null; fi
}
trap finish EXIT

fail() {
  echo "transformation: $*" >&2
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

snapshot() {
  import -frame -window "$1" "$2" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if command -v openbox >/dev/null 2>&1 && ! wm_running; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do wm_running && break; sleep 0.1; done
fi

# The CUPS PDF printer as the default printer, when CUPS and its driver are installed.
pdf_folders=("${HOME:-/root}/PDF" /var/spool/cups-pdf/ANONYMOUS)
printing=0
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if command -v cupsd >/dev/null 2>&1 && command -v lpadmin >/dev/null 2>&1 &&
   command -v pdfinfo >/dev/null 2>&1 && [ -f "$ppd" ]; then
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    cupsd -f >/dev/null 2>&1 &
    daemon=$!
    for _ in $(seq 20); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.5; done
  fi
  if lpadmin -p "$printer" -v cups-pdf:/ -E -P "$ppd" >/dev/null 2>&1 &&
     lpadmin -d "$printer" >/dev/null 2>&1; then
    printing=1
    mkdir -p "${pdf_folders[0]}"
  else
    echo "transformation: the CUPS PDF printer cannot be set up; printing is not checked"
  fi
else
  echo "transformation: no CUPS PDF printer here; printing is not checked"
fi
pdf_list() { find "${pdf_folders[@]}" -maxdepth 1 -name '*.pdf' 2>/dev/null | sort; }

saved="$folder/TRANSF.TR2"
rm -f "$saved"

QT_QPA_PLATFORM=xcb "$program" >"$folder/tarsil.log" 2>&1 &
pid=$!
main=$(wait_window '^Tarsil' "the main window")
sleep 3  # the start-up image holds input for a moment
kill -0 "$pid" 2>/dev/null || fail "the program ended at start"

# Datos > Tipo de datos: a quarterly work, 1990.1 to 2001.4.
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "TRANSF"
keys Tab Down Down space Return
range=$(wait_window '^Tipo de Datos: Trimestral$' "the quarterly range dialog")
focus "$range"
typed "1990.1"
keys Tab
typed "2001.4"
keys Return
wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
wait_window '^Tarsil: TRANSF$' "the title of the new work" >/dev/null

focus "$main"
typed "SER X = POT(TEND(1, 1), 2)"
keys ctrl+a
menu r p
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
sleep 0.5
snapshot "$transformation" "$folder/transformation.png"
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
kill -0 "$pid" 2>/dev/null || fail "the program ended"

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
sleep 0.5
snapshot "$listing" "$folder/listing.png"
keys Return
sleep 2
expect_no_window '^Aviso$' "printing the listing"
kill -0 "$pid" 2>/dev/null || fail "the program ended while printing the listing"
if [ "$printing" = 1 ]; then
  pdf=
  for _ in $(seq 60); do
    pdf=$(comm -13 <(echo "$before") <(pdf_list) | head -n 1)
    [ -n "$pdf" ] && break
    sleep 0.5
  done
  [ -n "$pdf" ] || fail "no PDF came out of the printer"
  sleep 1
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [ "$pages" = "$listing_pages" ] ||
    fail "the printed listing has ${pages:-no} pages, not $listing_pages"
  echo "transformation: the listing printed on $pages page(s) ($pdf)"
fi
focus "$listing"
keys Escape
wait_gone '^Selección de series$' "closing the listing selection"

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

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  cp "$folder/transformation.png" "$folder/listing.png" "$shots/"
fi
exit 0
