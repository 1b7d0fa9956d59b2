#!/usr/bin/env bash
# Long printouts and the result windows' keys, driven as a user would on an X display: a
# quarterly work of 203 quarters (1950.1 to 2000.3) with X and Y made by SER, Y on X estimated from the
# least-squares dialog. Then:
# - the report's window and "Valores observados" scroll from the keyboard: PgDn, Down and End
#   move the text, Home brings the first screen back as it was, and Up at the top does nothing;
# - "Valores observados" printed: one PDF whose pages come in order, page 1 first, each with
#   its own page number, the first year on page 1 and the last year on the last page;
# - the standardised residual graph printed: its band of two standard errors is dotted on
#   paper (rows across the plot with many short dark runs), not a solid rule;
# - the editor's listing of X and Y printed: one PDF, its pages in order;
# - the autocorrelation table of X to 200 lags printed: its pages in order, each numbered;
# - the Goldfeld-Quandt report with its two regressions of ten regressors printed: its pages
#   in order, each numbered.
# Printing is checked when CUPS and poppler-utils are installed (a printer of the run's own).
#
#   printouts.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (keys-fitted-top.png, keys-fitted-end.png, and the printed pages
# fitted-printed-1.png, fitted-printed-last.png, residuals-printed.png,
# residuals-printed-band.png, listing-printed-1.png, acf-printed-2.png, gq-printed-2.png) and
# are copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

start_session --printer TarsilPrintoutsPDF compare

# The PDF printed since the list given, its page count checked to be more than one; on
# success prints its path and page count.
long_pdf() {
  local pdf pages
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$1") || fail "no PDF came out of the printer ($2)"
  [ "${pages:-0}" -gt 1 ] || fail "the $2 printed on ${pages:-no} pages, not more than one"
  sleep 2
  local more
  more=$(comm -13 <(echo "$1") <(pdf_list) | wc -l)
  [ "$more" = 1 ] || fail "the $2 reached the printer as $more jobs, not one"
  echo "$pdf $pages"
}

# The text of one page of a PDF.
page_text() { pdftotext -layout -f "$2" -l "$2" "$1" - 2>/dev/null; }

# Every page carries its own number, in order: "Página.:   k" on page k.
expect_pages_in_order() {
  local pdf=$1 pages=$2 what=$3 k
  for k in $(seq 1 "$pages"); do
    page_text "$pdf" "$k" | grep -Eq "Página\.: +$k( |\$)" ||
      fail "page $k of the $what does not carry the number $k: pages out of order ($pdf)"
  done
}

# A key sent to a window, and its picture afterwards.
key_shot() {
  focus "$1"
  keys "$2"
  snapshot "$1" "$3" 0.5
}

# The keys of a result window: PgDn, Down and End move its text, Home brings the first screen
# back, Up at the top leaves it.
check_keys() {
  local window=$1 name=$2
  snapshot "$window" "keys-$name-top.png" 0.5
  key_shot "$window" Up "keys-$name-up.png"
  [ "$(pixels_changed "$folder/keys-$name-top.png" "$folder/keys-$name-up.png")" = 0 ] ||
    fail "Up at the top moved the $name window"
  key_shot "$window" Next "keys-$name-pgdn.png"
  [ "$(pixels_changed "$folder/keys-$name-top.png" "$folder/keys-$name-pgdn.png")" -gt 0 ] ||
    fail "PgDn did not scroll the $name window"
  key_shot "$window" Down "keys-$name-down.png"
  [ "$(pixels_changed "$folder/keys-$name-pgdn.png" "$folder/keys-$name-down.png")" -gt 0 ] ||
    fail "Down did not scroll the $name window"
  key_shot "$window" End "keys-$name-end.png"
  [ "$(pixels_changed "$folder/keys-$name-down.png" "$folder/keys-$name-end.png")" -gt 0 ] ||
    fail "End did not scroll the $name window"
  key_shot "$window" Prior "keys-$name-pgup.png"
  [ "$(pixels_changed "$folder/keys-$name-end.png" "$folder/keys-$name-pgup.png")" -gt 0 ] ||
    fail "PgUp did not scroll the $name window"
  key_shot "$window" Home "keys-$name-home.png"
  [ "$(pixels_changed "$folder/keys-$name-top.png" "$folder/keys-$name-home.png")" = 0 ] ||
    fail "Home did not bring the $name window back to its first screen"
}

new_work LARGO quarterly 1950.1 2000.3
process "SER X = TEND" "SER Y = 2 + 0.5 * X + POT(-1, X) * RCUAD(X)"
sleep 1
expect_no_window '^Proceso cancelado$' "making the series"

# Estimación > Mínimos cuadrados: Y on a constant and X picked from the series list.
regress_from_series_list y 1 x
sleep 1
# Made lower than the report, the window has more to show below.
xdotool windowsize "$report" 842 300 || fail "cannot resize the report window"
sleep 1
focus "$report"
snapshot "$report" keys-report-top.png
key_shot "$report" Next keys-report-pgdn.png
[ "$(pixels_changed "$folder/keys-report-top.png" "$folder/keys-report-pgdn.png")" -gt 0 ] ||
  fail "PgDn did not scroll the regression report"
