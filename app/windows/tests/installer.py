#!/usr/bin/python3
"""The per-user installer under Wine, as a user meets it:
- with the web view runtime registered machine-wide in the registry's 32-bit view (where its 32-bit
  updater writes it), an interactive install into a folder of the user's choosing shows no
  "runtime missing" message, and puts the program, its licence, its Start-menu shortcut and its
  entry in the user's list of programs in place;
- a silent upgrade without a folder goes into the folder of the first install;
- over a running program, a silent install fails with a non-zero status and changes nothing (the
  old program and its entry stay), and an interactive one asks to close the program (Retry/Cancel;
  Cancel stops it);
- the installed program starts (with no runtime here: the missing-runtime dialog, then 101);
- while it runs, a silent uninstall ends with status 2 and changes nothing (the program, its
  shortcut, its entry and the profile stay);
- a silent uninstall removes the files, the shortcut and the entry, and keeps the user's profile.

Usage: installer.py <velmoran-chat-setup.exe> <work folder>
Run on an X display with a window manager.
"""
import os
import shutil
import subprocess
import sys
import time

KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.velmoran.chat"
RUNTIME = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
PAGE_TITLE = "^Velmoran Chat Setup: "  # the installer's window: ": Installation Folder", ": Installing", ...
BOX_TITLE = "^Velmoran Chat Setup$"  # a message box over it


def windows(name):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True).stdout.split()


