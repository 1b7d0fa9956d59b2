#!/usr/bin/env bash
# Drives the graph windows of the real program on an X display with the keyboard, as a user
# would: a quarterly work of twelve years with X and Y made by SER, "GRAF X Y" run with
# "Procesar", then a scatter graph of Y against X from its selection dialog, then Y on X
# estimated from the least-squares dialog and, from its options, the observed and estimated
# graph and the standardised residual graph. Each graph window is looked at, resized once
# (its picture must change with it) and closed with Esc; the time graph, enlarged to nearly the
# whole screen, is printed on a CUPS PDF printer when CUPS and its PDF driver are installed:
# the PDF must have one page with the whole graph on it, clear of the page's edges.
#
#   graphs.sh <tarsil> <folder> [<screenshot folder>]
#
# Between them GRAF draws series of wide Y labels, a time and a scatter graph at three sizes
# each, whose labels must stand clear of the ticks and the axis.
#
# Screenshots go to <folder> (graph-time.png, graph-scatter.png, graph-fit.png,
# graph-residuals.png, each also as -resized.png, graph-time-enlarged.png and the printed page
# as graph-time-printed.png) and are copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

image_size() { identify -format '%wx%h' "$1" 2>/dev/null; }
# How many pixels of the picture are coloured (neither white, black nor grey): the series.
coloured_pixels() {
  convert "$1" -colorspace HSL -channel G -separate +channel -threshold 40% \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null
}

graph_name='^Representación gráfica de series$'

