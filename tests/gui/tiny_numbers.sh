#!/usr/bin/env bash
# A regression whose slope is a few billionths, run as a user would on an X display: an annual
# work of twelve years, X in billions and Y made with SER, Y on 1 and X estimated from the
# least-squares dialog, the question "¿Desea ver la regresion?" answered Yes. The result
# window shows the slope, its standard error and the probabilities in exponent form, never as
# zeros; printed on a PDF printer of the run's own (when CUPS and poppler-utils are
# installed), the report's text is read back and its lines compared with R's fit:
#
#   t <- 1:12; x <- t * 1e9; y <- 2 + 0.000000003948 * x + 0.5 * (-1)^t * sqrt(t)
#   m <- lm(y ~ x); summary(m)$coefficients
#     (Intercept) 1.7636735403366877e+00 8.5206946974814113e-01  2.069870595009117
#                 6.5297938988772772e-02
#     x           3.9932554477605070e-09 1.1577344305099001e-10 34.491981429642379
#                 9.9370380162825102e-12
#   F = 1189.6967829427952 on 1 and 10, its probability that of t: 9.9370380162825102e-12
#
#   tiny_numbers.sh <tarsil> <folder> [<screenshot.png>]
#
# The result window's screenshot goes to <folder>/tiny-report.png (and to the path given),
# the printed report and its text to <folder>/tiny-report.pdf and tiny-report.txt; the
# covariance matrix and the analysis of variance, opened from the least-squares dialog, to
# tiny-covariance.png and tiny-anova.png, their printed texts to tiny-covariance.txt and
# tiny-anova.txt.
set -u

program=$1
folder=$2
shot=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

start_session --printer TarsilTinyPDF compare

new_work CHICO annual 2000 2011
process "SER T = TEND" "SER X = T * 1000000000" \
  "SER Y = 2 + 0.000000003948 * X + 0.5 * POT(-1, T) * RCUAD(T)"
sleep 1
expect_no_window '^Proceso cancelado$' "making the series"

# Estimación > Mínimos cuadrados: Y on a constant and X picked from the series list.
regress_from_series_list y 1 x
sleep 1
focus "$report"
snapshot "$report" tiny-report.png
keep_shot tiny-report.png "$shot"

if [ "${printing:-0}" = 1 ]; then
  before=$(pdf_list)
  focus "$report"
  keys alt+i
  { read -r pdf; read -r _; } < <(wait_for_pdf "$before") || fail "the report was not printed"
  cp "$pdf" "$folder/tiny-report.pdf"
  text=$(pdftotext -layout "$pdf" - 2>/dev/null)
  echo "$text" >"$folder/tiny-report.txt"
  expect_line() {
    echo "$text" | grep -Eq "$1" || fail "the printed report has no line like '$1' ($pdf)"
  }
  # Name, coefficient, standard error, t ratio and probability.
  expect_line '^ *1 +1\.763674 +0\.852069 +2\.07 +0\.0653 *$'
  expect_line '^ *X +3\.9932554E-09 +1\.1577344E-10 +34\.49 +9\.94E-12 *$'
  expect_line 'Estadístico F\( *1, *10\): +1189\.6968 +Prob > F +: 9\.937E-12'
  zeros=$(echo "$text" | grep -E '(^| )-?0\.0+( |$)')
  [ -z "$zeros" ] || fail "the printed report shows a number as zero: $zeros"
fi

focus "$report"
keys alt+s
wait_window_closed "$report" "the result window with Salir"
expect_running "with the result window"

# The dialog's outputs: the covariance matrix at the decimals setting (2) and the analysis of
# variance, whose probability R gives as 9.9370380162825102e-12.
focus "$ls"
keys Tab Tab Tab Tab Tab Tab Tab  # lists, code box and buttons to the options
for table in covariance anova; do
  keys Down Return
  case "$table" in
    covariance) name='^Matriz de covarianza$' ;;
    anova) name='^Análisis de la varianza$' ;;
  esac
  window=$(wait_window "$name" "the $table table")
  expect_no_window '^Aviso$' "opening the $table table"
  snapshot "$window" "tiny-$table.png" 1
  if [ "${printing:-0}" = 1 ]; then
    before=$(pdf_list)
    focus "$window"
    keys alt+i
    { read -r pdf; read -r _; } < <(wait_for_pdf "$before") || fail "the $table was not printed"
    text=$(pdftotext -layout "$pdf" - 2>/dev/null)
    echo "$text" >"$folder/tiny-$table.txt"
    case "$table" in
      # vcov(m): Var(a) 7.2602238127687835e-01, Cov(a, b) -8.7122685753225390e-11,
      # Var(b) 1.3403490115880824e-20.
      covariance)
        echo "$text" | grep -Eq '^ *1 +1 +0\.73 *$' ||
          fail "the printed covariance has no Var(1) of 0.73 ($pdf)"
        echo "$text" | grep -Eq '^ *X +1 +-8\.7122686E-11 *$' ||
          fail "the printed covariance has no exponent form of Cov(X, 1) ($pdf)"
        echo "$text" | grep -Eq '^ *X +1\.34034901E-20 *$' ||
          fail "the printed covariance has no exponent form of Var(X) ($pdf)" ;;
      # anova(m): F 1189.69678, Pr(>F) 9.937e-12.
      anova) echo "$text" | grep -Eq '^ *Regresión .* 1190 +9\.9E-12 *$' ||
               fail "the printed analysis of variance has no exponent form of Prob>F ($pdf)" ;;
    esac
  fi
  close_window "$window" alt+s "$name" "closing the $table table"
  focus "$ls"
done
keys Escape
wait_gone '^Mínimos cuadrados ordinarios$' "closing the least-squares dialog"
expect_running
exit 0
