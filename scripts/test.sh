#!/usr/bin/env bash
# Builds Tarsil with its tests in build/ (the program alone builds in build-run/) and runs
# every test, the GUI ones under a virtual X server. Fails when a test fails or none ran.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSIL_GUI=ON -DTARSIL_TESTS=ON \
  -DTARSIL_BENCH=OFF -DTARSIL_SANITIZE=OFF >/dev/null
cmake --build build -j"$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --no-tests=error \
  -j"$jobs" -E '^gui_'
# End-to-end tests drive the real program on a virtual X server.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --no-tests=error -R '^gui_'
