#!/usr/bin/python3
"""velmoran-chat.exe under Wine with FakeWebView2, a stand-in for the runtime's DLL that our loader
finds through the registry like the real one. The fake logs what the program asks of the engine
and plays the page's part from a scenario; this checks the program's side: the loader's call, the
scripts before the first navigation, the frameless client area, page calls admitted and refused
with their replies as data (a move-drag among them, which must not hold up the calls after it), new-window and permission requests, recovery from a crashed browser
process, the embedded front end at the local origin (each file's own bytes and type, 404 for a
path that names none, nothing answered at any other origin), the taskbar overlay (after the
taskbar's word that the window's button exists, and at the window's DPI), and exit status 0 when
the window is closed from the page.

The program runs from a folder of its own where DLLs are planted under the names of system DLLs
that are not among the system's known DLLs: none of them may load. With --small-screen, only the
first window's place is checked, on a screen smaller than its 1280x800 (run it on such a display).

Usage: with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <planted.dll> <work folder> [--small-screen]
Run on an X display with a window manager.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

CLIENT_STATE = r"HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
ORIGIN = "https://chat.velmoran.com"
SCENARIO = f"""\
call\t{ORIGIN}/\tplugin:window|is_maximized\t{{}}\tvalid
call\t{ORIGIN}/\tminimize_window\t{{}}\tvalid
iconic
call\t{ORIGIN}/\ttoggle_maximize_window\t{{}}\tvalid
zoomed
call\t{ORIGIN}/\ttoggle_maximize_window\t{{}}\tvalid
zoomed
call\thttps://evil.example/\tminimize_window\t{{}}\tvalid
call\t{ORIGIN}/\tplugin:window|set_title\t{{"title":"x"}}\tvalid
call\t{ORIGIN}/\ttoggle_maximize_window\t{{}}\tnone
new_window\thttps://example.com/x
permission\t{ORIGIN}/\t4
permission\t{ORIGIN}/\t3
permission\thttps://evil.example/\t4
permission\t{ORIGIN}/\t7
permission\thttps://evil.example/\t7
call\t{ORIGIN}/\tstart_drag_window\t{{}}\tvalid
window
bomb\t{ORIGIN}/\t100000\tvalid
bomb\t{ORIGIN}/\t100000\tnone
flood\t{ORIGIN}/\t500
call\t{ORIGIN}/\tplugin:window|is_maximized\t{{}}\tvalid
new_window\thttps://example.com/popup\t0
navigate_start\thttps://evil.example/script\t0\t0
navigate_start\thttps://evil.example/link\t1\t0
navigate_start\tms-settings:privacy\t1\t0
navigate_start\t{ORIGIN}/room/2\t0\t0
frame_navigate\tms-settings:privacy
frame_navigate\thttps://embed.example/video
call\tabout:blank\tplugin:window|is_maximized\t{{}}\tvalid
call\thttps://shell.localhost/index.html\tplugin:window|is_maximized\t{{}}\tvalid
call\thttps://shell.localhost:8443/index.html\tplugin:window|is_maximized\t{{}}\tvalid
call\thttps://sub.shell.localhost/index.html\tplugin:window|is_maximized\t{{}}\tvalid
call\thttp://shell.localhost/index.html\tplugin:window|is_maximized\t{{}}\tvalid
commit\thttps://login.example.org/authorize
strip
commit\t{ORIGIN}/
strip
minimize
restore
set_focus
navigate_start\thttps://shell.localhost/index.html\t1\t0
crash\t0
---
call\t{ORIGIN}/app\tclose_window\t{{}}\tvalid
"""

# The network is down from the start: the first load hangs until it fails. The program's page
# comes (served at the local origin, at an address of its own); its controls answer, also while a
# try of the start address is under way and after that try fails (the engine's blank error
# document then takes its place, and the program's page comes anew, saying why this try failed); a
# document made from text is not taken for it; the network comes back and the next try loads the
# chat.
OFFLINE_SCENARIO = f"""\
fail\t12
call\t@\ttoggle_maximize_window\t{{}}\tvalid
zoomed
call\tabout:blank\tplugin:window|is_maximized\t{{}}\tvalid
call\tdata:text/html,x\tplugin:window|is_maximized\t{{}}\tvalid
sleep\t2300
call\t@\ttoggle_maximize_window\t{{}}\tvalid
zoomed
fail\t7
call\t@\tplugin:window|is_maximized\t{{}}\tvalid
title\t(3) Velmoran Chat
title\t(3) Velmoran Chat
title\t(1) Velmoran Chat
title\tVelmoran Chat
online
sleep\t4500
call\t@\tplugin:window|is_maximized\t{{}}\tvalid
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

