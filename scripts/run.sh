#!/usr/bin/env bash
# Builds Tarsil in build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSIL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tarsil
exec build/platform/qt/tarsil "$@"
