#!/bin/sh
# Runs a command with openbox as the window manager of the current (Xvfb) display, once the window
# manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK).
openbox >/dev/null 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ $tries -gt 200 ]; then
    echo "with_wm.sh: the window manager did not start within 10 s" >&2
    kill $wm 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
kill $wm 2>/dev/null
exit $rc
