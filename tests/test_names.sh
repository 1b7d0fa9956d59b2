#!/bin/sh
# Fails when a parameterised test is listed without a readable case name: ctest shows the
# case's name given by its suite's name generator, never its index or its bytes.
# Usage: test_names.sh <ctest command> <build directory>
set -u
listing=$("$1" --test-dir "$2" -N) || exit 1
unreadable=$(printf '%s\n' "$listing" |
  grep -E 'Test +#[0-9]+: ' |
  grep -E 'GetParam|byte object|/[0-9]+$')
if [ -n "$unreadable" ]; then
  echo "Parameterised tests without readable case names:"
  printf '%s\n' "$unreadable"
  exit 1
fi
count=$(printf '%s\n' "$listing" | grep -cE 'Test +#[0-9]+: [^ ]*/[^ ]*\.[^ ]*/')
echo "$count parameterised cases, all named"
