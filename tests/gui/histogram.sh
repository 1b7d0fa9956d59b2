#!/usr/bin/env bash
# Drives the real program as a user would: an annual work, "HIST X INTERX 10" run with
# "Procesar" shows the histogram window; then the histogram dialog from the menu. A histogram
# of values from -1e6 to 1e6 printed (when CUPS and poppler-utils are installed): no two
# words of the page run into each other, and every bound label reads as a number with the
# setting's two decimals.
#
#   histogram.sh <tarsil> <folder>
#
# Screenshots go to <folder>: histogram.png, histogram-dialog.png, histogram-wide.png and
# the printed page histogram-printed.png.
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session --printer TarsilHistogramPDF xprop

# An annual work, 1980 to 2019.
new_work ANALISIS annual 1980 2019
process "SER T = TEND" "SER X = T * T / 40" "HIST X INTERX 10"
graph=$(wait_window '^Representación gráfica$' "the histogram window of HIST")
expect_no_window '^Aviso$' "running HIST"
sleep 1
focus "$graph"
snapshot "$graph" histogram.png
keys alt+s
wait_gone '^Representación gráfica$' "closing the histogram window"

# Values from -1e6 to 1e6: bound labels from "-1000000.00" to "1000000.00", crowded on paper.
process "SER G = (T - 20.5) * 1000000 / 19.5" "HIST G"
graph=$(wait_window '^Representación gráfica$' "the histogram window of HIST G")
expect_no_window '^Aviso$' "running HIST G"
sleep 1
snapshot "$graph" histogram-wide.png
before=$(pdf_list)
focus "$graph"
keys alt+i
sleep 2
expect_running "while printing the histogram"
expect_no_window '^Aviso$' "printing the histogram"
if [ "$printing" = 1 ]; then
  { read -r pdf; read -r pages; } < <(wait_for_pdf "$before") || fail "no PDF of the histogram"
  [ "$pages" = 1 ] || fail "the histogram printed on ${pages:-no} pages, not one"
  pdftoppm -png -r 100 -singlefile "$pdf" "$folder/histogram-printed" ||
    fail "the printed histogram cannot be turned into a picture"
  # The words of the page with their boxes: on any one line no word reaches into the next.
  overlaps=$(pdftotext -bbox "$pdf" - 2>/dev/null | awk -F'"' '
    /<word / { y = sprintf("%.0f", $4); x0 = $2; x1 = $6; w = $0
               sub(/.*">/, "", w); sub(/<\/word>.*/, "", w)
               n = ++count[y]; left[y, n] = x0; right[y, n] = x1; text[y, n] = w }
    END { for (y in count) for (i = 1; i <= count[y]; i++) for (j = 1; j <= count[y]; j++)
            if (i != j && left[y, i] <= left[y, j] && right[y, i] > left[y, j])
              print text[y, i] " | " text[y, j] }')
  [ -z "$overlaps" ] || fail "printed labels run into each other: $overlaps"
  # The bound labels: the words of the line holding "-1000000.00".
  labels=$(pdftotext -layout "$pdf" - 2>/dev/null | grep -e '-1000000\.00' | head -n 1)
  [ -n "$labels" ] || fail "the printed histogram has no label -1000000.00"
  for word in $labels; do
    [[ $word =~ ^-?[0-9]+\.[0-9][0-9]$ ]] || fail "printed bound label \"$word\" is no number"
  done
  echo "histogram: the bound labels printed apart ($labels)"
fi
close_window "$graph" alt+s '^Representación gráfica$' "closing the histogram of HIST G"

# The histogram dialog from the menu: X chosen in the list, the default classes.
menu e h
options=$(wait_window '^HISTOGRAMA$' "the histogram dialog")
focus "$options"
typed "X"
snapshot "$options" histogram-dialog.png 1
keys Return
graph=$(wait_window '^Representación gráfica$' "the histogram window of the dialog")
expect_no_window '^Aviso$' "the dialog's OK"
sleep 1
close_window "$graph" alt+s '^Representación gráfica$' "closing the dialog's histogram window"
close_window "$options" Escape '^HISTOGRAMA$' "closing the histogram dialog"
expect_running
exit 0
