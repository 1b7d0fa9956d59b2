#!/usr/bin/env bash
# Drives the graph windows of the real program on an X display with the keyboard, as a user
# would: a quarterly work of twelve years with X and Y made by SER, "GRAF X Y" run with
# "Procesar", then a scatter graph of Y against X from its selection dialog, then Y on X
# estimated from the least-squares dialog and, from its options, the observed and estimated
# graph and the standardised residual graph. Each graph window is looked at, resized once
# (its picture must change with it) and closed with Esc; the time graph is printed on a CUPS
# PDF printer when CUPS and its PDF driver are installed, and the PDF must have one page.
#
#   graphs.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (graph-time.png, graph-scatter.png, graph-fit.png,
# graph-residuals.png, each also as -resized.png) and are copied to the screenshot folder
# when one is given.
# Exits 0 when every step was seen to happen, 77 when there is no display, xdotool or
# ImageMagick, else 1 with what was missing; a screenshot of the failure goes to
# <folder>/failure.png.
set -u

program=$1
folder=$2
shots=${3:-}
timeout_seconds=20
pid=
wm=
daemon=
printer=TarsilGraphPDF

[ -n "${DISPLAY:-}" ] || { echo "graphs: no X display, skipped"; exit 77; }
for tool in xdotool import compare identify; do
  command -v "$tool" >/dev/null 2>&1 || { echo "graphs: no $tool, skipped"; exit 77; }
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
  echo "graphs: $*" >&2
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

snapshot() {
  import -frame -window "$1" "$2" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}
pixels_changed() {
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{print int($1)}'
}
# How many visible windows have that name.
window_count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
image_size() { identify -format '%wx%h' "$1" 2>/dev/null; }
# How many pixels of the picture are coloured (neither white, black nor grey): the series.
coloured_pixels() {
  convert "$1" -colorspace HSL -channel G -separate +channel -threshold 40% \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null
}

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
    echo "graphs: the CUPS PDF printer cannot be set up; printing is not checked"
  fi
else
  echo "graphs: no CUPS PDF printer here; printing is not checked"
