#!/usr/bin/env bash
# Pasting into the statement text, driven as a user would on an X display, with Ctrl+V,
# Shift+Insert and Edición > Pegar each time:
# - with nothing on the clipboard (as after a fresh login): nothing is pasted and the typed
#   statement stays;
# - with text that another program (xclip) owns: the text is pasted where the caret is;
# - after that program has gone: nothing is pasted, the program goes on;
# - with a picture on the clipboard: nothing is pasted.
# What the statement text holds is read through Util. > Guardar fichero sentencias.
#
#   clipboard.sh <tarsil> <folder>
set -u

program=$1
folder=$2

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"

owner=
at_finish() {
  if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then kill "$owner" 2>/dev/null; fi
}

mkdir -p "$folder"
rm -f "$folder"/pegado_*.txt

start_session --window-manager-required xclip convert

# The three ways to paste, each followed by a check that the program still runs.
paste_all_ways() {
  focus "$main"
  keys ctrl+v
  expect_running "after Ctrl+V ($1)"
  keys shift+Insert
  expect_running "after Shift+Insert ($1)"
  menu i p
  sleep 0.5
  expect_running "after Edición > Pegar ($1)"
}

# The statement text must be the text given (line ends aside).
expect_statements() {
  local saved="$folder/pegado_$1.txt" saver
  menu u g
  saver=$(wait_window '^Guardar' "the statement file's save dialog ($1)")
  focus "$saver"
  typed "$saved"
  keys Return
  wait_gone '^Guardar' "the statement file's save dialog ($1)"
  sleep 1
  [ -f "$saved" ] || fail "the statements were not saved ($1)"
  diff <(printf '%s\n' "$2") <(tr -d '\r' <"$saved" | sed -e '$a\') >&2 ||
    fail "the statement text is not the one expected ($1)"
}

# A clipboard that nobody owns.
xclip -selection clipboard -o >/dev/null 2>&1 && fail "the display's clipboard is not empty"
focus "$main"
typed "SER A = 1"
paste_all_ways "an empty clipboard"
expect_statements vacio "SER A = 1"

# Text that another program owns (xclip serves it until it is ended).
printf 'SER B = 2' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
owner=$!
sleep 0.5
[ "$(xclip -selection clipboard -o 2>/dev/null)" = "SER B = 2" ] || fail "xclip owns no text"
focus "$main"
keys ctrl+End Return
paste_all_ways "text owned by xclip"
expect_statements ajeno "SER A = 1
SER B = 2SER B = 2SER B = 2"

# The owner gone: the clipboard is empty again.
kill "$owner"
wait "$owner" 2>/dev/null
owner=
sleep 0.5
paste_all_ways "the clipboard's owner gone"
expect_statements ido "SER A = 1
SER B = 2SER B = 2SER B = 2"

# A picture, not text.
convert -size 4x4 xc:red "$folder/rojo.png" || fail "no picture for the clipboard"
xclip -quiet -selection clipboard -t image/png -i "$folder/rojo.png" >/dev/null 2>&1 &
owner=$!
sleep 0.5
paste_all_ways "a picture on the clipboard"
expect_statements imagen "SER A = 1
SER B = 2SER B = 2SER B = 2"
expect_running
exit 0