# Fails when a Y label of a picture reaches the ticks left of its Y axis (the darkest column
# of the picture's left half, past the window's border): in the four pixel columns just left of the axis every row is a
# tick, all dark, or empty; text running across them leaves rows partly dark.
labels_clear_of_axis() {
  local image=$1 width height axis rows
  width=$(identify -format '%w' "$image")
  height=$(identify -format '%h' "$image")
  axis=$(convert "$image" -crop "$((width / 2 - 8))x$((height - 60))+8+60" +repage \
    -colorspace gray -threshold 50% -negate -scale "$((width / 2 - 8))x1!" -depth 16 txt:- \
    2>/dev/null | awk -F'[,:() ]+' 'NR > 1 && $3 > best { best = $3; x = $1 } END { print x + 8 }')
  [ "$axis" -gt 4 ] || fail "no Y axis found in $image"
  rows=$(convert "$image" -crop "4x$((height - 60))+$((axis - 4))+60" +repage -colorspace gray \
    -threshold 50% -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 && $3 == 0 { dark[$2]++ }
                      END { for (y in dark) if (dark[y] != 4) n++; print n + 0 }')
  [ "$rows" = 0 ] || fail "$rows rows of a Y label run into the ticks of $image (axis at $axis)"
}

# A graph of wide Y labels at its opening size and two others: each picture looked at.
look_at_wide_labels() {
  local window=$1 name=$2 size
  for size in opening 560x360 1100x850; do
    if [ "$size" != opening ]; then
      xdotool windowsize "$window" "${size%x*}" "${size#*x}" || fail "cannot resize $name"
    fi
    sleep 1
    focus "$window"
    snapshot "$window" "$name-$size.png"
    labels_clear_of_axis "$folder/$name-$size.png"
  done
}

# Looks at a graph window: a picture with coloured series; resized, the picture follows.
look_at_graph() {
  local window=$1 name=$2 size resized
  sleep 1
  focus "$window"
  snapshot "$window" "$name.png"
  [ "$(coloured_pixels "$folder/$name.png")" -gt 50 ] || fail "the $name window shows no series"
  size=$(image_size "$folder/$name.png")
  xdotool windowsize "$window" 1000 700 || fail "cannot resize the $name window"
  sleep 1
  snapshot "$window" "$name-resized.png"
  resized=$(image_size "$folder/$name-resized.png")
  [ "$resized" != "$size" ] || fail "the $name window kept its size ($size) when resized"
  [ "$(coloured_pixels "$folder/$name-resized.png")" -gt 50 ] ||
    fail "the resized $name window shows no series"
}

start_session --printer TarsilGraphPDF compare identify

# Datos > Tipo de datos: work name, the third type (quarterly), then its periods.
new_work TRIM quarterly 1990.1 2001.4

# X a trend, Y a line in X with a wiggle, and their time graph, all selected and run.
process "SER X = TEND" "SER Y = 2 + 0.5 * X + POT(-1, X) * RCUAD(X)" "GRAF X Y"
graph=$(wait_window "$graph_name" "the time graph of GRAF X Y")
expect_no_window '^Aviso$' "GRAF X Y"
look_at_graph "$graph" graph-time

# "Imprimir" of the time graph enlarged to nearly the whole screen: one page on the PDF
# printer, and the whole graph on it: the printed picture keeps a margin on every side (a
# graph laid out wider than the page would run off its left and right edges).
xdotool windowsize "$graph" 1270 980 || fail "cannot enlarge the time graph"
snapshot "$graph" graph-time-enlarged.png 1
before=$(pdf_list)
focus "$graph"
keys alt+i
sleep 2
expect_running "while printing"
expect_no_window '^Aviso$' "printing the time graph"
if [ "$printing" = 1 ]; then
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF came out of the printer"
  [ "$pages" = 1 ] || fail "the printed graph has ${pages:-no} pages, not one"
  echo "graphs: the time graph printed on one page ($pdf)"
  pdftoppm -png -r 100 -singlefile "$pdf" "$folder/graph-time-printed" ||
    fail "the printed graph cannot be turned into a picture"
  page_size=$(image_size "$folder/graph-time-printed.png")
  # The drawing's bounding box (width x height + left + top) inside the page.
  ink_width=0 ink_height=0 ink_left=0 ink_top=0
  read -r ink_width ink_height ink_left ink_top < <(convert "$folder/graph-time-printed.png" \
    -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d '+')
  page_width=${page_size%x*}
  page_height=${page_size#*x}
  margin=$((page_width / 50))
  ink_right=$((ink_left + ink_width))
  ink_bottom=$((ink_top + ink_height))
  [ "$ink_left" -ge "$margin" ] && [ "$ink_right" -le $((page_width - margin)) ] &&
    [ "$ink_top" -ge "$margin" ] && [ "$ink_bottom" -le $((page_height - margin)) ] ||
    fail "the printed graph (${ink_width}x$ink_height at $ink_left,$ink_top) reaches the" \
         "edge of its $page_size page"
fi

close_window "$graph" Escape "$graph_name" "closing the time graph with Esc"

# Values that only a long exponent form tells apart, 0.001 and some trillionths (labels as
# "1.00000000113E-03") and some 1E+15 by units ("1.00000000117E+15"), in a time graph and in
# a scatter graph, each at three sizes: the plot starts right of its widest Y label, which no
# longer runs through the ticks and the axis.
process "SER TINY = TEND / 1000000" "SER V2 = 0.001 + TINY / 1000000" \
  "SER V3 = 1000000000000000 + TEND * 117" "GRAF V2"
wide=$(wait_window "$graph_name" "the time graph of GRAF V2")
look_at_wide_labels "$wide" graph-wide-time
close_window "$wide" Escape "$graph_name" "closing the graph of V2"
process "GRAF (X) V3"
wide=$(wait_window "$graph_name" "the scatter graph of GRAF (X) V3")
look_at_wide_labels "$wide" graph-wide-scatter
close_window "$wide" Escape "$graph_name" "closing the graph of V3"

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
close_window "$scatter" Escape "$graph_name" "closing the scatter graph with Esc"
selection=$(wait_window '^Gráficos de dispersión$' "the selection dialog again after the graph")
close_window "$selection" Escape '^Gráficos de dispersión$' "cancelling the selection dialog"
expect_running "with the graphs"

# Estimación > Mínimos cuadrados: Y on a constant and X picked from the series list (a
# name's first letter picks it), OK, the report seen and closed.
regress_from_series_list y 1 x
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
close_window "$fit" Escape "$fit_name" "closing the observed and estimated graph with Esc"

focus "$ls"
keys Down Return
residual_name='^Gráfico de los residuos$'
question=$(wait_window "$residual_name" "the question whether to standardise the residuals")
focus "$question"
keys Return  # "Sí": standardised, with the band
residual=$(wait_other_window "$residual_name" "$question" "the residual graph after the question")
expect_no_window '^Aviso$' "opening the residual graph"
look_at_graph "$residual" graph-residuals
close_window "$residual" Escape "$residual_name" "closing the residual graph with Esc"
close_window "$ls" Escape '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"
expect_running "with the regression graphs"

keep_shots "$shots" graph-time graph-scatter graph-fit graph-residuals graph-time-enlarged \
  graph-wide-time-opening graph-wide-scatter-opening
[ "$printing" != 1 ] || keep_shots "$shots" graph-time-printed
exit 0