fi
pdf_list() { find "${pdf_folders[@]}" -maxdepth 1 -name '*.pdf' 2>/dev/null | sort; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 && ! wm_running; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do wm_running && break; sleep 0.1; done
fi

graph_name='^Representación gráfica de series$'

# Looks at a graph window: a picture with coloured series; resized, the picture follows.
look_at_graph() {
  local window=$1 name=$2 size resized
  sleep 1
  focus "$window"
  snapshot "$window" "$folder/$name.png"
  [ "$(coloured_pixels "$folder/$name.png")" -gt 50 ] || fail "the $name window shows no series"
  size=$(image_size "$folder/$name.png")
  xdotool windowsize "$window" 1000 700 || fail "cannot resize the $name window"
  sleep 1
  snapshot "$window" "$folder/$name-resized.png"
  resized=$(image_size "$folder/$name-resized.png")
  [ "$resized" != "$size" ] || fail "the $name window kept its size ($size) when resized"
  [ "$(coloured_pixels "$folder/$name-resized.png")" -gt 50 ] ||
    fail "the resized $name window shows no series"
}

QT_QPA_PLATFORM=xcb "$program" >"$folder/tarsil-graphs.log" 2>&1 &
pid=$!
main=$(wait_window '^Tarsil' "the main window")
sleep 3  # the start-up image holds input for a moment
kill -0 "$pid" 2>/dev/null || fail "the program ended at start"

# Datos > Tipo de datos: work name, the third type (quarterly), then its periods.
menu d t
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "TRIM"
keys Tab Down Down space Return
range=$(wait_window '^Tipo de Datos: Trimestral$' "the quarterly range dialog")
focus "$range"
typed "1990.1"
keys Tab
typed "2001.4"
keys Return
wait_gone '^Tipo de Datos: Trimestral$' "the quarterly range dialog"
wait_window '^Tarsil: TRIM$' "the title of the new work" >/dev/null

# X a trend, Y a line in X with a wiggle, and their time graph, all selected and run.
focus "$main"
typed "SER X = TEND"
keys Return
typed "SER Y = 2 + 0.5 * X + POT(-1, X) * RCUAD(X)"
keys Return
typed "GRAF X Y"
keys ctrl+a
menu r p
graph=$(wait_window "$graph_name" "the time graph of GRAF X Y")
expect_no_window '^Aviso$' "GRAF X Y"
look_at_graph "$graph" graph-time

# "Imprimir" of the time graph: one page on the PDF printer.
before=$(pdf_list)
focus "$graph"
keys alt+i
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program ended while printing"
expect_no_window '^Aviso$' "printing the time graph"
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
  [ "$pages" = 1 ] || fail "the printed graph has ${pages:-no} pages, not one"
  echo "graphs: the time graph printed on one page ($pdf)"
fi

focus "$graph"
keys Escape
wait_gone "$graph_name" "closing the time graph with Esc"

# Estad. y Gráf. > Gráficos > Gráficos de dispersión: Y on the Y axis, X on the X axis.
focus "$main"
keys alt+e
keys g
keys d
selection=$(wait_window '^Gráficos de dispersión$' "the scatter selection dialog")
focus "$selection"
keys Down End   # the last series of the work, Y
keys Tab space  # "Añadir >>>>"
keys Tab Tab
typed "x"       # the X series, upper-cased as it is typed
keys Return
scatter=$(wait_window "$graph_name" "the scatter graph")
expect_no_window '^Aviso$' "the scatter graph"
look_at_graph "$scatter" graph-scatter
focus "$scatter"
keys Escape
wait_gone "$graph_name" "closing the scatter graph with Esc"
selection=$(wait_window '^Gráficos de dispersión$' "the selection dialog again after the graph")
focus "$selection"
keys Escape
wait_gone '^Gráficos de dispersión$' "cancelling the selection dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the graphs"

# Estimación > Mínimos cuadrados: Y on a constant and X picked from the series list (a
# name's first letter picks it), OK, the report seen and closed.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog")
focus "$ls"
keys Tab  # from the equation to the series list
for item in y 1 x; do
  keys "$item"
  sleep 1  # each letter is a search of its own
done
keys Return
question=$(wait_window '^Aviso$' "the question whether to see the regression")
expect_no_window '^Proceso cancelado$' "running the regression"
focus "$question"
keys Return
for _ in $(seq $((timeout_seconds * 5))); do
  [ "$(window_count '^Mínimos cuadrados ordinarios$')" -ge 2 ] && break
  sleep 0.2
done
report=$(xdotool search --onlyvisible --name '^Mínimos cuadrados ordinarios$' | grep -v "^$ls$" |
         head -n 1)
[ -n "$report" ] || fail "no regression report over the dialog"
focus "$report"
keys alt+s
sleep 1

# The dialog's options: the observed and estimated graph (fifth), then the residual graph.
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab  # lists, code box and buttons to the options
keys Down Down Down Down Return
fit_name='^Gráfico de valores observados y estimados$'
fit=$(wait_window "$fit_name" "the observed and estimated graph")
expect_no_window '^Aviso$' "opening the observed and estimated graph"
look_at_graph "$fit" graph-fit
focus "$fit"
keys Escape
wait_gone "$fit_name" "closing the observed and estimated graph with Esc"

focus "$ls"
keys Down Return
residual_name='^Gráfico de los residuos$'
question=$(wait_window "$residual_name" "the question whether to standardise the residuals")
focus "$question"
keys Return  # "Sí": standardised, with the band
residual=
for _ in $(seq $((timeout_seconds * 5))); do
  residual=$(xdotool search --onlyvisible --name "$residual_name" 2>/dev/null |
             grep -v "^$question$" | head -n 1)
  [ -n "$residual" ] && break
  sleep 0.2
done
[ -n "$residual" ] || fail "no residual graph after the question"
expect_no_window '^Aviso$' "opening the residual graph"
look_at_graph "$residual" graph-residuals
focus "$residual"
keys Escape
wait_gone "$residual_name" "closing the residual graph with Esc"
focus "$ls"
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the regression graphs"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  for shot in graph-time graph-scatter graph-fit graph-residuals; do
    cp "$folder/$shot.png" "$shots/"
  done
fi
exit 0
