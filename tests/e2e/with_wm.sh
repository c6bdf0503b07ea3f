#!/bin/sh
# Runs a command with openbox as the window manager of the current (Xvfb) display.
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
"$@"
rc=$?
kill $wm 2>/dev/null
exit $rc
