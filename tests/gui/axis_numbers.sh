#!/usr/bin/env bash
# Drives the real program as a user would with numbers of every size on the axes: an annual
# work of 55 years; a GDP in euros (some 3E+14) drawn by GRAF and by HIST, a series of some
# 1E-13 by HIST, and a HIST over the user's X limits 5.5 to 10.5 that leaves 23 of the 55
# values outside its classes; then the histogram dialog's window of the GDP. Each window is
# looked at and closed.
#
#   axis_numbers.sh <tarsil> <folder> [<screenshot folder>]
#
# Screenshots go to <folder> (graph-gdp.png, histogram-gdp.png, histogram-tiny.png,
# histogram-outside.png, histogram-dialog-gdp.png) and are copied to the screenshot folder when one is given.
set -u

program=$1
folder=$2
shots=${3:-}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session xprop

histogram_name='^Representación gráfica$'

# Runs one histogram statement and takes its window's picture.
look_at_histogram() {
  local statement=$1 name=$2 graph
  process "$statement"
  graph=$(wait_window "$histogram_name" "the histogram of $statement")
  expect_no_window '^Aviso$' "$statement"
  sleep 1
  focus "$graph"
  snapshot "$graph" "$name.png"
  keys alt+s
  wait_gone "$histogram_name" "closing the histogram of $statement"
}

new_work PIB annual 1970 2024

# A GDP in euros growing from 2.8E+14 by 2.4E+13 a year, with a wiggle, and its time graph.
process "SER T = TEND" \
  "SER PIB = 280000000000000 + T * 24000000000000 + POT(-1, T) * 9000000000000" "GRAF PIB"
graph=$(wait_window '^Representación gráfica de series$' "the time graph of GRAF PIB")
expect_no_window '^Aviso$' "GRAF PIB"
sleep 1
focus "$graph"
snapshot "$graph" graph-gdp.png
close_window "$graph" Escape '^Representación gráfica de series$' "closing the time graph"

look_at_histogram "HIST PIB" histogram-gdp

# A series of some 1E-13: every label read "0.00" before.
process "SER E = (T + 20) / 100000000000000"
look_at_histogram "HIST E" histogram-tiny

# 32 values from 5.5 to 10.5, 12 below and 11 above them.
process "SER X = (T - 12) * 5 / 31 + 5.5"
look_at_histogram "HIST MINX 5.5 MAXX 10.5 X" histogram-outside

# The histogram dialog from the menu: PIB chosen in the list, the default classes.
menu e h
options=$(wait_window '^HISTOGRAMA$' "the histogram dialog")
focus "$options"
typed "P"
keys Return
graph=$(wait_window "$histogram_name" "the histogram window of the dialog")
expect_no_window '^Aviso$' "the dialog's OK"
sleep 1
focus "$graph"
snapshot "$graph" histogram-dialog-gdp.png
close_window "$graph" alt+s "$histogram_name" "closing the dialog's histogram window"
close_window "$options" Escape '^HISTOGRAMA$' "closing the histogram dialog"

expect_running
keep_shots "$shots" graph-gdp histogram-gdp histogram-tiny histogram-outside histogram-dialog-gdp
exit 0
