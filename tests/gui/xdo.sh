# shellcheck shell=bash
# The one helper of the desktop scripts, sourced by each: the frame they run in (the checks for
# a display and tools, the window manager and the program started for the script and ended with
# it, failures with a screenshot of the screen, a printer of the run's own for the scripts that
# print) and the xdotool steps they share. The sourcing script sets program (the program's
# path) and folder (for screenshots and logs) before it sources this file; script (its name in
# messages) and timeout_seconds (how long a window is waited for) have defaults.
#
# Every script exits 0 when each of its steps was seen to happen, 77 (skipped) when there is no
# display or a tool it needs is missing, else 1 with what was missing and a screenshot of the
# screen as <folder>/failure.png.

script=${script:-$(basename "$0" .sh)}
timeout_seconds=${timeout_seconds:-20}
pid=
wm=
main=
printing=0

# shellcheck source=tests/support/private_cups.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/private_cups.sh"

# Skips the script (exit 77) without an X display, xdotool, import or one of the tools named;
# makes the folder for screenshots and logs.
need_display_and_tools() {
  [ -n "${DISPLAY:-}" ] || { echo "$script: no X display, skipped"; exit 77; }
  local tool
  for tool in xdotool import "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$script: no $tool, skipped"; exit 77; }
  done
  mkdir -p "$folder" || exit 1
}

# What the script started ends with it; a script with more to undo defines at_finish.
finish() {
  if declare -F at_finish >/dev/null; then at_finish; fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; fi
  stop_private_cups
}
trap finish EXIT

fail() {
  echo "$script: $*" >&2
  if [ -n "$wm" ] && ! kill -0 "$wm" 2>/dev/null; then
    echo "$script: the window manager had ended (its log: $folder/openbox.log)" >&2
  fi
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# The window's pixels as an image file (a bare name goes to the folder), with its frame when a
# window manager draws one; after the seconds given, for the window to settle.
snapshot() {
  local file=$2
  [ "${file#*/}" != "$file" ] || file="$folder/$file"
  [ -z "${3:-}" ] || sleep "$3"
  import -frame -window "$1" "$file" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}

# Copies screenshots of the folder, by name without .png, into the folder given, if one is.
keep_shots() {
  local into=$1 name
  shift
  [ -n "$into" ] || return 0
  mkdir -p "$into"
  for name in "$@"; do cp "$folder/$name.png" "$into/" || fail "no screenshot $name.png"; done
}
# Copies one screenshot of the folder to the path given, if one is.
keep_shot() { [ -z "$2" ] || cp "$folder/$1" "$2"; }

# How many pixels differ between two images of the same size.
pixels_changed() {
  compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{print int($1)}'
}

# How many visible windows have that name.
window_count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# The newest visible window of that name (a graph opened over a table of the same caption),
# waiting until there are at least the number given.
newest_window() {
  local ids
  ids=$(timeout "$timeout_seconds" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null)
  [ "$(echo "$ids" | grep -c .)" -ge "$2" ] || fail "fewer than $2 windows named '$1' ($3)"
  echo "$ids" | tail -n 1
}

# The window that has the keyboard must be the given one (the window manager says which).
expect_active() {
  local active waited=0
  while :; do
    active=$(xdotool getactivewindow 2>/dev/null)
    [ "$active" = "$1" ] && return 0
    waited=$((waited + 1))
    [ "$waited" -lt 10 ] || fail "the $2 does not have the keyboard (active window: ${active:-none})"
    sleep 0.2
  done
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts openbox unless a window manager runs already. With "required" the script is skipped
# when there is none to be had; without it the script goes on without one.
start_window_manager() {
  if command -v xprop >/dev/null 2>&1 && wm_running; then return 0; fi
  if ! command -v openbox >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
    [ "${1:-}" != required ] || { echo "$script: no window manager, skipped"; exit 77; }
    return 0
  fi
  # A loaded machine can take seconds to start it, and the display has been seen to refuse it
  # at times ("Failed to open the display"): it is started again until it runs, as long as a
  # window would be waited for. Its log goes to the folder, not to the user's cache.
  : >"$folder/openbox.log"
  local waited=0
  until wm_running; do
    if [ -z "$wm" ] || ! kill -0 "$wm" 2>/dev/null; then
      XDG_CACHE_HOME="$folder/cache" openbox --sm-disable >>"$folder/openbox.log" 2>&1 &
      wm=$!
    fi
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 10)) ] || break
  done
  if [ "${1:-}" = required ] && ! wm_running; then fail "the window manager did not start"; fi
}

# Spare keycodes of the server carry the Spanish small letters and signs, so that xdotool types
# them as keys the program already knows: a keycode remapped in the middle of the typing can
# lose its first key press ("Función" came out as "Funcin").
spanish_keys() {
  command -v xmodmap >/dev/null 2>&1 || return 0
  local code=230 pair args=()
  for pair in "aacute Aacute" "eacute Eacute" "iacute Iacute" "oacute Oacute" "uacute Uacute" \
              "ntilde Ntilde" "udiaeresis Udiaeresis" "questiondown questiondown" \
              "exclamdown exclamdown" "masculine masculine" "ordfeminine ordfeminine"; do
    args+=(-e "keycode $code = $pair")
    code=$((code + 1))
  done
  xmodmap "${args[@]}" 2>/dev/null || true
}

# Starts the program, its output in the folder's file named (tarsil.log when none is), and
# waits for its main window. What the toolkit keeps between runs (the file dialog's settings)
# and its runtime files stay in the folder.
start_program() {
  mkdir -p -m 700 "$folder/runtime"
  QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/runtime" \
    "$program" >"$folder/${1:-tarsil.log}" 2>&1 &
  pid=$!
  main=$(wait_window '^Tarsil' "the main window")
  sleep 3  # the start-up image holds input for a moment
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
}

