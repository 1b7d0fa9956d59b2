#!/usr/bin/env bash
# Builds Tarsil in build/ and runs every test (the GUI ones under a virtual X server).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$jobs" -E '^gui_'
# End-to-end tests drive the real program on a virtual X server.
if ctest --test-dir build -N -R '^gui_' | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -R '^gui_'
fi
