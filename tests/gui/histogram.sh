#!/usr/bin/env bash
# Drives the real program as a user would: an annual work, "HIST X INTERX 10" run with
# "Procesar" shows the histogram window; then the histogram dialog from the menu.
#
#   histogram.sh <tarsil> <folder>
#
# Screenshots go to <folder>: histogram.png, histogram-dialog.png.
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
start_session xprop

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