# A PDF printer of that name as the program's default printer, on a CUPS server of the
# script's own (private_cups.sh), when CUPS is installed: printing=1 then, and pdf_list lists
# the PDFs printed so far. The machine's printers are not touched.
setup_pdf_printer() {
  if ! command -v pdfinfo >/dev/null 2>&1 || ! start_private_cups "$1"; then
    echo "$script: no CUPS server of the run's own here; printing is not checked"
    return 0
  fi
  printing=1
}
pdf_list() { [ -z "$cups_out" ] || find "$cups_out" -maxdepth 1 -name '*.pdf' 2>/dev/null | sort; }

# The first PDF printed since the list given (pdf_list's output before printing), waiting for
# it; fails when none comes. Prints its path and then its page count on a second line.
wait_for_pdf() {
  local before=$1 pdf=
  for _ in $(seq 60); do
    pdf=$(comm -13 <(echo "$before") <(pdf_list) | head -n 1)
    [ -n "$pdf" ] && break
    sleep 0.5
  done
  [ -n "$pdf" ] || fail "no PDF came out of the printer"
  sleep 1
  echo "$pdf"
  echo "$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')"
}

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

# The checks, the window manager and the program: what every script begins with.
#   start_session [--window-manager-required] [--printer <queue>] [<tool>...]
# starts openbox when there is no window manager (a script that needs one is skipped without
# it), and a PDF printer of that queue name as the default printer (setup_pdf_printer).
# shellcheck disable=SC2120  # every argument is optional
start_session() {
  local wm_mode= queue= tools=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --window-manager-required) wm_mode=required ;;
      --printer) queue=$2; shift ;;
      *) tools+=("$1") ;;
    esac
    shift
  done
  need_display_and_tools "${tools[@]}"
  [ -z "$queue" ] || setup_pdf_printer "$queue"
  start_window_manager $wm_mode
  spanish_keys
  start_program
}

# Fails when the program has ended (what it was doing is said).
# shellcheck disable=SC2120  # what it was doing is optional
expect_running() { kill -0 "$pid" 2>/dev/null || fail "the program ended${1:+ $1}"; }

# Waits until the program ends; 1 when it does not within the timeout, a failure when it ends
# with a code other than 0.
wait_program_end() {
  local waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || return 1
  done
  wait "$pid" || fail "the program ended with code $?"
  pid=
}

# Fails unless "CAL <expression>", run by the headless tool on a saved work, answers the value
# (as "Resultado:" prints it, e.g. 55.0000). The sourcing script sets headless to the tool.
expect_calculated() {
  local work=$1 expression=$2 value=$3 checks="$folder/checks.txt" output
  printf 'CAL %s\n' "$expression" >"$checks"
  output=$("$headless" --work "$work" "$checks" 2>&1) ||
    fail "the headless tool failed on $expression: $output"
  echo "$output" | grep -q "Resultado: *$value *\$" ||
    fail "$expression in $work is '$output', not $value"
}

# Statements, one a line, typed into the main window's statement edit, all selected and run
# with Proced. > Procesar.
process() {
  focus "$main"
  typed "$1"
  shift
  local line
  for line in "$@"; do
    keys Return
    typed "$line"
  done
  keys ctrl+a
  menu r p
}

# The question whether to see the regression after a run, answered yes (its default button)
# or no.
answer_regression_question() {
  local question
  question=$(wait_window '^Aviso$' "the question whether to see the regression")
  expect_no_window '^Proceso cancelado$' "running the statements"
  focus "$question"
  if [ "$1" = yes ]; then
    keys Return
  else
    keys n
    wait_gone '^Aviso$' "declining the report"
  fi
}

# Estimación > Mínimos cuadrados: the equation picked item by item from the series list (a
# name's first letter picks it), OK, and the question whether to see the regression answered
# yes. Sets ls (the dialog) and report (the report window over it).
regress_from_series_list() {
  local item
  menu t m
  ls=$(wait_window '^Mínimos cuadrados ordinarios$' "the least-squares dialog")
  focus "$ls"
  keys Tab  # from the equation to the series list
  for item in "$@"; do
    keys "$item"
    sleep 1  # each letter is a search of its own
  done
  keys Return
  answer_regression_question yes
  report=$(wait_other_window '^Mínimos cuadrados ordinarios$' "$ls" \
    "the regression report over the dialog")
}

# From the import chooser <id>: the variable format with the "Otros" separator ";" and the
# codes in the first record, then the chooser's way on to its open dialog. Sets opener, focused.
import_semicolon_file() {
  local chooser=$1 format
  focus "$chooser"
  keys space
  format=$(wait_window '^Importación de Series: Formato variable$' "the variable-format dialog")
  focus "$format"
  keys Down Down
  keys Tab
  typed ";"
  keys Tab Tab Tab Tab
  keys space
  keys Return
  wait_gone '^Importación de Series: Formato variable$' "closing the variable-format dialog"
  focus "$chooser"
  keys Tab Tab space
  opener=$(wait_window '^Abrir' "the open dialog of the import")
  focus "$opener"
}

# Closes a window with the keys given and waits until no window of its name shows.
#   close_window <id> <keys> <name pattern> <what>
close_window() {
  focus "$1"
  keys "$2"
  wait_gone "$3" "$4"
}

# Waits until the only visible window of that name is the one given (a result window over its
# dialog has closed).
wait_other_gone() {
  local waited=0
  while xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qv "^$2\$"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((timeout_seconds * 5)) ] || fail "the result window did not close ($3)"
  done
}
