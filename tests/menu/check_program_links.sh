#!/usr/bin/env bash
# Fails when the program leaves a weakly referenced handler unlinked although a subsystem
# library defines it: the handler's file was not pulled into the link. Reference it plainly in
# shell/menu/menu_services.cpp.
#   check_program_links.sh <program> <library>...
set -eu
program=$1
shift

# "name" of each weak undefined symbol of a file.
weak_references() {
  nm -C "$1" | awk '$1 == "w" { $1 = ""; print }' | sed -E 's/^ +//'
}

handlers=$(for library in "$@"; do weak_references "$library"; done | grep '^tarsil::' | sort -u)
stand_ins=$(weak_references "$program" | sort -u)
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
