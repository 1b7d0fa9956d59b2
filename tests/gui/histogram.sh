#!/usr/bin/env bash
# Drives the real program as a user would: an annual work, "HIST X INTERX 10" run with
# "Procesar" shows the histogram window; then the histogram dialog from the menu.
#
#   histogram.sh <tarsil> <folder>
#
# Screenshots go to <folder>: histogram.png, histogram-dialog.png. Exits 0 when every step
# was seen, 77 when there is no display or tool, else 1 with what was missing.
set -u

program=$1
folder=$2
timeout_seconds=20
script=histogram

# shellcheck source=tests/gui/session.sh
. "$(dirname "$0")/session.sh"
need_display_and_tools xprop

start_window_manager

start_program tarsil.log

# An annual work, 1980 to 2019.
new_work ANALISIS annual 1980 2019

focus "$main"
typed "SER T = TEND"
keys Return
typed "SER X = T * T / 40"
keys Return
typed "HIST X INTERX 10"
keys ctrl+a
menu r p
graph=$(wait_window '^Representación gráfica$' "the histogram window of HIST")
expect_no_window '^Aviso$' "running HIST"
sleep 1
focus "$graph"
snapshot "$graph" "$folder/histogram.png"
keys alt+s
wait_gone '^Representación gráfica$' "closing the histogram window"

# The histogram dialog from the menu: X chosen in the list, the default classes.
menu e h
options=$(wait_window '^HISTOGRAMA$' "the histogram dialog")
focus "$options"
typed "X"
sleep 1
snapshot "$options" "$folder/histogram-dialog.png"
keys Return
graph=$(wait_window '^Representación gráfica$' "the histogram window of the dialog")
expect_no_window '^Aviso$' "the dialog's OK"
sleep 1
focus "$graph"
keys alt+s
wait_gone '^Representación gráfica$' "closing the dialog's histogram window"
focus "$options"
keys Escape
wait_gone '^HISTOGRAMA$' "closing the histogram dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
exit 0
