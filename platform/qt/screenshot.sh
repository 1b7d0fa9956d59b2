#!/bin/sh
# Takes docs/screenshots/main-window.png: the program as it starts, with its start-up
# image, under a virtual X server with a window manager (Debian: xvfb, openbox, imagemagick).
#   xvfb-run -a -s "-screen 0 1280x900x24" platform/qt/screenshot.sh <tarsil> <output.png>
set -e
program=$1
output=$2
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$program" >/dev/null 2>&1 &
pid=$!
sleep 1.3
import -window root "$output"
kill $pid
kill $wm