key_shot "$report" Home keys-report-home.png
[ "$(pixels_changed "$folder/keys-report-top.png" "$folder/keys-report-home.png")" = 0 ] ||
  fail "Home did not bring the regression report back to its first screen"
focus "$report"
keys alt+s
wait_other_gone '^Mínimos cuadrados ordinarios$' "$ls" "closing the report"

# The third option, "Valores observados": its keys, then "Imprimir".
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab  # lists, code box and buttons to the options
keys Down Down Down Return
fitted_name='^Valores observados$'
fitted=$(wait_window "$fitted_name" "the observed and estimated values")
expect_no_window '^Aviso$' "opening the observed and estimated values"
sleep 1
check_keys "$fitted" fitted
before=$(pdf_list)
focus "$fitted"
keys alt+i
sleep 2
expect_running "while printing the observed values"
expect_no_window '^Aviso$' "printing the observed values"
if [ "$printing" = 1 ]; then
  read -r pdf pages < <(long_pdf "$before" "observed and estimated values") || exit 1
  expect_pages_in_order "$pdf" "$pages" "observed and estimated values"
  page_text "$pdf" 1 | grep -q '1950' || fail "page 1 of the observed values has not 1950"
  page_text "$pdf" "$pages" | grep -q '2000' || fail "the last page of the observed values has not 2000"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$folder/fitted-printed-1" ||
    fail "the printed values cannot be turned into a picture"
  pdftoppm -png -r 60 -f "$pages" -l "$pages" -singlefile "$pdf" "$folder/fitted-printed-last" ||
    fail "the printed values cannot be turned into a picture"
  echo "printouts: the observed values printed on $pages pages in order ($pdf)"
fi
close_window "$fitted" alt+s "$fitted_name" "closing the observed values"

