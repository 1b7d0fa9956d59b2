#!/usr/bin/env bash
# Drives the real program on a share whose server refuses every change of permissions and
# takes 022 from every file it creates (an SFTP server without setstat, with its own umask),
# stood in for by a library preloaded into the program: COMUN.tr2, group-writable (0664), is
# replaced through Archivo > Guardar archivo trabajo como, the question answered Sí.
#
#   share_permissions.sh <tarsil> <tarsil-headless> <share library> <folder> [<notice.png>]
#
# The save succeeds (the work takes the file's name) and says once, under "Aviso", which
# permissions the file could not keep (its screenshot <folder>/share-permissions.png); the file
# is 0644 and nothing is left beside it.
set -u

real_program=$1
headless=$2
share_library=$3
folder=$4
notice_shot=${5:-}
share="$folder/share"
file="$share/COMUN.tr2"
program="$folder/share-tarsil.sh"

# shellcheck source=tests/gui/xdo.sh
. "$(dirname "$0")/xdo.sh"
mkdir -p "$folder"
rm -rf "$share"
mkdir -p "$share"
printf 'SER A = 1\n' >"$folder/old.txt"
"$headless" --undated 3 --save "$file" "$folder/old.txt" >"$folder/headless.log" 2>&1 ||
  fail "the headless tool could not make $file"
chmod 0664 "$file"
cat >"$program" <<SCRIPT
#!/usr/bin/env bash
umask 022
export LD_PRELOAD="$share_library" TARSIL_SHARE_ROOT="$share" TARSIL_SHARE_MODES=EACCES
export TARSIL_SHARE_CREATE_MASK=022
exec "$real_program" "\$@"
SCRIPT
chmod +x "$program"
start_session

new_work DATOS annual 1990 1999

menu a t
saver=$(wait_window '^Guardar como$' "the save dialog") || exit 1
focus "$saver"
typed "$file"
keys Return
question=$(wait_other_window '^Guardar como$' "$saver" "the question whether to replace COMUN.tr2")
focus "$question"
keys s
wait_gone '^Guardar como$' "the save dialog"
box=$(wait_window '^Aviso$' "the notice of the permissions not kept") || exit 1
focus "$box"
snapshot "$box" share-permissions.png 0.5
keep_shot share-permissions.png "$notice_shot"
keys Return
wait_gone '^Aviso$' "closing the notice"
expect_no_window '^Acceso a ficheros de trabajo$' "after the save"
wait_window '^Tarsil: COMUN$' "the work's name after the save" >/dev/null
[ "$(stat -c %a "$file")" = 644 ] || fail "COMUN.tr2 has mode $(stat -c %a "$file"), not 644"
left=$(find "$share" -mindepth 1 ! -name COMUN.tr2 | head -n 1)
[ -z "$left" ] || fail "something was left beside the file: $left"
exit 0
