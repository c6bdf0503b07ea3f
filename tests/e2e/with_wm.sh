#!/bin/sh
# Runs a command with openbox as the window manager of the current (Xvfb) display, once the window
# manager has announced itself on the root window (_NET_SUPPORTING_WM_CHECK). A window manager that
# exits before it announces itself (the display was not ready yet, on a loaded machine) is started
# again; the wait ends after 60 s.
# The run gets a runtime folder of its own, also for what the session bus starts on demand: the
# accessibility bus puts its socket there, and without one every run on the machine shares (and
# removes) the same socket under ~/.cache.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
dbus-update-activation-environment XDG_RUNTIME_DIR >/dev/null 2>&1
start=$(date +%s)
openbox >/dev/null 2>&1 &
wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if [ $(($(date +%s) - start)) -gt 60 ]; then
    echo "with_wm.sh: the window manager did not start within 60 s" >&2
    kill $wm 2>/dev/null
    rm -rf "$runtime"
    exit 1
  fi
  if ! kill -0 $wm 2>/dev/null; then
    sleep 0.5
    openbox >/dev/null 2>&1 &
    wm=$!
  fi
  sleep 0.1
done
"$@"
rc=$?
kill $wm 2>/dev/null
rm -rf "$runtime"
exit $rc
