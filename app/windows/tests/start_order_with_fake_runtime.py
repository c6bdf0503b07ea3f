#!/usr/bin/python3
"""The order of velmoran-chat.exe's start under Wine with FakeWebView2 (see with_fake_runtime.py
for the fake): the runtime's environment is asked for before the program has made any window, so
that the browser process starts while the window is built, and the window's web view takes that
environment (no second one is made) once the runtime answers. The time itself cannot be measured
here: the fake answers after a fixed 10 ms.

Usage: start_order_with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <planted.dll> <work folder>
Run on an X display with a window manager.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from with_fake_runtime import ORIGIN, prepare  # noqa: E402


def main():
    built_exe, dll, planted, work = sys.argv[1:5]
    exe, env, log_path, scenario_path, _ = prepare(built_exe, dll, planted, work)
    with open(scenario_path, "w") as f:
        f.write(f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")

    program = subprocess.run(["wine", exe], env=env, capture_output=True, text=True, timeout=120)
    log = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    for line in log[:40]:
        print("  |", line[:200])

    failures = []
    if program.returncode != 0:
        failures.append(f"exit status {program.returncode}, not 0 (stderr: {program.stderr.strip()})")
    environments = [i for i, line in enumerate(log) if line.startswith("create environment")]
    controllers = [i for i, line in enumerate(log) if line == "create controller"]
    made_before = log[environments[0] + 1] if environments and environments[0] + 1 < len(log) else ""
    if made_before != "windows made before 0":
        failures.append(f"the environment was not asked for before the first window was made: {made_before!r}")
    if len(environments) != 1 or len(controllers) != 1 or controllers[0] < environments[0]:
        failures.append(f"not one environment, then the web view in it: environments at {environments}, "
                        f"controllers at {controllers}")
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
