# shellcheck shell=bash
# The frame every desktop script shares: the checks for a display and tools, the window manager
# and the program started for the script and ended with it, failures with a screenshot of the
# screen, and a printer of the run's own for the scripts that print. The sourcing script sets
# script (its name in messages), program, folder and timeout_seconds before it sources this
# file.

pid=
wm=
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
  import -window root "$folder/failure.png" >/dev/null 2>&1 || true
  exit 1
}

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "${BASH_SOURCE[0]}")/xdo.sh"

# The window's pixels as an image file, with its frame when a window manager draws one.
snapshot() {
  import -frame -window "$1" "$2" >/dev/null 2>&1 || fail "cannot take a screenshot of window $1"
}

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
  # Its log goes to the folder, not to the user's cache.
  XDG_CACHE_HOME="$folder/cache" openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do wm_running && break; sleep 0.1; done
}

# Starts the program, its output in the folder's file named, and waits for its main window.
# What the toolkit keeps between runs (the file dialog's settings) and its runtime files stay
# in the folder.
start_program() {
  mkdir -p -m 700 "$folder/runtime"
  QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/runtime" \
    "$program" >"$folder/$1" 2>&1 &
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
