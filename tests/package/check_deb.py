#!/usr/bin/env python3
"""The Debian package as a user meets it: its desktop entry and AppStream metadata validate; it
installs with dpkg; the program starts from its desktop entry's Exec line and shows its window with
an icon and the class its entry names; dpkg -r removes every file it installed.

Needs root (CI runs as root on a throw-away machine) and a display with a window manager:
  xvfb-run -a tests/e2e/with_wm.sh python3 tests/package/check_deb.py build/package/velmoran-chat_1.0.0_amd64.deb
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

PACKAGE = "velmoran-chat"


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def main():
    deb = sys.argv[1]
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
            print("package: FAILED:", what)

    if os.geteuid() != 0:
        print("package: skipped: installing a package needs root")
        return 0
    work = tempfile.mkdtemp(prefix="deb-check-")
    run("dpkg-deb", "-x", deb, work, check=True)
    desktop = os.path.join(work, "usr/share/applications/com.velmoran.chat.desktop")
    metainfo = os.path.join(work, "usr/share/metainfo/com.velmoran.chat.metainfo.xml")
    validated = run("desktop-file-validate", desktop)
    expect(validated.returncode == 0 and not validated.stdout.strip(), f"desktop-file-validate: {validated.stdout}")
    validated = run("appstreamcli", "validate", "--no-net", metainfo)
    expect(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}")

    installed = run("dpkg", "-i", deb)
    expect(installed.returncode == 0, f"dpkg -i: {installed.stderr}")
    files = [line for line in run("dpkg", "-L", PACKAGE).stdout.splitlines() if os.path.isfile(line)]
    expect("/usr/bin/velmoran-chat" in files, f"the program is not installed: {files}")
    expect(any(f.startswith("/usr/share/icons/hicolor/") for f in files), "no icons in the hicolor theme")
    run("gtk-update-icon-cache", "-f", "-t", "/usr/share/icons/hicolor")

    # The Exec line, as the desktop runs it (no field codes in it).
    exec_line = next(line.split("=", 1)[1] for line in open("/usr/share/applications/com.velmoran.chat.desktop")
                     if line.startswith("Exec="))
    home = tempfile.mkdtemp(prefix="deb-home-")
    program = subprocess.Popen(shlex.split(exec_line), env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    window = None
    deadline = time.monotonic() + 30
    while window is None and time.monotonic() < deadline and program.poll() is None:
        time.sleep(0.3)
        found = run("xdotool", "search", "--name", "^Velmoran Chat$").stdout.split()
        window = found[0] if found else None
    expect(window is not None, "the installed program showed no window")
    if window:
        props = run("xprop", "-id", window, "WM_CLASS", "_NET_WM_ICON").stdout
        expect('WM_CLASS(STRING) = "com.velmoran.chat", "com.velmoran.chat"' in props,
               f"the window's class is not the desktop entry's: {props[:200]}")
        expect("_NET_WM_ICON(CARDINAL)" in props and "Icon (" in props, "the window has no icon")
        print("package: window", window, props.splitlines()[0])
    program.kill()
    program.wait()

    removed = run("dpkg", "-r", PACKAGE)
    expect(removed.returncode == 0, f"dpkg -r: {removed.stderr}")
    left = [f for f in files if os.path.exists(f)]
    expect(not left, f"files left after dpkg -r: {left}")
    print("package:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
