#!/usr/bin/env bash
# Builds the program in build-run/ (the tests build in build/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSIL_GUI=ON -DTARSIL_TESTS=OFF \
  -DTARSIL_BENCH=OFF -DTARSIL_SANITIZE=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target tarsil
exec build-run/platform/qt/tarsil "$@"