def key(window, name):
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", name], capture_output=True)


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

    def reg(*args):
        return subprocess.run(["wine", "reg", *args], env=env, capture_output=True, text=True, timeout=60)

    def interactive(*args, answer_boxes="Escape", settle=True):
        """Runs the installer with its pages: Return on the first page (Install), `answer_boxes` on
        any message box over it, Return on the last page (Close). Returns (exit status, boxes seen)."""
        started = time.monotonic()
        run = subprocess.Popen(["wine", setup, *args], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        boxes = 0
        pressed_install = False
        while run.poll() is None and time.monotonic() - started < 90:
            time.sleep(0.5)
            box = windows(BOX_TITLE)
            if box:
                boxes += 1
                key(box[0], answer_boxes)
                time.sleep(0.5)
                continue
            page = windows(PAGE_TITLE)
            if not page:
                continue
            if not pressed_install:
                key(page[0], "Return")  # the directory page's Install
                pressed_install = True
                time.sleep(2)
            else:
                key(page[0], "Return")  # the last page's Close
        if run.poll() is None:
            run.kill()
        run.wait()
        if settle:  # (not while another program of the prefix runs)
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        return run.returncode, boxes

    local = folder("LOCALAPPDATA")
    start_menu = os.path.join(folder("APPDATA"), "Microsoft/Windows/Start Menu/Programs")
    default_folder = os.path.join(local, "Programs/Velmoran Chat")
    chosen = r"C:\Apps\Velmoran"  # /D= takes no quotes, so no spaces
    installed = unix(chosen)
    shortcut = os.path.join(start_menu, "Velmoran Chat.lnk")
    program_path = os.path.join(installed, "velmoran-chat.exe")

    # The runtime as its 32-bit updater registers it machine-wide (its folder does not exist: the
    # program itself still finds no runtime to start).
    runtime_folder = r"C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91"
    reg("add", rf"HKLM\Software\Microsoft\EdgeUpdate\Clients\{RUNTIME}", "/v", "pv", "/t", "REG_SZ", "/d",
        "120.0.2210.91", "/f", "/reg:32")
    reg("add", rf"HKLM\Software\Microsoft\EdgeUpdate\ClientState\{RUNTIME}", "/v", "EBWebView", "/t", "REG_SZ",
        "/d", runtime_folder, "/f", "/reg:32")

    status, boxes = interactive(f"/D={chosen}")
    print(f"installer: interactive install into {chosen}: exit status {status}, {boxes} message boxes")
    expect(status == 0, f"the interactive install ended with {status}")
    expect(boxes == 0, "the interactive install said the runtime is missing, though it is registered")
    expect(os.path.isfile(program_path), f"no program in {installed}")
    expect(os.path.isfile(os.path.join(installed, "uninstall.exe")), "no uninstaller")
    licence = os.path.join(installed, "LICENSE.txt")
    expect(os.path.isfile(licence) and "Permission is hereby granted" in open(licence, errors="replace").read(),
           "the licence text is not installed beside the program")

    # An upgrade without a folder goes where the first install went.
    done = subprocess.run(["wine", setup, "/S"], env=env, capture_output=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    expect(done.returncode == 0, f"the silent upgrade ended with {done.returncode}")
    expect(not os.path.exists(default_folder), f"the upgrade went to the default folder {default_folder}")
    link = open(shortcut, "rb").read() if os.path.isfile(shortcut) else b""
    expect(b"velmoran-chat.exe" in link or "velmoran-chat.exe".encode("utf-16-le") in link,
           "the Start-menu shortcut is missing or does not point at the program")
    expect(b"Apps" in link or "Apps".encode("utf-16-le") in link, "the shortcut does not point into the chosen folder")
    # The shortcut's AppUserModelID lives in its property-store block; Wine's shell link keeps no
    # property store in the file, so this is reported, not asserted.
    print("installer: the shortcut carries the AppUserModelID:",
          "com.velmoran.chat".encode("utf-16-le") in link and b"\x09\x00\x00\xa0" in link)
    entry = reg("query", KEY).stdout
    print("installer: uninstall entry:\n" + entry.strip())
    for value in ("DisplayName    REG_SZ    Velmoran Chat", "DisplayVersion    REG_SZ    1.0.0",
                  "Publisher    REG_SZ    Velmoran", "QuietUninstallString", "UninstallString", "DisplayIcon",
                  "EstimatedSize", f"InstallLocation    REG_SZ    {chosen}"):
        expect(value in entry, f"the uninstall entry lacks {value}")

    # The installed program starts: without a runtime, the missing-runtime dialog, then 101. While
    # it runs (its dialog open), installs over it change nothing.
    with open(program_path, "ab") as f:
        f.write(b"OLD-COPY")  # marks this copy (the program still runs: it is past the image's end)
    reg("add", KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "0.9.0", "/f")
    started = time.monotonic()
    program = subprocess.Popen(["wine", program_path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    dialog = []
    while not dialog and time.monotonic() - started < 60 and program.poll() is None:
        time.sleep(0.2)
        dialog = windows("^Error$")
    expect(bool(dialog), "the installed program showed no missing-runtime dialog")
    if dialog:
        done = subprocess.run(["wine", setup, "/S"], env=env, capture_output=True, timeout=120)
        print(f"installer: silent install over the running program: exit status {done.returncode}")
        expect(done.returncode != 0, "a silent install over the running program reported success")
        expect(open(program_path, "rb").read().endswith(b"OLD-COPY"), "the running program's file was replaced")
        expect("DisplayVersion    REG_SZ    0.9.0" in reg("query", KEY).stdout,
               "the uninstall entry was changed by an install that could not replace the program")
        status, boxes = interactive(answer_boxes="Escape", settle=False)
        print(f"installer: interactive install over the running program: exit status {status}, {boxes} boxes")
        expect(boxes >= 1, "an interactive install over the running program did not ask to close it")
        expect(status != 0, "an interactive install over the running program, cancelled, reported success")
        expect(open(program_path, "rb").read().endswith(b"OLD-COPY"), "the running program's file was replaced")
        # Uninstalling it while it runs (in place, so that its own status is the one seen: without
        # _?= the uninstaller hands over to a copy of itself and ends at once).
        profile = os.path.join(local, "com.velmoran.chat")
        os.makedirs(profile, exist_ok=True)
        open(os.path.join(profile, "in-use.txt"), "w").write("the running program's data\n")
        done = subprocess.run(["wine", os.path.join(installed, "uninstall.exe"), "/S", f"_?={chosen}"], env=env,
                              capture_output=True, timeout=120)
        print(f"installer: silent uninstall of the running program: exit status {done.returncode}")
        expect(done.returncode == 2, f"a silent uninstall of the running program ended with {done.returncode}, not 2")
        expect(os.path.isfile(program_path) and os.path.isfile(shortcut) and reg("query", KEY).returncode == 0
               and os.path.isfile(os.path.join(profile, "in-use.txt")),
               "a silent uninstall of the running program removed the program, its shortcut, its entry or its profile")
        key(dialog[0], "Return")
    try:
        program.wait(30)
    except subprocess.TimeoutExpired:
        program.kill()
    expect(program.returncode == 101, f"the installed program ended with {program.returncode}, not 101")
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    # Closed, it is replaced.
    done = subprocess.run(["wine", setup, "/S"], env=env, capture_output=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    expect(done.returncode == 0 and not open(program_path, "rb").read().endswith(b"OLD-COPY"),
           f"the install after the program was closed did not replace it ({done.returncode})")

    # The user's profile, which the uninstaller keeps unless asked.
    profile = os.path.join(local, "com.velmoran.chat")
    os.makedirs(profile, exist_ok=True)
    open(os.path.join(profile, "keep.txt"), "w").write("the user's data\n")
    done = subprocess.run(["wine", os.path.join(installed, "uninstall.exe"), "/S"], env=env, capture_output=True,
                          timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    expect(not os.path.exists(installed),
           f"files left after the uninstall: {os.listdir(installed) if os.path.exists(installed) else ''}")
    expect(not os.path.exists(shortcut), "the Start-menu shortcut is left after the uninstall")
    expect(reg("query", KEY).returncode != 0, "the uninstall entry is left after the uninstall")
    expect(os.path.isfile(os.path.join(profile, "keep.txt")), "the uninstall removed the user's profile")
    print("installer:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
