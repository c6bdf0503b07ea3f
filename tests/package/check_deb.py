#!/usr/bin/env python3
"""The Debian package as a user meets it: its desktop entry and AppStream metadata validate; its
copyright file is machine-readable and carries the project's licence as LICENSE has it; it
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
COPYRIGHT = f"usr/share/doc/{PACKAGE}/copyright"
FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")


def run(*command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def read_dep5(text):
    """The paragraphs of a machine-readable copyright file: a list of {field: value} where a
    multi-line value keeps its continuation lines with the leading space removed and " ." read as
    an empty line. Raises ValueError on a line that is neither a field nor a continuation."""
    paragraphs, current, field = [], {}, None
    for line in text.split("\n"):
        if not line.strip():
            if current:
                paragraphs.append(current)
            current, field = {}, None
        elif line[0] in " \t":
            if field is None:
                raise ValueError(f"a continuation line outside a field: {line!r}")
            current[field] += "\n" + ("" if line.strip() == "." else line[1:])
        elif ":" in line:
            field, value = line.split(":", 1)
            if field in current:
                raise ValueError(f"field {field} twice in one paragraph")
            current[field] = value.strip()
        else:
            raise ValueError(f"not a field: {line!r}")
    if current:
        paragraphs.append(current)
    return paragraphs


def check_copyright(path, expect):
    """The package's copyright file in the machine-readable format, every licence a Files paragraph
    names given in full, and the project's own licence word for word as LICENSE has it."""
    try:
        paragraphs = read_dep5(open(path, encoding="utf-8").read())
    except (OSError, ValueError) as error:
        expect(False, f"copyright file: {error}")
        return
    expect(paragraphs and paragraphs[0].get("Format") == FORMAT, f"copyright file: no Format {FORMAT} header")
    files = [p for p in paragraphs[1:] if "Files" in p]
    expect(any(p["Files"].split() == ["*"] for p in files), "copyright file: no 'Files: *' paragraph")
    texts = {p["License"].split("\n", 1)[0]: p["License"].split("\n", 1)[1]
             for p in paragraphs[1:] if "License" in p and "\n" in p["License"]}
    for paragraph in files:
        expect(paragraph.get("Copyright"), f"copyright file: Files {paragraph['Files']} without Copyright")
        name = paragraph.get("License", "").split("\n", 1)[0]
        expect(name in texts, f"copyright file: licence {name!r} of Files {paragraph['Files']} has no text")
    own = open(LICENSE, encoding="utf-8").read()
    holders = own.split("Copyright (c) ", 1)[1].split("\n", 1)
    star = next((p for p in files if p["Files"] == "*"), {})
    expect(star.get("Copyright") == holders[0],
           f"copyright file: Copyright {star.get('Copyright')!r}, LICENSE says {holders[0]!r}")
    text = texts.get(star.get("License", "").split("\n", 1)[0], "")
    expect(text.strip() == holders[1].strip(), "copyright file: the licence's text is not LICENSE's")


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
    check_copyright(os.path.join(work, COPYRIGHT), expect)
    listing = run("dpkg-deb", "-c", deb).stdout
    entry = next((line for line in listing.splitlines() if line.endswith("./" + COPYRIGHT)), "")
    expect(entry.startswith("-rw-r--r-- root/root"), f"copyright file not a root-owned 0644 file: {entry!r}")

    installed = run("dpkg", "-i", deb)
    expect(installed.returncode == 0, f"dpkg -i: {installed.stderr}")
    files = [line for line in run("dpkg", "-L", PACKAGE).stdout.splitlines() if os.path.isfile(line)]
    expect("/usr/bin/velmoran-chat" in files, f"the program is not installed: {files}")
    expect(any(f.startswith("/usr/share/icons/hicolor/") for f in files), "no icons in the hicolor theme")
    expect("/" + COPYRIGHT in files, f"no /{COPYRIGHT} installed")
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
