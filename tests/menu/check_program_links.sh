#!/usr/bin/env bash
# Fails when the program stands in for a handler that the build now has: a weakly referenced
# handler left unlinked, or a "No ensamblada" fallback used although a subsystem library
# defines the real one. Either means the handler's file was not pulled into the link:
# reference it plainly in shell/menu/menu_services.cpp (or drop its fallback).
#   check_program_links.sh <program> <menu library> <fallback library> <subsystem library>...
set -eu
program=$1
menu_library=$2
fallback_library=$3
shift 3

# "name" of each weak symbol (undefined "w" or defined "W") of a file.
weak_symbols() {
  nm -C "$1" | awk '$1 == "w" { $1 = ""; print; next } $2 == "W" { $1 = ""; $2 = ""; print }' |
    sed -E 's/^ +//'
}

handlers=$( { weak_symbols "$menu_library"; weak_symbols "$fallback_library"; } |
            grep '^tarsil::' | sort -u)
stand_ins=$(weak_symbols "$program" | sort -u)
built=$(for library in "$@"; do nm -C --defined-only "$library" 2>/dev/null; done |
        awk '$2 == "T" { $1 = ""; $2 = ""; print }' | sed -E 's/^ +//' | sort -u)
status=0
while IFS= read -r handler; do
  [ -n "$handler" ] || continue
  if grep -F -x -- "$handler" <<< "$stand_ins" >/dev/null &&
     grep -F -x -- "$handler" <<< "$built" >/dev/null; then
    echo "$handler is built but the program does not link it" >&2
    status=1
  fi
done <<< "$handlers"
[ "$status" -ne 0 ] || echo "the program links every handler that the build has"
exit "$status"