# Failures that leave the window as it is: a navigation that became a download (aborted, no
# status), an HTTP 403 and 429 with their own pages, a navigation another one replaced (cancelled).
# None brings the program's page.
ERRORS_SCENARIO = f"""\
fail\t9
fail\t0\t403
fail\t0\t429
fail\t14
sleep\t300
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

# The embedded front end at the local origin: the build's files as they are in the tree (dist/
# as app.json names it, and the program's palette added as assets/palette.css), each with the type
# of its name; addresses there that name no file; and addresses just outside the local origin,
# which the program must not answer (the fake asks its handler for them, past its filter).
LOCAL = "https://shell.localhost"
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml",
         ".webmanifest": "application/manifest+json", ".json": "application/json", ".png": "image/png"}
NOT_FOUND = ["/missing.js", "/assets", "/assets/", "/assets/app.js/", "/ASSETS/APP.JS", "/index.htm"]
NOT_OURS = ["http://shell.localhost/index.html", "https://shell.localhost:8443/index.html",
            "https://sub.shell.localhost/index.html", "https://shell.localhost.evil.example/index.html",
            f"{ORIGIN}/index.html"]


def embedded_files():
    """The files the build embeds, by path, with their bytes."""
    with open(os.path.join(SOURCE, "app", "config", "app.json")) as f:
        dist = os.path.join(SOURCE, "app", json.load(f)["build"]["frontendDist"])
    files = {}
    for folder, _, names in os.walk(dist):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, dist).replace(os.sep, "/")] = f.read()
    with open(os.path.join(SOURCE, "app", "src", "lib", "palette.css"), "rb") as f:
        files["assets/palette.css"] = f.read()
    return files


# A listener, then failures of processes that leave the document (a renderer that hangs, a utility
# process, the GPU process), an event; the main renderer's exit, the same event again.
PROCESS_FAILED_SCENARIO = f"""\
call\t{ORIGIN}/\tplugin:event|listen\t{{"event":"ping","handler":7}}\tvalid
crash\t2
crash\t4
crash\t6
call\t@\tplugin:event|emit\t{{"event":"ping","payload":1}}\tvalid
crash\t1
call\t@\tplugin:event|emit\t{{"event":"ping","payload":2}}\tvalid
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

# Offline from the start: the first load fails, then two tries that each fail after an error
# document committed (the tries come after 2 s and 4 s if the delay grows).
# The page's notifications: another origin's is left to the engine; the service's are taken and shown, a newer one in the older's
# place (which the page hears closed); word of the replaced one's icon changes nothing; a click
# on the balloon brings the minimised window forward; a balloon that times out is closed; one the
# page closes goes without a word to the page, and a late click on it changes nothing.
NOTIFY_SCENARIO = f"""\
notify\thttps://evil.example\tOther\tnot ours
notify\t{ORIGIN}\tAnn\tHello <b>there</b> & more
notify\t{ORIGIN}\tBo\tSecond
balloon\tclick\t1
minimize
sleep\t300
iconic
balloon\tclick
notify\t{ORIGIN}\tCy\tThird
balloon\ttimeout
notify\t{ORIGIN}\tDi\tFourth
notification_close
balloon\tclick
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

BACKOFF_SCENARIO = f"""\
fail\t12
sleep\t3000
fail_error_page\t12
sleep\t5000
fail_error_page\t12
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

# The unread count before and after the taskbar makes the window's button, a button made anew, and
# the window's DPI changing to 144.
BADGE_SCENARIO = f"""\
title\t(3) Velmoran Chat
sleep\t300
taskbar_button_created
title\t(12) Velmoran Chat
taskbar_button_created
dpi\t144
title\t(1) Velmoran Chat
title\tVelmoran Chat
taskbar_button_created
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""


def winpath(env, path):
    return subprocess.run(["winepath", "-w", path], env=env, capture_output=True, text=True).stdout.strip()


def prepare(built_exe, dll, planted, work):
    """A fresh Wine prefix in `work` with the fake registered as the runtime, the program in a folder of
    its own (DLLs planted beside it) and a recording handler for web addresses. Returns the program,
    the environment to run it in, and the paths of the fake's log, the scenario and what was opened."""
    if os.path.isdir(os.path.join(work, "prefix")):  # a run before may have left its wineserver
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(work, "prefix")),
                       capture_output=True, timeout=60)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    program_folder = os.path.join(work, "program")
    os.makedirs(program_folder)
    exe = os.path.join(program_folder, "velmoran-chat.exe")
    shutil.copy(built_exe, exe)
    for name in ("planted.dll", "dwmapi.dll", "iphlpapi.dll"):
        shutil.copy(planted, os.path.join(program_folder, name))
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
    subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=120)
    version_folder = os.path.join(work, "runtime", "120.0.2210.91")
    os.makedirs(os.path.join(version_folder, "EBWebView", "x64"))
    shutil.copy(dll, os.path.join(version_folder, "EBWebView", "x64", "EmbeddedBrowserWebView.dll"))
    subprocess.run(["wine", "reg", "add", CLIENT_STATE, "/v", "EBWebView", "/t", "REG_SZ", "/d",
                    winpath(env, version_folder), "/f", "/reg:32"], env=env, capture_output=True, timeout=60)
    # The system's default handler for web addresses: records what it was asked to open.
    opened_path = os.path.join(work, "opened.txt")
    for scheme in ("http", "https", "mailto"):
        subprocess.run(["wine", "reg", "add", rf"HKLM\Software\Classes\{scheme}\shell\open\command", "/ve", "/t",
                        "REG_SZ", "/d", f'C:\\windows\\system32\\cmd.exe /c echo %1>>{winpath(env, opened_path)}',
                        "/f"], env=env, capture_output=True, timeout=60)
    # Wine hands a window whose client area is not the whole window to the X window manager, which
    # puts its own title bar and border over the window's top and sides, and takes the presses
    # there. Windows has no such manager: Wine draws the frame itself here, as Windows does.
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Decorated", "/t", "REG_SZ",
                    "/d", "N", "/f"], env=env, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    log_path = os.path.join(work, "fake.log")
    scenario_path = os.path.join(work, "scenario.tsv")
    with open(scenario_path, "w") as f:
        f.write(SCENARIO)
    env.update(FAKE_WEBVIEW2_LOG=winpath(env, log_path), FAKE_WEBVIEW2_SCENARIO=winpath(env, scenario_path))
    return exe, env, log_path, scenario_path, opened_path


