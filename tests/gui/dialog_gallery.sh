#!/usr/bin/env bash
# Every dialog of the program as the user meets it on the desktop, framed by the window
# manager: each template is opened on the display at the font in use, its picture saved as
# <folder>/dialog-<number>.png, and every text its control shows cut, overlapping a
# neighbour or standing on the lines of its frame is listed.
#
#   dialog_gallery.sh <tarsil> <tarsil_dialog_gallery> <folder> [<docs folder> <number>...]
#
# The pictures of the dialogs numbered after <docs folder> are copied there as well.
# Exits 0 when every text shows whole, 77 when there is no display, else 1 with the list.
set -u

program=$1
gallery=$2
folder=$3
docs=${4:-}
shift $(($# < 4 ? $# : 4))

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
[ -x "$program" ] || { echo "$script: no program $program" >&2; exit 1; }
need_display_and_tools
start_window_manager

mkdir -p -m 700 "$folder/runtime"
XDG_RUNTIME_DIR="$folder/runtime" "$gallery" --frame "$folder" > "$folder/cut.txt" \
  2> "$folder/gallery.log"
status=$?
[ "$status" -le 1 ] || fail "the gallery did not run (status $status): $(cat "$folder/gallery.log")"
count=$(find "$folder" -name 'dialog-*.png' | wc -l)
[ "$count" -ge 90 ] || fail "only $count dialogs were pictured"
if [ -n "$docs" ]; then
  for number in "$@"; do
    cp "$folder/dialog-$number.png" "$docs/dialog-$number.png" || fail "no picture of $number"
  done
fi
if [ "$status" -ne 0 ]; then
  cat "$folder/cut.txt" >&2
  fail "texts shown cut"
fi
echo "$script: $count dialogs, every text whole"
