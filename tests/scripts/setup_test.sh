#!/usr/bin/env bash
# scripts/setup.sh as root without sudo, as a user with sudo and as a user without it: apt-get
# and sudo are stand-ins that record their calls; `id -u` answers the case's user.
#
#   setup_test.sh <project folder>
set -u
project=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The case's tools: stand-ins for id, apt-get and (when given) sudo, the real ones for the rest.
tools() {
  local bin=$work/$1/bin uid=$2 with_sudo=$3
  mkdir -p "$bin"
  for tool in bash cat dirname env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  printf '#!/bin/sh\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$work/$1/calls" >"$bin/apt-get"
  if [ "$with_sudo" = yes ]; then
    printf '#!/bin/sh\necho "sudo" >>"%s"\nexec "$@"\n' "$work/$1/calls" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  echo "$bin"
}

# case name, uid, sudo installed, expected exit code, expected calls (one a line)
check() {
  local name=$1 uid=$2 with_sudo=$3 code=$4 expected=$5 bin got status
  bin=$(tools "$name" "$uid" "$with_sudo")
  PATH=$bin "$bin/bash" "$project/scripts/setup.sh" >/dev/null 2>"$work/$name/stderr"
  status=$?
  got=$(cat "$work/$name/calls" 2>/dev/null | sed 's/ -y .*/ -y <packages>/')
  if [ "$status" -ne "$code" ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: exit $status (wanted $code), calls:"; echo "$got"
    cat "$work/$name/stderr"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check root_without_sudo 0 no 0 "apt-get update
apt-get install -y <packages>"
check user_with_sudo 1000 yes 0 "sudo
apt-get update
sudo
apt-get install -y <packages>"
check user_without_sudo 1000 no 1 ""
[ "$failures" -eq 0 ]
