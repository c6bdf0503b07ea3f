#!/usr/bin/python3
"""The per-user installer under Wine: a silent install puts the program, its Start-menu shortcut and
its entry in the user's list of programs in place; the installed program starts (and, with no
web view runtime here, shows the missing-runtime dialog and ends with status 101); a silent
uninstall removes the files, the shortcut and the entry, and keeps the user's profile folder.

Usage: installer.py <velmoran-chat-setup.exe> <work folder>
Run on an X display with a window manager.
"""
import os
import shutil
import subprocess
import sys
import time

KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.velmoran.chat"


def main():
    setup, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
    subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=180)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
            print("installer: FAILED:", what)

    def unix(windows_path):
        return subprocess.run(["winepath", "-u", windows_path], env=env, capture_output=True,
                              text=True).stdout.strip()

    def folder(variable):
        out = subprocess.run(["wine", "cmd", "/c", "echo", f"%{variable}%"], env=env, capture_output=True,
                             text=True).stdout.strip()
        return unix(out)

    local = folder("LOCALAPPDATA")
    start_menu = os.path.join(folder("APPDATA"), "Microsoft/Windows/Start Menu/Programs")
    installed = os.path.join(local, "Programs/Velmoran Chat")
    shortcut = os.path.join(start_menu, "Velmoran Chat.lnk")

    done = subprocess.run(["wine", setup, "/S"], env=env, capture_output=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    expect(done.returncode == 0, f"the silent install ended with {done.returncode}")
    expect(os.path.isfile(os.path.join(installed, "velmoran-chat.exe")), f"no program in {installed}")
    expect(os.path.isfile(os.path.join(installed, "uninstall.exe")), "no uninstaller")
    link = open(shortcut, "rb").read() if os.path.isfile(shortcut) else b""
    expect(b"velmoran-chat.exe" in link or "velmoran-chat.exe".encode("utf-16-le") in link,
           "the Start-menu shortcut is missing or does not point at the program")
    # The shortcut's AppUserModelID lives in its property-store block; Wine's shell link keeps no
    # property store in the file, so this is reported, not asserted.
    print("installer: the shortcut carries the AppUserModelID:",
          "com.velmoran.chat".encode("utf-16-le") in link and b"\x09\x00\x00\xa0" in link)
    entry = subprocess.run(["wine", "reg", "query", KEY], env=env, capture_output=True, text=True).stdout
    print("installer: uninstall entry:\n" + entry.strip())
    for value in ("DisplayName    REG_SZ    Velmoran Chat", "DisplayVersion    REG_SZ    1.0.0",
                  "Publisher    REG_SZ    Velmoran", "QuietUninstallString", "UninstallString", "DisplayIcon",
                  "EstimatedSize"):
        expect(value in entry, f"the uninstall entry lacks {value}")

    # The installed program starts: without a runtime, the missing-runtime dialog, then 101.
    started = time.monotonic()
    program = subprocess.Popen(["wine", os.path.join(installed, "velmoran-chat.exe")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    dialog = []
    while not dialog and time.monotonic() - started < 60 and program.poll() is None:
        time.sleep(0.2)
        dialog = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"], capture_output=True,
                                text=True).stdout.split()
    expect(bool(dialog), "the installed program showed no missing-runtime dialog")
    if dialog:
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog[0], "key", "Return"])
    try:
        program.wait(30)
    except subprocess.TimeoutExpired:
        program.kill()
    expect(program.returncode == 101, f"the installed program ended with {program.returncode}, not 101")
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)

    # The user's profile, which the uninstaller keeps unless asked.
    profile = os.path.join(local, "com.velmoran.chat")
    os.makedirs(profile, exist_ok=True)
    open(os.path.join(profile, "keep.txt"), "w").write("the user's data\n")
    done = subprocess.run(["wine", os.path.join(installed, "uninstall.exe"), "/S"], env=env, capture_output=True,
                          timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    expect(not os.path.exists(installed), f"files left after the uninstall: {os.listdir(installed) if os.path.exists(installed) else ''}")
    expect(not os.path.exists(shortcut), "the Start-menu shortcut is left after the uninstall")
    left = subprocess.run(["wine", "reg", "query", KEY], env=env, capture_output=True, text=True)
    expect(left.returncode != 0, "the uninstall entry is left after the uninstall")
    expect(os.path.isfile(os.path.join(profile, "keep.txt")), "the uninstall removed the user's profile")
    print("installer:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
