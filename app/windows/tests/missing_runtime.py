#!/usr/bin/python3
"""velmoran-chat.exe under Wine, which has no WebView2 runtime: the missing-runtime dialog appears
(titled "Error", with no main window shown), OK dismisses it, and the program ends with exit
status 101 after one line on stderr. Run on an X display with a window manager.

Usage: missing_runtime.py <exe> <wine prefix folder>
"""
import os
import subprocess
import sys
import time


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return result.stdout.split()


def main():
    exe, prefix = sys.argv[1], sys.argv[2]
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    # A ready prefix first, so that the program's own stderr is all that is read below.
    subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=120)

    started = time.monotonic()
    program = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    dialog = []
    while not dialog and time.monotonic() - started < 60 and program.poll() is None:
        time.sleep(0.2)
        dialog = xdotool("search", "--onlyvisible", "--name", "^Error$")
    failures = []
    if not dialog:
        failures.append("no window titled \"Error\" appeared")
    else:
        print(f"missing-runtime: dialog shown after {time.monotonic() - started:.1f} s")
        if xdotool("search", "--onlyvisible", "--name", "^Velmoran Chat$"):
            failures.append("the main window is visible behind the dialog")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", dialog[0]], capture_output=True, text=True)
        print("missing-runtime:", " ".join(geometry.stdout.split()))
        if program.poll() is not None:
            failures.append("the program ended while its dialog was open")
        # Wine 8 does not dismiss a task dialog with Escape; Return presses its one button, OK.
        subprocess.run(["xdotool", "key", "--window", dialog[0], "Return"])
    try:
        _, stderr = program.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        _, stderr = program.communicate()
        failures.append("the program did not end after the dialog was dismissed")
    lines = [line for line in stderr.splitlines() if line.strip()]
    if program.returncode != 101:
        failures.append(f"exit status {program.returncode}, not 101")
    if len(lines) != 1 or "Could not find the WebView2 Runtime." not in lines[0]:
        failures.append(f"stderr is not one line naming the missing runtime: {lines}")
    else:
        print("missing-runtime: stderr:", lines[0])
    for failure in failures:
        print("missing-runtime: FAILED:", failure)
    print("missing-runtime:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
