#!/usr/bin/env bash
# Drives the real program under a window manager as a user would through the forecast: a
# quarterly work 1990.1-2001.4, "MC Y 1 Z Z(-1)" estimated on 1990.1-1999.4 (report declined),
# then "Predicción y evaluación" filled by keyboard for the last eight quarters, the report
# window, and the same forecast on rates of change with its prediction-observation diagram.
# Then R's quarterly freeny data (tests/fixtures/estimation/freeny.csv, written by R with
#   d <- data.frame(Y=as.numeric(freeny$y), PRECIO=freeny$price.index,
#                   RENTA=freeny$income.level, MERCADO=freeny$market.potential)
#   write.csv(d, "freeny.csv", row.names=FALSE, quote=FALSE)
# and saved as a work by the headless tool, its 39 quarters numbered 1 to 39) opened from the
# menu: "MC Y 1 Y(-1) PRECIO RENTA MERCADO" over 1 to 35 (1962.2 to 1970.4), the last four
# quarters forecast on rates of change, and their diagram at five sizes: the increment that
# sets the axes' half-range lies on the frame's edge, and each of the four points is drawn at
# every size, as many red squares at each.
#
#   forecast.sh <tarsil> <tarsil-headless> <folder>
#
# Screenshots go to <folder>: forecast-options.png, forecast.png, forecast-diagram.png and
# freeny-diagram-<width>x<height>.png.
set -u

program=$1
headless=$2
folder=$3

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session xprop

# A quarterly work, 1990.1 to 2001.4.
new_work PREDIC quarterly 1990.1 2001.4
process "SER X = TEND" "SER Z = X + 6 * POT(-1, X)" "SER Y = 2 + 0.5 * Z + RCUAD(X)" \
  "MUEST 1990.1 1999.4" "MC Y 1 Z Z(-1)"
answer_regression_question no

# Estad. y Gráf. > Predicción y evaluación: the last eight quarters, original values.
caption='^Predicción y evaluación de la capacidad predictiva$'
menu e p
options=$(wait_window "$caption" "the forecast options dialog")
sleep 1
focus "$options"
typed "2000.1"
keys Tab
typed "2001.4"
snapshot "$options" forecast-options.png
keys Return
report=$(newest_window "$caption" 2 "the forecast window")
expect_no_window '^Proceso cancelado$' "forecasting 2000.1-2001.4"
sleep 1
focus "$report"
snapshot "$report" forecast.png
# On original values "&Gráficos" is greyed: Alt+G opens no diagram.
keys alt+g
sleep 1
expect_no_window '^Diagrama predicción-observación$' "Gráficos on original values"
focus "$report"
keys Escape
sleep 1

# The same period on rates of change, and its diagram from "&Gráficos".
focus "$options"
keys Tab Tab Tab Tab Down
keys Return
report=$(newest_window "$caption" 2 "the forecast window on rates of change")
expect_no_window '^Proceso cancelado$' "forecasting rates of change"
sleep 2
focus "$report"
keys alt+g
diagram=$(wait_window '^Diagrama predicción-observación$' "the prediction-observation diagram")
sleep 1
focus "$diagram"
snapshot "$diagram" forecast-diagram.png
close_window "$diagram" Escape '^Diagrama predicción-observación$' "closing the diagram"
focus "$report"
keys Escape
sleep 1
close_window "$options" Escape "$caption" "closing the forecast"
expect_running

# The freeny work, saved by the headless tool.
fixtures="$(dirname "$0")/../fixtures/estimation"
work_file="$folder/FREENY.tr2"
rm -f "$work_file"
echo "MUEST 1 39" > "$folder/freeny.txt"
"$headless" --ascii "$fixtures/freeny.csv" --save "$work_file" "$folder/freeny.txt" \
  > "$folder/freeny.log" 2>&1 || fail "the headless tool could not save the freeny work"

# Archivo > Abrir: the question before leaving the work in hand, then the file.
menu a a
question=$(wait_window '^Acceso a ficheros$' "the question before the open")
focus "$question"
keys Return
wait_gone '^Acceso a ficheros$' "the question before the open"
opener=$(wait_window '^Abrir' "the open dialog")
focus "$opener"
typed "$work_file"
keys Return
wait_gone '^Abrir' "the open dialog"
wait_window '^Tarsil: FREENY$' "the title of the opened freeny work" >/dev/null
sleep 1
process "MUEST 1 35" "MC Y 1 Y(-1) PRECIO RENTA MERCADO"
answer_regression_question no

# The last four quarters on original values, then on rates of change, as above.
menu e p
options=$(wait_window "$caption" "the forecast options dialog for freeny")
sleep 1
focus "$options"
typed "36"
keys Tab
typed "39"
keys Return
report=$(newest_window "$caption" 2 "the freeny forecast window")
expect_no_window '^Proceso cancelado$' "forecasting 36-39"
sleep 1
focus "$report"
keys Escape
sleep 1
focus "$options"
keys Tab Tab Tab Tab Down
keys Return
report=$(newest_window "$caption" 2 "the freeny forecast on rates of change")
expect_no_window '^Proceso cancelado$' "forecasting freeny's rates of change"
sleep 2
focus "$report"
keys alt+g
diagram=$(wait_window '^Diagrama predicción-observación$' "the freeny diagram")
sleep 1

# The red squares of a picture: its connected red parts of five pixels or more (the diagonal
# may cross a square and cut a corner off; the window's icon has a red dot).
red_squares() {
  convert "$1" -fuzz 20% -fill white +opaque red -fill black -opaque red \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk 'NR > 1 && $NF ~ /gray\(0\)|srgb\(0,0,0\)|black/ && $(NF - 1) >= 5 { n++ }
         END { print n + 0 }'
}
for size in default 420x300 640x480 1000x800 801x501; do
  if [ "$size" != default ]; then
    xdotool windowsize "$diagram" "${size%x*}" "${size#*x}" || fail "cannot resize the diagram"
    sleep 1
  fi
  focus "$diagram"
  snapshot "$diagram" "freeny-diagram-$size.png"
  count=$(red_squares "$folder/freeny-diagram-$size.png")
  echo "forecast: $count red squares in the diagram at $size"
  [ "$count" = 4 ] || fail "the freeny diagram shows $count of its 4 points at $size"
done
close_window "$diagram" Escape '^Diagrama predicción-observación$' "closing the freeny diagram"
focus "$report"
keys Escape
sleep 1
close_window "$options" Escape "$caption" "closing the freeny forecast"
expect_running
exit 0
