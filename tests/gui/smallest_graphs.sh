#!/usr/bin/env bash
# Every graph window made as small as the window manager lets it, driven as a user would on an
# X display: the time graph of two series, the histogram with values outside its bounds, the
# correlogram, the observed and estimated graph and the residual graph of a regression. Each
# keeps a size whose screenshot is looked at; the residual
# graph's menu bar shows every item. Then the time graph and the scatter of a constant of
# 2e14, at their opening size, and a wide graph of values to 5e7 printed.
#
#   smallest_graphs.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (smallest-time.png, smallest-histogram.png, smallest-acf.png,
# smallest-fit.png, smallest-residuals.png, constant-time.png, constant-scatter.png,
# wide-printed.png) and are
# copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

start_session --window-manager-required --printer TarsilSmallestPDF identify

# A window made as small as it goes: the window manager applies the request first, then the
# window asks back its minimum size. The screenshot is taken once the size holds.
shrink() {
  local window=$1 name=$2 width height last=
  focus "$window"
  xdotool windowsize "$window" 80 60 || fail "cannot resize the $name window"
  for _ in $(seq 1 20); do
    sleep 0.5
    read -r width height < <(xdotool getwindowgeometry "$window" |
      awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')
    [ "${width:-0}" -ge 400 ] && [ "${height:-0}" -ge 250 ] && [ "$last" = "$width $height" ] &&
      break
    last="$width $height"
  done
  snapshot "$window" "smallest-$name.png" 0.5
  read -r width height < <(identify -format '%w %h' "$folder/smallest-$name.png")
  [ "$width" -ge 400 ] && [ "$height" -ge 250 ] ||
    fail "the $name window shrank to ${width}x$height"
}

new_work PEQUENA annual 1960 2007
process "SER X = TEND" "SER Z = X + 6 * POT(-1, X)" \
  "SER Y = 2 + 0.5 * X - Z + POT(-1, X) * RCUAD(X)" "SER BIGC = 200000000000000" \
  "SER H = X * X / 40" "SER WIDE = -10000000 + 60000000 * (X - 1) / 47" "GRAF X Y"
graph_name='^Representación gráfica de series$'
graph=$(wait_window "$graph_name" "the time graph")
expect_no_window '^Aviso$' "GRAF X Y"
sleep 1
shrink "$graph" time
close_window "$graph" Escape "$graph_name" "closing the time graph"

# The histogram, its bounds leaving values out: the count line whole.
process "HIST H MINX 5 MAXX 40"
histogram=$(wait_window '^Representación gráfica$' "the histogram")
expect_no_window '^Aviso$' "HIST"
sleep 1
shrink "$histogram" histogram
close_window "$histogram" Escape '^Representación gráfica$' "closing the histogram"

# The correlogram of Z: 12 lags, the table, then its graph.
menu c a
keys f
options=$(wait_window '^Función de autocorrelación estimada$' "the ACF options dialog")
focus "$options"
typed "12"
keys Tab
typed "Z"
keys Return
table=$(wait_window '^Contrastes de autocorrelación estimada$' "the ACF table")
expect_no_window '^Aviso$' "computing the ACF"
sleep 1
focus "$table"
keys alt+g
acf=$(newest_window '^Contrastes de autocorrelación estimada$' 2 "the ACF graph")
sleep 1
shrink "$acf" acf
focus "$acf"
keys alt+s
sleep 1
focus "$table"
keys Escape
sleep 1
close_window "$options" Escape '^Función de autocorrelación estimada$' "closing the ACF options"

# Estimación > Mínimos cuadrados: Y on a constant and X; then its two graphs.
regress_from_series_list y 1 x
focus "$report"
keys alt+s
sleep 1
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab
keys Down Down Down Down Return
fit_name='^Gráfico de valores observados y estimados$'
fit=$(wait_window "$fit_name" "the observed and estimated graph")
sleep 1
shrink "$fit" fit
close_window "$fit" Escape "$fit_name" "closing the observed and estimated graph"

focus "$ls"
keys Down Return
residual_name='^Gráfico de los residuos$'
question=$(wait_window "$residual_name" "the question whether to standardise the residuals")
focus "$question"
keys n  # the residuals as they are
residual=$(wait_other_window "$residual_name" "$question" "the residual graph")
sleep 1
shrink "$residual" residuals
close_window "$residual" Escape "$residual_name" "closing the residual graph"
close_window "$ls" Escape '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"

# A constant of 2e14: the time graph and the scatter against Y, at their opening size.
process "GRAF BIGC"
graph=$(wait_window "$graph_name" "the time graph of a constant")
sleep 1
snapshot "$graph" constant-time.png 0.5
close_window "$graph" Escape "$graph_name" "closing the graph of the constant"
process "GRAF (BIGC) Y"
graph=$(wait_window "$graph_name" "the scatter of a constant")
sleep 1
snapshot "$graph" constant-scatter.png 0.5
close_window "$graph" Escape "$graph_name" "closing the scatter of the constant"

# A graph of values from -1e7 to 5e7 in a wide window, printed: on the page its Y labels stand
# left of the axis (the picture is looked at).
process "GRAF WIDE"
graph=$(wait_window "$graph_name" "the time graph of WIDE")
sleep 1
xdotool windowsize "$graph" 1270 500 || fail "cannot widen the graph"
sleep 1
before=$(pdf_list)
focus "$graph"
keys alt+i
sleep 2
expect_no_window '^Aviso$' "printing the graph of WIDE"
if [ "$printing" = 1 ]; then
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF of the graph"
  [ "$pages" = 1 ] || fail "the printed graph has ${pages:-no} pages, not one"
  pdftoppm -png -r 60 -singlefile "$pdf" "$folder/wide-printed" ||
    fail "the printed graph cannot be turned into a picture"
fi
close_window "$graph" Escape "$graph_name" "closing the graph of WIDE"
expect_running "with the smallest graphs"

keep_shots "$shots" smallest-time smallest-histogram smallest-acf smallest-fit smallest-residuals \
  constant-time constant-scatter
[ "$printing" != 1 ] || keep_shots "$shots" wide-printed
exit 0