def run_scenario(exe, env, log_path, scenario_path, scenario, label, timeout=120, quiet=(), settle=False):
    """One run of the program under Wine with `scenario` for the fake: (the finished process, the
    fake's log lines). A program that has not ended after `timeout` s is ended with its prefix's
    wineserver, so that the next run starts clean; its exit status is then None. The log lines are
    printed under `label`, but those starting with one of `quiet`; with `settle`, the wineserver is
    waited for after the run (nothing of it reaches the next)."""
    with open(scenario_path, "w") as f:
        f.write(scenario)
    if os.path.exists(log_path):
        os.remove(log_path)
    try:
        done = subprocess.run(["wine", exe], env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired as late:
        stderr = late.stderr.decode(errors="replace") if isinstance(late.stderr, bytes) else (late.stderr or "")
        done = subprocess.CompletedProcess(late.cmd, None, "", stderr + f"\n(the program did not end within {timeout} s)")
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
    if settle:
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    lines = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    print(f"{label}, exit status {done.returncode}")
    for line in lines:
        if not line.startswith(quiet):
            print("  |", line[:220])
    return done, lines


def main():
    built_exe, dll, planted, work = sys.argv[1:5]
    small_screen = "--small-screen" in sys.argv[5:]
    exe, env, log_path, scenario_path, opened_path = prepare(built_exe, dll, planted, work)
    if small_screen:
        return check_small_screen(exe, env, log_path, scenario_path)

    started = time.monotonic()
    program = subprocess.run(["wine", exe], env=env, capture_output=True, text=True, timeout=120)
    print(f"fake-runtime: the program ran {time.monotonic() - started:.1f} s, exit status {program.returncode}")
    log = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    for line in log:
        print("  |", line[:200])

    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    def index(prefix, start=0):
        return next((i for i, line in enumerate(log) if i >= start and line.startswith(prefix)), -1)

    expect(program.returncode == 0, f"exit status {program.returncode}, not 0 (stderr: {program.stderr.strip()})")
    environments = [line for line in log if line.startswith("create environment")]
    expect(len(environments) == 2, f"{len(environments)} environments created, not 2 (the second after the crash)")
    expect(bool(environments) and environments[0].startswith("create environment check 1 type 0 folder ")
           and environments[0].endswith("\\AppData\\Local\\com.velmoran.chat options 0"),
           "the runtime was not started with the profile folder LocalAppData\\com.velmoran.chat")
    scripts = [line for line in log[:index("navigate")] if line.startswith("script")]
    # Each for the top frame, and only in documents of the window's own origins (a foreign sign-in
    # page gets no bridge and no title-bar script; the program's own page at the local origin does).
    own = f' in ["{ORIGIN}","https://shell.localhost"]'
    expect(f"script bridge top-frame{own}" in scripts and f"script titlebar top-frame{own}" in scripts,
           f"the bridge and the title-bar script were not both registered for the top frame and the window's own origins before navigating: {scripts}")
    expect(all(line.endswith(own) for line in scripts), f"a page script not kept to the window's own origins: {scripts}")
    # The runtime takes the header's drag region as the frameless window's caption, and the page
    # scripts hear of it before any other runs (so they leave its presses to the system).
    expect("setting IsNonClientRegionSupportEnabled 1" in log[:index("navigate")]
           and scripts[:1] == [f"script system-drag top-frame{own}"],
           f"the drag regions as caption: {[l for l in log if 'NonClient' in l]}, scripts {scripts}")
    expect(log.count("setting IsNonClientRegionSupportEnabled 1") == 2,
           f"the drag regions' setting not given to both web views (the second made after the crash): "
           f"{[l for l in log if 'NonClient' in l]}")
    # The record's address, then the setup hook's navigation to the service origin; after the crash,
    # the new web view goes back to the last address.
    navigations = [line for line in log if line.startswith("navigate")]
    expect(navigations == [f"navigate {ORIGIN}/ after 8 scripts"] * 3, f"navigations: {navigations}")
    expect("setting IsWebMessageEnabled 1" in log and "setting AreHostObjectsAllowed 0" in log, "web view settings")
    expect("bounds 1280x800" in log, "the web view does not fill the frameless 1280x800 client area")
    # Until the page paints, the frame and the engine show the header's colour (palette.css's
    # --vm-header), never white or black: the frame's erase before the web view exists, and the
    # engine's default background, given before the web view takes its place.
    header = "#0f1d17"
    expect(f"frame background {header} erased 1" in log,
           f"the frame does not erase to the header's colour: {[l for l in log if l.startswith('frame background')]}")
    expect(f"default background {header} alpha 255" in log[:index("bounds ")],
           f"the engine's default background: {[l for l in log if l.startswith('default background')]}")
    # (The process's AppUserModelID is logged as the fake reads it back; Wine keeps none, so the
    # log says "(none)" here and nothing is asserted.)
    expect("window title Velmoran Chat icon 32x32 thickframe 1 caption 1" in log,
           "the main window's title, default icon or frame styles")
    # Before main: aware of each monitor's DPI; DLLs by name from the system folder only.
    expect("dpi awareness 2" in log, "the process is not aware of each monitor's DPI")
    expect("a DLL beside the program, loaded by name: not found" in log,
           "a DLL beside the program was loaded by name: the search is not limited to the system folder")
    expect(not any(line.startswith("planted ") for line in log),
           f"a DLL planted beside the program was loaded: {[l for l in log if l.startswith('planted ')]}")

    replies = [line for line in log if line.startswith("reply ")]
    want = [
        'reply {"__shellReply":1,"body":"false","ok":true}',
        'reply {"__shellReply":2,"body":"null","ok":true}',
        'reply {"__shellReply":4,"body":"null","ok":true}',
        'reply {"__shellReply":6,"body":"null","ok":true}',
        'reply {"__shellReply":8,"body":"Command minimize_window not allowed by ACL","ok":false}',
        'reply {"__shellReply":9,"body":"Command plugin:window|set_title not allowed by ACL","ok":false}',
        'reply {"__shellReply":17,"body":"null","ok":true}',
        'reply {"__shellReply":19,"body":"the call\'s arguments are too deeply nested","ok":false}',
        'reply {"__shellReply":22,"body":"false","ok":true}',
        # A document made from text is not the program's own page unless the program put it there.
        'reply {"__shellReply":30,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
        # Only the exact local origin is local: a document of the embedded front end is admitted,
        # another port, a subdomain and plain http of the same host are not.
        'reply {"__shellReply":31,"body":"false","ok":true}',
        'reply {"__shellReply":32,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
        'reply {"__shellReply":33,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
        'reply {"__shellReply":34,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
        'reply {"__shellReply":1,"body":"null","ok":true}',
    ]
    expect(replies == want, f"replies {replies}\n   expected {want}")
    expect("iconic 1" in log, "minimize_window did not minimise the window")
    # Keyboard focus: into the page when the window comes back from minimised, and whenever the
    # frame itself is given the focus.
    expect(log[index("set_focus") + 1] == "focus", f"the frame's focus not passed into the page: {log[index('set_focus'):index('set_focus') + 3]}")
    # Minimised: the page is hidden, then the engine is asked for its low memory target; restored:
    # the target back to normal, then the page shown, then the focus into it while the window is
    # restored (the fake refuses the focus while the window is minimised, as the engine does, and
    # is activated before it is restored, as from the taskbar).
    minimised, restored = log[index("minimize"):index("restore")], log[index("restore"):index("restored")]
    expect("visible 0" in minimised and "memory target low" in minimised
           and minimised.index("visible 0") < minimised.index("memory target low"),
           f"minimised: not hidden and then the low memory target: {minimised}")
    expect("focus" not in minimised, f"the focus went into the page of a minimised window: {minimised}")
    expect("memory target normal" in restored and "visible 1" in restored and "focus" in restored
           and restored.index("memory target normal") < restored.index("visible 1") < restored.index("focus"),
           f"restored: not the normal memory target, then shown, then focused: {restored}")
    zoomed = [line for line in log if line.startswith("zoomed")]
    expect(zoomed == ["zoomed 1", "zoomed 0"], f"toggle_maximize_window twice: {zoomed}, not maximised then restored")
    expect("new_window https://example.com/x handled 1" in log, "a new-window request was not handled")
    expect(f"permission {ORIGIN}/ 4 state 1" in log, "notifications for the service origin not allowed")
    expect(f"permission {ORIGIN}/ 3 state 2" in log, "geolocation not denied")
    expect("permission https://evil.example/ 4 state 2" in log, "notifications for another origin not denied")
    expect(f"permission {ORIGIN}/ 7 state 1" in log, "several downloads in a row not allowed for the service origin")
    expect("permission https://evil.example/ 7 state 0" in log,
           "several downloads in a row from another origin not left to the engine's question")
    # A foreign top document (a sign-in page): the program's strip above the page names its origin
    # and offers the way back, and the page gets the rest; gone again for the service's document.
    strips = [line for line in log if line.startswith("strip ")]
    shown = re.fullmatch(r"strip shown text https://login\.example\.org button Back to Velmoran Chat tabstop 1 height (\d+) page (\d+),(\d+)",
                         strips[0] if strips else "")
    expect(shown is not None and int(shown[1]) > 0 and shown[2] == shown[1] and int(shown[1]) + int(shown[3]) == 800,
           f"no strip above a foreign page, its button not reached by Tab, or the page not under it: {strips}")
    expect(len(strips) == 2 and strips[1].startswith("strip hidden ") and strips[1].endswith(" page 0,800"),
           f"the strip stays over the service's page: {strips}")
    expect(index("create environment", index("crash 0")) > 0, "no new environment after the browser process crashed")
    # The page boundary: a nesting bomb with the key is refused and without it dropped (the program
    # lives on and answers the next call, checked with the replies above); a keyless flood leaves a
    # bounded number of escaped lines; navigations and new windows follow the policy.
    drops = [line for line in program.stderr.splitlines() if "dropped" in line]
    expect(1 <= len(drops) <= 12, f"{len(drops)} lines about dropped calls for a flood of 500: {drops[:3]}")
    expect(all(line.startswith("shell: dropped ") for line in drops), f"unescaped drop lines: {drops[:3]}")
    expect(any("evil\\x0a\\x1b[31mAAAA" in line for line in drops), f"the command is not escaped: {drops[:2]}")
    expect(all(len(line) < 200 for line in drops), "a drop line is not cut short")
    expect("new_window https://example.com/popup handled 1" in log, "a new-window request without a gesture")
    # The local origin is the program's: a page's navigation there is cancelled, pressed or not.
    # Another program's scheme goes on to the runtime's question about launching it, where the
    # program cancels it (page_boundary_with_fake_runtime.py has the rest).
    expect("external ms-settings:privacy cancelled" in log, "the settings' scheme was not cancelled at its launch")
    for url, cancel in ((f"https://evil.example/script", 1), ("https://evil.example/link", 1), ("ms-settings:privacy", 0),
                        (f"{ORIGIN}/room/2", 0), ("https://shell.localhost/index.html", 1)):
        expect(f"navigation {url} cancel {cancel}" in log, f"the top-level navigation to {url} was not "
               + ("cancelled" if cancel else "let through"))
    expect("frame_navigation ms-settings:privacy cancel 1" in log, "a frame's navigation to another scheme")
    expect("frame_navigation https://embed.example/video cancel 0" in log, "a frame's navigation to a web page")
    opened = open(opened_path).read().split() if os.path.exists(opened_path) else []
    expect(opened == ["https://example.com/x", "https://evil.example/link"],
           f"opened outside: {opened}, not the user's new window and the user's link only")
    expect(log[-1:] == ["close"], "the web view was not closed last")

    # Second run: the service cannot be reached (see OFFLINE_SCENARIO).
    with open(scenario_path, "w") as f:
        f.write(OFFLINE_SCENARIO)
    os.remove(log_path)
    offline = subprocess.run(["wine", exe], env=dict(env, FAKE_WEBVIEW2_NETWORK="down"), capture_output=True,
                             text=True, timeout=120)
    log = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    print(f"fake-runtime: offline run, exit status {offline.returncode}")
    for line in log:
        print("  |", line[:200])
    expect(offline.returncode == 0, f"offline run: exit status {offline.returncode} (stderr: {offline.stderr.strip()})")
    expect("setting IsBuiltInErrorPageEnabled 0" in log, "the engine's own error page was not turned off")
    expect("resource filter https://shell.localhost/* context 0" in log, "the local origin is not answered by the program")
    shown = [line for line in log if line.startswith("navigate https://shell.localhost/")]
    pages = [re.fullmatch(r"navigate https://shell\.localhost/offline-([0-9a-f]{32})\?url=https%3A%2F%2Fchat\.velmoran"
                          r"\.com%2F&reason=(\w+) after 8 scripts", line) for line in shown]
    expect(len(pages) == 2 and all(pages) and [p[2] for p in pages] == ["refused", "timeout"]
           and pages[0][1] != pages[1][1],
           f"the program's own page was not shown after each failure, at an address with a new token, the "
           f"start address and why: {shown}")
    served = [line for line in log if line.startswith("served ")]
    expect(len(served) == 2 and all(" status 200 " in line and line.endswith("title Velmoran Chat")
                                    and "Content-Type: text/html" in line for line in served),
           f"the program's page as served: {served}")
    replies = [line for line in log if line.startswith("reply ")]
    expect(replies[:6] == ['reply {"__shellReply":2,"body":"null","ok":true}',
                           'reply {"__shellReply":4,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
                           'reply {"__shellReply":5,"body":"Command plugin:window|is_maximized not allowed by ACL","ok":false}',
                           'reply {"__shellReply":7,"body":"null","ok":true}',
                           'reply {"__shellReply":10,"body":"false","ok":true}',
                           'reply {"__shellReply":17,"body":"false","ok":true}'],
           f"the own page's calls (admitted, also during a try), documents made from text (refused), "
           f"the chat's after it came back: {replies}")
    zoomed = [line for line in log if line.startswith("zoomed")]
    expect(zoomed == ["zoomed 1", "zoomed 0"], f"the own page's maximise control, before and during a try: {zoomed}")
    tries = [line for line in log[index("served "):] if line.startswith("navigate ")
             and not line.startswith("navigate https://shell.localhost/")] if served else []
    expect(len(tries) >= 2 and all(t == f"navigate {ORIGIN}/ after 8 scripts" for t in tries),
           f"the tries do not load the start address: {tries}")
    expect(log.count("commit https://chat.velmoran.com/") == 1 and index("commit https://chat.velmoran.com/") > index("online"),
           "the chat did not come back in the same window once the network did")

    def run(name, scenario, **extra):
        return run_scenario(exe, dict(env, **extra), log_path, scenario_path, scenario, f"fake-runtime: {name} run")

    # An older runtime, without the memory target: minimised and restored, only the visibility;
    # the page's notification is the engine's (nobody subscribed to hear of it).
    older, log = run("older runtime", f"minimize\nsleep\t300\nrestore\nsleep\t300\nnotify\t{ORIGIN}\tAnn\tHi\n"
                     f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n", FAKE_WEBVIEW2_INTERFACES="base")
    visibility = [line for line in log if line.startswith("visible") or line.startswith("memory target")]
    expect(older.returncode == 0 and visibility[-2:] == ["visible 0", "visible 1"]
           and not any(line.startswith("memory target") for line in log),
           f"older runtime: exit status {older.returncode}, visibility and memory lines {visibility}")
    expect("notification 1 unheard" in log and "notification handler" not in log,
           f"older runtime: the page's notifications were listened for: {[l for l in log if 'notification' in l]}")
    # Nor the drag regions as caption: the page scripts drag and maximise as on Linux.
    older_scripts = [line for line in log if line.startswith("script")]
    expect(not any("NonClient" in line for line in log) and len(older_scripts) == 7
           and not any("system-drag" in line for line in older_scripts),
           f"older runtime: the drag regions' setting or its script: {older_scripts}")

    # The script that tells the page scripts of the system's caption is refused: the setting goes
    # back off before the first navigation, so the page scripts' own drag is the only one.
    untold, log = run("drag-region script refused", f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n",
                      FAKE_WEBVIEW2_FAIL="drag-script:1")
    settings = [line for line in log[:index("navigate")] if "NonClient" in line]
    expect(untold.returncode == 0 and settings == ["setting IsNonClientRegionSupportEnabled 1",
                                                   "setting IsNonClientRegionSupportEnabled 0"]
           and "could not be told that the system moves the window" in untold.stderr,
           f"drag-region script refused: exit status {untold.returncode}, settings before navigating {settings}")

    # The service's notifications as balloons of the program's own. Wine's notification area (its
    # explorer's) takes them; a click, a time-out and a dismissal are told by the fake, as the
    # system tells them.
    notified, log = run("notifications", NOTIFY_SCENARIO)
    if "the notification area took no balloon" in notified.stderr:
        # The notification area of a new Wine prefix may not be up yet (seen once): the program
        # then leaves the notification to the engine, as it should. Once more, after a pause.
        time.sleep(3)
        notified, log = run("notifications, again", NOTIFY_SCENARIO)
    expect(notified.returncode == 0, f"notifications: exit status {notified.returncode}")
    # (Where the focus is after a click that is not about the balloon showing depends on Wine's
    # window manager: only the click on the balloon showing is checked for it.)
    told = [line for line in log if line.startswith("notification") or line.startswith("balloon")
            or line.startswith("iconic")]
    want = [
        "notification handler",
        "notification 1 from https://evil.example", "notification 1 handled 0",
        f"notification 2 from {ORIGIN}", "notification 2 shown", "notification 2 handled 1",
        f"notification 3 from {ORIGIN}", "notification 2 closed", "notification 3 shown", "notification 3 handled 1",
        "balloon click icon 1",
        "iconic 1",
        "balloon click icon 2", "notification 3 clicked foreground main iconic 0",
        f"notification 4 from {ORIGIN}", "notification 4 shown", "notification 4 handled 1",
        "balloon timeout icon 3", "notification 4 closed",
        f"notification 5 from {ORIGIN}", "notification 5 shown", "notification 5 handled 1",
        "notification 5 closed by the page",
        "balloon click icon 4",
    ]
    expect(told == want, f"notifications:\n     {told}\n   expected\n     {want}")
    clicked = index("notification 3 clicked")
    expect(clicked >= 0 and index("after the click", clicked) >= 0
           and log[index("after the click", clicked)] == "after the click: foreground main iconic 0",
           "notifications: the main window is not restored and in the foreground after the click")
    expect(log[-1:] == ["close"], "notifications: the run did not end with the web view closed")

    # Processes of the engine that fail: the GPU's, a utility's and a renderer that hangs leave the
    # page's document as it is (its listener still gets the event, nothing is reloaded); the main
    # renderer's exit reloads it, and its listeners are gone.
    failed, log = run("process failures", PROCESS_FAILED_SCENARIO)
    events = [line for line in log if "__shellEvent" in line]
    expect(failed.returncode == 0, f"process failures: exit status {failed.returncode}")
    expect(len(events) == 1 and '\\"payload\\":1' in events[0], f"the page's listener after the failures: {events}")
    expect(index("reload") > index("crash 1") > index("crash 6") and log.count("reload") == 1,
           f"a reload for a process failure that keeps the document, or none for the renderer's exit: "
           f"{[line for line in log if line.startswith('crash') or line == 'reload']}")

    # Tries that fail after the engine committed an error document of its own: the program's page
    # comes anew each time, and the delay before the next try still grows.
    backoff, log = run("back-off", BACKOFF_SCENARIO, FAKE_WEBVIEW2_NETWORK="down")
    delays = [int(m[1]) for m in re.finditer(r"the window's address is tried again in (\d+) s", backoff.stderr)]
    shown = [line for line in log if line.startswith("navigate https://shell.localhost/")]
    expect(backoff.returncode == 0, f"back-off run: exit status {backoff.returncode}")
    expect(len(shown) == 3 and delays == [2, 4, 8],
           f"after error documents: the page shown {len(shown)} times, delays {delays}, not 3 times with 2, 4, 8 s")

    # Failures that are not the network's leave the window as it is.
    errors, log = run("errors", ERRORS_SCENARIO, FAKE_WEBVIEW2_NETWORK="down")
    expect(errors.returncode == 0, f"errors run: exit status {errors.returncode}")
    expect(not any(line.startswith("navigate https://shell.localhost/") for line in log)
           and "showing the program's own page" not in errors.stderr,
           "a download, an HTTP error or a failed redirect brought the program's offline page")

    # The embedded front end, served at the local origin with its own bytes and types.
    files = embedded_files()
    wanted = {f"{LOCAL}/{path}": (path, data) for path, data in files.items()}
    wanted[f"{LOCAL}/"] = ("index.html", files["index.html"])
    wanted[f"{LOCAL}/assets/app.js?v=2"] = ("assets/app.js", files["assets/app.js"])
    asked = list(wanted) + [LOCAL + path for path in NOT_FOUND] + NOT_OURS
    missing_document = f"{LOCAL}/no-such-page"
    served, log = run("embedded files", "".join(f"fetch\t{url}\n" for url in asked)
                      + f"fetch\t{missing_document}\tdocument\n"
                      + f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    expect(served.returncode == 0, f"embedded files run: exit status {served.returncode}")
    answers = {line.split(" ")[1]: line for line in log if line.startswith("fetched ")}
    expect(len(files) >= 4, f"the front-end build has only {sorted(files)}")
    for url, (path, data) in wanted.items():
        kind = TYPES.get(os.path.splitext(path)[1], "?")
        expect(answers.get(url) == f"fetched {url} status 200 headers Content-Type: {kind} body {data.hex()}",
               f"{url}: not status 200, type {kind} and the {len(data)} bytes of {path}: {answers.get(url, '(not asked)')[:300]}")
    for path in NOT_FOUND:
        url = LOCAL + path
        expect(answers.get(url) == f"fetched {url} status 404 headers Content-Type: text/plain; charset=utf-8 body ",
               f"{url}: not an empty 404: {answers.get(url, '(not asked)')[:300]}")
    for url in NOT_OURS:
        expect(answers.get(url) == f"fetched {url} nothing", f"answered outside the local origin: {answers.get(url)}")
    # A document at a path that names no file: the program's own page, saying so and leading back to
    # the service, never an empty document without a title bar.
    page = answers.get(missing_document, "")
    body = bytes.fromhex(page.split(" body ", 1)[1]) if " body " in page else b""
    expect(page.startswith(f"fetched {missing_document} status 404 headers Content-Type: text/html; charset=utf-8")
           and b'data-shell-query="?url=' in body and b"reason=missing" in body and b"This page does not exist" in body,
           f"a missing local document is not the program's own page: {page[:200]}")

    # The taskbar overlay: a count asked for before the taskbar has made the window's button is set
    # once it has (Wine's desktop never tells it: only the fake's step does); each time the taskbar
    # makes the button anew (it started again) the count is set again; drawn at the small-icon
    # size of the window's DPI, again when that changes.
    badge, log = run("badge", BADGE_SCENARIO)
    expect(badge.returncode == 0, f"badge run: exit status {badge.returncode}")
    overlays = [line for line in log if line.startswith("overlay")]
    expect(overlays == ["overlay 16x16 3 unread messages", "overlay 16x16 12 unread messages",
                        "overlay 16x16 12 unread messages", "overlay 24x24 12 unread messages",
                        "overlay 24x24 1 unread message", "overlay none"],
           f"the taskbar overlay did not follow the count, the taskbar's button and the DPI: {overlays}")
    expect("window icons big 48x48 small 24x24" in log, f"the window's icons at 144 DPI: {[l for l in log if 'icons' in l]}")
    made = [i for i, line in enumerate(log) if line == "taskbar button created"]
    expect(len(made) == 3 and index("overlay") > made[0] and log[made[1] + 1:made[1] + 2] == ["overlay 16x16 12 unread messages"],
           f"an overlay before the taskbar made the window's button, or not set again on a new one: {log}")

    # At 125 % the window's icons are the icon's own 20 and 40 px frames.
    iconed, log = run("icons at 120 DPI", f"dpi\t120\ncall\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    expect(iconed.returncode == 0 and "window icons big 40x40 small 20x20" in log,
           f"the window's icons at 120 DPI: {[l for l in log if 'icons' in l]}")

    # Started at 144 DPI (the system's setting, read at start): the overlay is 24 pixels.
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", "144", "/f"], env=env, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    scaled, log = run("badge at 144 DPI", f"title\t(2) Velmoran Chat\ntaskbar_button_created\n"
                      f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    subprocess.run(["wine", "reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f"], env=env,
                   capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    overlays = [line for line in log if line.startswith("overlay")]
    expect(scaled.returncode == 0 and overlays == ["overlay 24x24 2 unread messages"],
           f"at 144 DPI: exit status {scaled.returncode}, overlays {overlays}, not one of 24x24")

    # The window is asked to close while the microphone question is open: the question's answer
    # finds the web view gone, and the page gets a refusal; the program ends normally.
    closed, log = run("question", f"question_close\t{ORIGIN}/\n")
    expect(closed.returncode == 0, f"closing during the question: exit status {closed.returncode}")
    expect(f"permission {ORIGIN}/ 1 state 2" in log and "deferral complete permission" in log,
           "the question's request was not refused and completed after the window closed")
    # The page has the keyboard focus once the web view exists: typing needs no click first.
    expect("focus" in log[index("create controller"):] if "create controller" in log else False,
           "the web view was not given the keyboard focus when it was made")

    # Presses as the user makes them, on the service's page with its header (so without the
    # program's own bar): the title bar's move starts only while the button is down, at the cursor. The system's frame lies outside the page on the left, right and bottom: a press a
    # few pixels inside the page's edge reaches the page (the engine's window), a press just outside
    # it, in the frame, starts the frame's sizing there; along the top, where there is no frame, a
    # strip inside the page sizes the window, and so do its corners.
    inside = [("r", "-5", "0"), ("b", "0", "-5"), ("l", "4", "0")]
    outside = [("l", "-2", "0", 10), ("r", "1", "0", 11), ("b", "0", "1", 15), ("bl", "-2", "1", 16),
               ("br", "1", "1", 17), ("t", "0", "1", 12), ("tl", "1", "1", 13), ("tr", "-2", "1", 14)]
    dragged, log = run("presses", f"header\t1\nwindow\ncall\t{ORIGIN}/\tstart_drag_window\t{{}}\tvalid\nsleep\t300\n"
                       f"press_at\t300\t18\ncall\t{ORIGIN}/\tstart_drag_window\t{{}}\tvalid\nsleep\t300\nrelease\n"
                       + "".join(f"press_from\t{a}\t{x}\t{y}\nsleep\t200\nrelease\n"
                                 for a, x, y, *_ in inside + outside)
                       + f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    expect(dragged.returncode == 0, f"presses: exit status {dragged.returncode}")
    moves = [i for i, line in enumerate(log) if line.startswith("system move")]
    expect(len(moves) == 1 and log[moves[0]] == "system move at the cursor" and moves[0] > index("press at 300,18"),
           f"the move-drag: {[log[i] for i in moves]}, not one system move at the cursor while the button was down")
    # What each press reached: the page (the engine's window) or the frame's sizing with its code.
    reached = []
    for i, line in enumerate(log):
        if line.startswith("press from "):
            after = next((l for l in log[i + 1:] if l in ("engine press", "release") or l.startswith("system size")), "")
            reached.append((line[len("press from "):], after))
    want = [(f"{a} {x},{y}", "engine press") for a, x, y in inside] + \
           [(f"{a} {x},{y}", f"system size {code}") for a, x, y, code in outside]
    expect(reached == want, f"presses at the page's edges and in the frame:\n   {reached}\n   expected {want}")
    # The page is the record's size; the frame lies beside and below it, nothing above it.
    window_line = next((line for line in log if line.startswith("window rect ")), "")
    placed = re.fullmatch(r"window rect (-?\d+),(-?\d+) (\d+)x(\d+) client (-?\d+),(-?\d+) (\d+)x(\d+) work .*",
                          window_line)
    expect(placed is not None and placed[6] == placed[2] and placed.group(7, 8) == ("1280", "800")
           and int(placed[5]) - int(placed[1]) > 0
           and int(placed[1]) + int(placed[3]) - int(placed[5]) - 1280 == int(placed[5]) - int(placed[1])
           and int(placed[2]) + int(placed[4]) - int(placed[6]) - 800 > 0,
           f"the page and the frame around it: {window_line!r}")

    # Creating the web view fails once: tried again, and the program goes on.
    retried, log = run("retry", f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n", FAKE_WEBVIEW2_FAIL="controller:1")
    expect(retried.returncode == 0 and log.count("create controller") == 2 and "reply " in " ".join(log),
           f"a failed web view creation was not tried again ({retried.returncode}, {log.count('create controller')} tries)")

    # It keeps failing: no blank window; the "Error" dialog, then exit status 101 and one line.
    for step in ("environment", "controller"):
        with open(scenario_path, "w") as f:
            f.write("")
        if os.path.exists(log_path):
            os.remove(log_path)
        started = time.monotonic()
        failing = subprocess.Popen(["wine", exe], env=dict(env, FAKE_WEBVIEW2_FAIL=f"{step}:2"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        dialog = []
        while not dialog and time.monotonic() - started < 60 and failing.poll() is None:
            time.sleep(0.2)
            dialog = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"],
                                    capture_output=True, text=True).stdout.split()
        expect(bool(dialog), f"{step} failing twice: no window titled \"Error\" appeared")
        if dialog:
            shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmoran Chat$"],
                                   capture_output=True, text=True).stdout.split()
            expect(not shown, f"{step} failing twice: the blank main window is still shown")
            # The dialog is shown from the message loop: the runtime's completion handler that told
            # of the failure has returned by now.
            told = open(log_path).read().splitlines() if os.path.exists(log_path) else []
            fails = [i for i, line in enumerate(told) if line == f"fail {step}"]
            expect(len(fails) == 2 and f"{step} completion returned" in told[fails[-1]:],
                   f"{step} failing twice: the dialog shows inside the runtime's completion handler: {told[-6:]}")
            # As a person does it: the dialog has the focus and the key comes from the keyboard (a key
            # event sent to the window leaves Wine's key state behind for the next run's dialog).
            subprocess.run(["xdotool", "windowactivate", "--sync", dialog[0], "key", "Return"])
        try:
            _, stderr = failing.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            failing.kill()
            _, stderr = failing.communicate()
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)  # nothing of this run reaches the next
        lines = [line for line in stderr.splitlines() if line.strip()]
        print(f"fake-runtime: {step} failing twice: exit status {failing.returncode}, stderr {lines}")
        expect(failing.returncode == 101, f"{step} failing twice: exit status {failing.returncode}, not 101")
        expect(len(lines) == 1 and lines[0].startswith("error: the web view") and "(0x8007139f)" in lines[0],
               f"{step} failing twice: stderr is not one line with the error: {lines}")

    if failures:
        print("fake-runtime: the program's stderr:\n" + program.stderr[-3000:])
    for failure in failures:
        print("fake-runtime: FAILED:", failure)
    print("fake-runtime:", "passed" if not failures else "failed")
    return 1 if failures else 0


def check_small_screen(exe, env, log_path, scenario_path):
    """The first window on a screen smaller than 1280x800: inside the work area, centred."""
    with open(scenario_path, "w") as f:
        f.write(f"window\ncall\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    done = subprocess.run(["wine", exe], env=env, capture_output=True, text=True, timeout=120)
    log = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    for line in log:
        print("  |", line[:200])
    failures = []
    place = next((line for line in log if line.startswith("window rect ")), "")
    match = re.fullmatch(r"window rect (-?\d+),(-?\d+) (\d+)x(\d+) client -?\d+,-?\d+ (\d+)x(\d+) "
                         r"work (-?\d+),(-?\d+) (\d+)x(\d+)", place)
    if done.returncode != 0:
        failures.append(f"exit status {done.returncode} (stderr: {done.stderr.strip()})")
    if not match:
        failures.append(f"the window's place was not logged: {place!r}")
    else:
        x, y, w, h, cw, ch, wx, wy, ww, wh = map(int, match.groups())
        print(f"small-screen: window {x},{y} {w}x{h} in the work area {wx},{wy} {ww}x{wh}")
        if ww >= 1280 and wh >= 800:
            failures.append(f"the screen's work area {ww}x{wh} is not smaller than the window's 1280x800")
        if not (wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh):
            failures.append("the window is not inside the work area")
        if (w, h) != (min(1280, ww), min(800, wh)):
            failures.append(f"the window is {w}x{h}, not its size cut to the work area")
        if abs((x - wx) - (wx + ww - x - w)) > 1 or abs((y - wy) - (wy + wh - y - h)) > 1:
            failures.append("the window is not centred on the work area")
    bounds = [line for line in log if line.startswith("bounds ")]
    if match and bounds[-1:] != [f"bounds {match.group(5)}x{match.group(6)}"]:
        failures.append(f"the web view does not fill the window's client area: {bounds}")
    for failure in failures:
        print("small-screen: FAILED:", failure)
    print("small-screen:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
