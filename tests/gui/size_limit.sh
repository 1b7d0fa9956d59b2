#!/usr/bin/env bash
# Drives the real program under a file-size limit smaller than the work it saves: an annual
# work DATOS of 2000 years and six series, saved with Archivo > Guardar archivo trabajo como
# to GRANDE.tr2 while the program may write no file past 256 KB.
#
#   size_limit.sh <tarsil> <folder> [<limit.png>]
#
# The program is started with the default action of SIGXFSZ, which ends a process whose write
# passes the limit. The save must fail as a write does: one box "Acceso a ficheros de trabajo"
# (its screenshot <folder>/limit.png, and the path given, shows "El fichero supera el tamaño
# máximo permitido: .../GRANDE.tr2"), no file and no temporary left in the folder, and the
# program still running with the work under its own name.
set -u

real_program=$1
folder=$2
limit_shot=${3:-}
file="$folder/GRANDE.tr2"
program="$folder/limited-tarsil.sh"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
mkdir -p "$folder"
rm -f "$file" "$folder"/.*.tmp-*
# The program alone under the limit, with the default action of the signal.
cat >"$program" <<SCRIPT
#!/usr/bin/env bash
trap - XFSZ
ulimit -f 256
exec "$real_program" "\$@"
SCRIPT
chmod +x "$program"
start_session

new_work DATOS annual 1900 3899
process "SER A = TEND" "SER B = 2 * TEND" "SER C = 3 * TEND" "SER D = 4 * TEND" \
  "SER E = 5 * TEND" "SER F = 6 * TEND"
sleep 2
expect_no_window '^Proceso cancelado$' "running the statements"

# Archivo > Guardar archivo trabajo como: the work takes about 800 KB.
menu a t
saver=$(wait_window '^Guardar' "the save dialog") || exit 1
focus "$saver"
typed "$file"
keys Return
wait_gone '^Guardar' "the save dialog"
box=$(wait_window '^Acceso a ficheros de trabajo$' "the failed save's message") || exit 1
expect_running "after the failed save"
focus "$box"
snapshot "$box" limit.png 0.5
keep_shot limit.png "$limit_shot"
keys Return
wait_gone '^Acceso a ficheros de trabajo$' "closing the message"
expect_running "after the message"
[ ! -e "$file" ] || fail "a file was left at $file"
left=$(find "$folder" -maxdepth 1 -name '.*.tmp-*' | head -n 1)
[ -z "$left" ] || fail "a temporary was left: $left"
wait_window '^Tarsil: DATOS$' "the work's own name after the failed save" >/dev/null
exit 0
