#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarsil need (.ci/packages): directly
# when run as root (a fresh container has no sudo), through sudo for any other user.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: installing packages needs root: run this as root or install sudo" >&2
  exit 1
fi
# shellcheck disable=SC2046  # one package a word
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y $(cat .ci/packages)
