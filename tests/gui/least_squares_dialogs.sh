#!/usr/bin/env bash
# Drives the least-squares dialogs with the keyboard, as a user would: an annual work of
# twelve years with X, Z and Y made by SER; "Mínimos cuadrados..." with the equation picked
# from the series list (typing a name's first letter picks it), OK and the report; then the
# covariance matrix, the analysis of variance and the observed and estimated values opened
# from the dialog's options; the weighted dialog with a weight typed in; and the restriction
# BETA(2)+BETA(3) = 1 tested from "Especificando Hipótesis nula...".
#
#   least_squares_dialogs.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (dialog-ls.png, dialog-wls.png, dialog-restrictions.png,
# table-covariance.png, table-fitted.png, table-anova.png, restriction-result.png) and are
# copied to the screenshot folder when one is given. Exits 0 when every step was seen to
# happen, 77 when there is no display, xdotool or ImageMagick, else 1 with what was missing
# (and <folder>/failure.png).
set -u

program=$1
folder=$2
shots=${3:-}
timeout_seconds=20
script=least_squares_dialogs

# shellcheck source=tests/gui/session.sh
. "$(dirname "$0")/session.sh"
need_display_and_tools

snapshot() {
  sleep 1
  import -frame -window "$1" "$folder/$2" >/dev/null 2>&1 || fail "cannot take a screenshot of $2"
}

start_window_manager

start_program tarsil-dialogs.log

# An annual work 2000..2011.
new_work ANUAL annual 2000 2011

focus "$main"
typed "DECI 4"
keys Return
typed "SER X = TEND"
keys Return
typed "SER Z = POT(-1, X) + X / 2"
keys Return
typed "SER Y = 2 + 0.7 * X + 0.4 * Z + POT(-1, X) * RCUAD(X) / 4"
keys ctrl+a
menu r p
sleep 1
expect_no_window '^Proceso cancelado$' "making the series"

# Estimación > Mínimos cuadrados: the equation picked from the series list.
menu t m
ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog")
focus "$ls"
keys Tab  # from the equation to the series list
for item in y 1 x z; do
  keys "$item"
  sleep 1  # each letter is a search of its own
done
snapshot "$ls" dialog-ls.png
keys Return
question=$(wait_window '^Aviso$' "the question whether to see the regression")
expect_no_window '^Proceso cancelado$' "running the regression"
focus "$question"
keys Return
report=$(wait_window '^Mínimos cuadrados ordinarios$' "the regression report")
sleep 1
[ "$(window_count '^Mínimos cuadrados ordinarios$')" -ge 2 ] || fail "no report over the dialog"
report=$(xdotool search --onlyvisible --name '^Mínimos cuadrados ordinarios$' | grep -v "^$ls$" |
         head -n 1)
focus "$report"
keys alt+s
sleep 1

# The options, one after the other: covariance, analysis of variance, observed values.
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab  # lists, code box and buttons to the options
for table in covariance anova fitted; do
  keys Down Return
  case "$table" in
    covariance) name='^Matriz de covarianza$' ;;
    anova) name='^Análisis de la varianza$' ;;
    fitted) name='^Valores observados$' ;;
  esac
  window=$(wait_window "$name" "the $table table")
  expect_no_window '^Aviso$' "opening the $table table"
  snapshot "$window" "table-$table.png"
  focus "$window"
  keys alt+s
  wait_gone "$name" "closing the $table table"
  focus "$ls"
done
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"

# Estimación > Mínimos cuadrados ponderados: a weight, the last equation shown.
menu t c
wls=$(wait_window '^Método: Mínimos cuadrados ponderados$' "the weighted least-squares dialog")
focus "$wls"
typed "X"
snapshot "$wls" dialog-wls.png
keys Escape
wait_gone '^Método: Mínimos cuadrados ponderados$' "closing the weighted dialog"

# Contrastes > Contrastes de Significatividad > Especificando Hipótesis nula.
focus "$main"
keys alt+c
keys c
keys e
hn='^Contrastes de significatividad: Hipótesis nula$'
restrictions=$(wait_window "$hn" "the restriction dialog")
focus "$restrictions"
keys ctrl+a
typed "1"
keys Tab space  # "SI": one restriction edit appears
expect_no_window '^Proceso cancelado$' "asking for one restriction"
keys Tab
typed "BETA(2)+BETA(3) = 1"
snapshot "$restrictions" dialog-restrictions.png
keys Return
sleep 2
expect_no_window '^Proceso cancelado$' "testing the restriction"
[ "$(window_count "$hn")" -ge 2 ] || fail "no restriction result window"
result=$(xdotool search --onlyvisible --name "$hn" | grep -v "^$restrictions$" | head -n 1)
snapshot "$result" restriction-result.png
focus "$result"
keys alt+s
sleep 1
[ "$(window_count "$hn")" -eq 1 ] || fail "the restriction result window did not close"
focus "$restrictions"
keys Escape
wait_gone "$hn" "closing the restriction dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

if [ -n "$shots" ]; then
  for shot in dialog-ls dialog-wls dialog-restrictions table-covariance table-fitted table-anova; do
    cp "$folder/$shot.png" "$shots/$shot.png"
  done
fi
exit 0
