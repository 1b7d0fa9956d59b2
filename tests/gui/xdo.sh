# xdotool steps shared by the GUI scripts. The sourcing script defines fail (message, exit),
# timeout_seconds and, for menu, main (the main window's id).

# The id of the visible window whose name matches, waiting for it to appear.
wait_window() {
  local id
  id=$(timeout "$timeout_seconds" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null |
       head -n 1)
  [ -n "$id" ] || fail "no window named '$1' after ${timeout_seconds}s ($2)"
  echo "$id"
}

# Fails when a window with that name is showing (a refusal or an error box).
expect_no_window() {
  if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
    fail "unexpected window '$1' ($2)"
  fi
}

# Waits until no visible window matches.
wait_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "window '$1' did not close ($2)"
  done
}

# The id of a visible window whose name matches other than the window given, waiting for it:
# a statement run's report names the main window after its method too.
wait_other_window() {
  local id="" waited=0
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$2" | head -n 1)
    [ -n "$id" ] && break
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "no window named '$1' after ${timeout_seconds}s ($3)"
  done
  echo "$id"
}

# Waits until the window is no longer shown.
wait_window_closed() {
  local waited=0
  while xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "window $1 did not close ($2)"
  done
}

# Gives the window the keyboard (there may be no window manager) and sends keys to it.
focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || fail "cannot focus window $1"
  sleep 0.2
}
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
typed() { xdotool type --delay 25 "$1"; sleep 0.2; }

# A menu command by its keyboard letters: the menu's Alt letter, then the item's letter.
menu() {
  focus "$main"
  keys "alt+$1"
  keys "$2"
}

# Datos > Tipo de datos: a new work of that name, annual or quarterly, from the first period to
# the last, waited for until the main window bears its name.
new_work() {
  local name=$1 kind=$2 first=$3 last=$4 type_keys caption dialog range
  case "$kind" in
    annual) type_keys="Down"; caption="Anual" ;;
    quarterly) type_keys="Down Down"; caption="Trimestral" ;;
    *) fail "no work type '$kind'" ;;
  esac
  menu d t
  dialog=$(wait_window '^Tipos de datos$' "the data-type dialog")
  focus "$dialog"
  keys ctrl+a
  typed "$name"
  # shellcheck disable=SC2086
  keys Tab $type_keys space Return
  range=$(wait_window "^Tipo de Datos: $caption\$" "the $kind range dialog")
  focus "$range"
  typed "$first"
  keys Tab
  typed "$last"
  keys Return
  wait_gone "^Tipo de Datos: $caption\$" "the $kind range dialog"
  wait_window "^Tarsil: $name\$" "the title of the new work" >/dev/null
}
