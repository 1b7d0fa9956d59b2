#!/usr/bin/env bash
# Graphs with more to show than their window has room for at its opening size, driven as a user
# would on an X display:
#   - the correlogram of 40 lags of 1,860 quarterly values whose sign alternates: 40 bars at the
#     opening size (820 x 510), every fifth numbered where the numbers do not crowd, and on the
#     page printed from it when there is a printer;
#   - a panel of ten individuals over twenty years (individual first), made through "Datos
#     Panel", and its time graph "GRAF INVER VALOR": each X label names the individual and
#     the year ("1-1935", "10-1935").
#
#   crowded_graphs.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (acf-40-lags.png, acf-40-lags-printed.png when printed,
# panel-time.png) and are copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

start_session --printer TarsilCrowdedPDF identify

# 1,860 quarters: noise about a sign that alternates, so every lag's bar is long.
new_work RETORNOS quarterly 1900.1 2364.4
process "SER T = TEND" "SER R = RNDN + POT(-1, T)"

menu c a
keys f
options=$(wait_window '^Función de autocorrelación estimada$' "the ACF options dialog")
focus "$options"
typed "40"
keys Tab
typed "R"
keys Return
table=$(wait_window '^Contrastes de autocorrelación estimada$' "the ACF table")
expect_no_window '^Aviso$' "computing 40 lags"
sleep 1
focus "$table"
keys alt+g
acf=$(newest_window '^Contrastes de autocorrelación estimada$' 2 "the ACF graph")
sleep 1
snapshot "$acf" acf-40-lags.png 0.5
read -r width height < <(identify -format '%w %h' "$folder/acf-40-lags.png")
[ "$width" -lt 900 ] && [ "$height" -lt 600 ] ||
  fail "the ACF graph opened at ${width}x$height, not at its opening size"
if [ "$printing" = 1 ]; then
  before=$(pdf_list)
  focus "$acf"
  keys alt+i
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF of the ACF graph"
  [ "$pages" = 1 ] || fail "the printed ACF graph has ${pages:-no} pages, not one"
  pdftoppm -png -r 60 -singlefile "$pdf" "$folder/acf-40-lags-printed" ||
    fail "the printed ACF graph cannot be turned into a picture"
fi
focus "$acf"
keys alt+s
sleep 1
focus "$table"
keys Escape
sleep 1
close_window "$options" Escape '^Función de autocorrelación estimada$' "closing the ACF options"

# Datos > Tipo de datos: a panel, individual first, constant and sequential: ten individuals,
# annual, 1935 to 1954. The work of series is replaced after its warning; the dialog shows
# its quarterly type checked, two places above the panel.
menu d t
warning=$(wait_window '^Aviso$' "the warning that the series will go")
focus "$warning"
keys Return
dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
focus "$dialog"
keys ctrl+a
typed "EMPRESAS"
keys Tab Down Down space Return
panel=$(wait_window '^Datos Panel$' "the panel dialog")
focus "$panel"
keys Down Tab Tab Tab space
constant=$(wait_window '^Datos Panel. Períodos e individuos constantes' "the constant panel dialog")
focus "$constant"
typed "10"
keys Tab Tab
typed "1935"
keys Tab
typed "1954"
keys Return
wait_gone '^Datos Panel. Períodos e individuos constantes' "the constant panel dialog"
expect_no_window '^Proceso cancelado$' "the panel's periods"
focus "$panel"
keys Tab Tab space
wait_window '^Tarsil: EMPRESAS$' "the title of the panel work" >/dev/null

process "SER T = TEND" "SER INVER = 100 + 2 * T + 30 * POT(-1, T)" "SER VALOR = 900 + 5 * T" \
  "GRAF INVER VALOR"
graph_name='^Representación gráfica de series$'
graph=$(wait_window "$graph_name" "the panel's time graph")
expect_no_window '^Aviso$' "GRAF INVER VALOR"
sleep 1
snapshot "$graph" panel-time.png 0.5
close_window "$graph" Escape "$graph_name" "closing the panel's time graph"
expect_running "with the crowded graphs"

keep_shots "$shots" acf-40-lags panel-time
[ "$printing" != 1 ] || keep_shots "$shots" acf-40-lags-printed
exit 0