# The fifth option, the residual graph, standardised: its band printed.
focus "$ls"
keys Down Down Return
residual_name='^Gráfico de los residuos$'
question=$(wait_window "$residual_name" "the question whether to standardise the residuals")
focus "$question"
keys Return  # "Sí": standardised, with the band at two of five
residual=$(wait_other_window "$residual_name" "$question" "the residual graph after the question")
sleep 1
before=$(pdf_list)
focus "$residual"
keys alt+m
sleep 2
expect_running "while printing the residual graph"
expect_no_window '^Aviso$' "printing the residual graph"
if [ "$printing" = 1 ]; then
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF of the residual graph"
  [ "$pages" = 1 ] || fail "the residual graph printed on ${pages:-no} pages, not one"
  pdftoppm -png -r 100 -singlefile "$pdf" "$folder/residuals-printed" ||
    fail "the printed residual graph cannot be turned into a picture"
  # The band's rows: a long stretch of short black runs (dots) with short white gaps between
  # them. A solid rule is one long run, and where the red residuals cross it its pieces have
  # red, not white, between them; a row of text has its letters' runs in groups with wide gaps
  # between the labels.
  read -r dotted_rows band_top < <(convert "$folder/residuals-printed.png" -depth 8 txt:- \
    2>/dev/null | awk -F'[,:() ]+' '
      function close_run(   len) {
        if (!inrun) return
        inrun = 0
        len = x - start
        if (len > 4) { if (count > best) best = count; count = 0; return }
        if (count > 0 && start - end > 8) { if (count > best) best = count; count = 0 }
        count++
        end = x
      }
      function close_row() {
        x = width + 100; close_run()
        if (count > best) best = count
        if (best >= 40) { dotted++; if (top == "") top = row }
        count = 0; best = 0; inrun = 0; end = -100
      }
      /^#/ { next }
      { px = $1; py = $2; r = $3; g = $4; b = $5 }
      py != row { if (row != "") close_row(); row = py }
      { x = px; width = px
        black = (r < 100 && g < 100 && b < 100)
        white = (r > 155 && g > 155 && b > 155)
        if (black && !inrun) { inrun = 1; start = px }
        if (!black && inrun) close_run()
        if (!black && !white) { if (count > best) best = count; count = 0 } }
      END { close_row(); print dotted + 0, top + 0 }')
  [ "${dotted_rows:-0}" -ge 2 ] ||
    fail "the printed residual graph has no dotted band (${dotted_rows:-0} dotted rows)"
  convert "$folder/residuals-printed.png" -crop "400x80+150+$((band_top - 40))" +repage \
    "$folder/residuals-printed-band.png" 2>/dev/null || true
  echo "printouts: the residual graph's band printed dotted ($dotted_rows rows, $pdf)"
fi
close_window "$residual" Escape "$residual_name" "closing the residual graph"
close_window "$ls" Escape '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"

# Datos > Editor de series, "Imprimir": X and Y listed over several pages.
menu d e
sleep 1
keys alt+i
listing=$(wait_window '^Selección de series$' "the listing selection")
focus "$listing"
keys x Tab space            # X to "Series seleccionadas"
keys shift+Tab y Tab space  # then Y
before=$(pdf_list)
keys Return
sleep 2
expect_no_window '^Aviso$' "printing the listing"
expect_running "while printing the listing"
if [ "$printing" = 1 ]; then
  read -r pdf pages < <(long_pdf "$before" "series listing") || exit 1
  expect_pages_in_order "$pdf" "$pages" "series listing"
  page_text "$pdf" 1 | grep -q 'Listado de Series' || fail "page 1 of the listing has no title"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$folder/listing-printed-1" ||
    fail "the printed listing cannot be turned into a picture"
  echo "printouts: the series listing printed on $pages pages in order ($pdf)"
fi
close_window "$listing" Escape '^Selección de series$' "closing the listing selection"
expect_running
# Miscelánea > Salir: the editor gives the statement text back.
focus "$main"
keys alt+m
keys s
sleep 1

# The autocorrelation table of X to 200 lags, printed: more than a page, each page numbered.
menu c a
keys f
options=$(wait_window '^Función de autocorrelación estimada$' "the ACF options dialog")
focus "$options"
typed "200"
keys Tab
typed "X"
keys Return
acf=$(wait_window '^Contrastes de autocorrelación estimada$' "the ACF table")
expect_no_window '^Aviso$' "computing the ACF"
sleep 1
before=$(pdf_list)
focus "$acf"
keys alt+i
sleep 2
expect_running "while printing the ACF table"
expect_no_window '^Aviso$' "printing the ACF table"
if [ "$printing" = 1 ]; then
  read -r pdf pages < <(long_pdf "$before" "ACF table") || exit 1
  expect_pages_in_order "$pdf" "$pages" "ACF table"
  page_text "$pdf" "$pages" | grep -q ' 200 ' ||
    fail "the last page of the ACF table has not lag 200"
  pdftoppm -png -r 60 -f 2 -l 2 -singlefile "$pdf" "$folder/acf-printed-2" ||
    fail "the printed ACF table cannot be turned into a picture"
  echo "printouts: the ACF table printed on $pages numbered pages ($pdf)"
fi
close_window "$acf" Escape '^Contrastes de autocorrelación estimada$' "closing the ACF table"
close_window "$options" Escape '^Función de autocorrelación estimada$' "closing the ACF options"

# Y on ten regressors, then the Goldfeld-Quandt test with its two regressions shown,
# printed: more than a page, each page numbered.
process "VSR NO" "SER Z1 = RCUAD(X)" "SER Z2 = POT(-1, X)" "SER Z3 = X * X" \
  "SER Z4 = Z1 * Z3" "SER Z5 = X * Z2" "SER Z6 = Z1 * X" "SER Z7 = Z3 * Z2" "SER Z8 = Z3 * X" \
  "MC Y 1 X Z1 Z2 Z3 Z4 Z5 Z6 Z7 Z8"
sleep 2
expect_no_window '^Proceso cancelado$' "the regression on ten regressors"
gq_name='^Contrastes de heteroscedasticidad: Goldfeld y Quandt$'
menu c h
keys g
gq=$(wait_window "$gq_name" "the Goldfeld-Quandt dialog")
focus "$gq"
typed "X"
keys Tab
typed "1"
keys Tab
typed "80"
keys Tab
typed "124"
keys Tab
typed "203"
keys Tab space  # "¿Desea ver las regresiones anteriores?"
keys Return
gq_report=$(wait_other_window "$gq_name" "$gq" "the Goldfeld-Quandt report")
sleep 1
expect_no_window '^Proceso cancelado$' "the Goldfeld-Quandt test"
before=$(pdf_list)
focus "$gq_report"
keys alt+i
sleep 2
expect_running "while printing the Goldfeld-Quandt report"
expect_no_window '^Aviso$' "printing the Goldfeld-Quandt report"
if [ "$printing" = 1 ]; then
  read -r pdf pages < <(long_pdf "$before" "Goldfeld-Quandt report") || exit 1
  expect_pages_in_order "$pdf" "$pages" "Goldfeld-Quandt report"
  pdftotext -layout "$pdf" - 2>/dev/null | grep -q 'REGRESION NUMERADOR' ||
    fail "the printed Goldfeld-Quandt report has not the second regression"
  pdftoppm -png -r 60 -f 2 -l 2 -singlefile "$pdf" "$folder/gq-printed-2" ||
    fail "the printed report cannot be turned into a picture"
  echo "printouts: the Goldfeld-Quandt report printed on $pages numbered pages ($pdf)"
fi
focus "$gq_report"
keys alt+s
wait_other_gone "$gq_name" "$gq" "closing the Goldfeld-Quandt report"
close_window "$gq" Escape "$gq_name" "closing the Goldfeld-Quandt dialog"
expect_running

keep_shots "$shots" keys-fitted-top keys-fitted-end
if [ "$printing" = 1 ]; then
  keep_shots "$shots" fitted-printed-1 fitted-printed-last residuals-printed \
    residuals-printed-band listing-printed-1 acf-printed-2 gq-printed-2
fi
exit 0
