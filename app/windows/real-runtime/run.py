#!/usr/bin/env python3
"""velmoran-chat.exe against the real WebView2 runtime on a Windows machine: the scenarios of the
Wine suite that a page, an engine and a desktop of their own can show, against the end-to-end
fixture (tests/e2e/harness.py's server) on loopback.

    py -3 app\\windows\\real-runtime\\run.py --exe velmoran-chat.exe [--scenario NAME ...]

Needs Windows 10 or 11 (or Server 2016 and later) with the runtime installed, Python 3.9 or later
from python.org, and the Windows PowerShell that ships with Windows (its UI Automation assemblies
read the window's accessibility tree: uia.ps1 beside this file). Nothing else. The executable must
be built for the fixture's origin (the `windows-e2e` preset); the bundle the workflow uploads
(app/windows/real-runtime/bundle) holds it, the fixture and its certificate in this tree's layout.

The program runs with a profile folder of this run's own (WEBVIEW2_USER_DATA_FOLDER), and trusts the
fixture's self-signed certificate through `--ignore-certificate-errors` given in
WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS to that program alone: nothing is added to the machine's
certificate stores. Each scenario prints PASS or FAIL with its reasons; the exit status is 1 when
any failed. Downloads go to the user's download folder under names with this run's tag, and are
removed afterwards.

Run from a desktop session (the window is driven with the mouse and the keyboard): leave the mouse
and the keyboard alone while it runs.
"""
import argparse
import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
E2E = os.path.join(ROOT, "tests", "e2e")
sys.path.insert(0, E2E)
import harness  # noqa: E402  (the fixture server of the Linux end-to-end tests: standard library only)

UIA_SCRIPT = os.path.join(HERE, "uia.ps1")
PORT = 48443  # the fixture's service origin, as the windows-e2e build has it
SERVICE = f"https://127.0.0.1:{PORT}"
FOREIGN = f"https://127.0.0.1:{PORT + 2}"
LOCAL = "https://shell.localhost"
TITLE = "Velmoran Chat"
CONTROLS = ["Minimize", "Maximize", "Close"]
CLIENT_STATE = r"Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
# The certificate the fixture serves, as the bundle carries it, or as the e2e build made it.
CERTIFICATES = [os.path.join(ROOT, "fixture-cert"), os.path.join(ROOT, "build", "e2e", "fixture")]

# name -> (function, the Wine runs it repeats, or None, why it has none)
SCENARIOS = {}


def scenario(name, wine=None, real_runtime_only=None):
    """A scenario, named after the Wine test it repeats ("Windows.<test>" or "Windows.<test>: <its
    run>"), or marked as one only the real runtime can show (and why)."""
    assert bool(wine) != bool(real_runtime_only), name

    def add(function):
        SCENARIOS[name] = (function, list(wine or []), real_runtime_only)
        return function

    return add


class Failed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failed(what)


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.2)


# ---------------------------------------------------------------------------------------------
# The desktop, through user32 (ctypes): windows, their state, the mouse and the keyboard.

class Desktop:
    def __init__(self):
        import ctypes
        from ctypes import wintypes
        self.ctypes, self.wintypes = ctypes, wintypes
        self.user32 = ctypes.WinDLL("user32", use_last_error=True)
        # Physical pixels everywhere, as the program (per-monitor aware) and UI Automation see them.
        aware = getattr(self.user32, "SetProcessDpiAwarenessContext", None)
        if aware is None or not aware(ctypes.c_void_p(-4)):  # per monitor, v2
            ctypes.windll.shcore.SetProcessDpiAwareness(2)
        for name in ("IsWindowVisible", "IsIconic", "IsZoomed", "SetForegroundWindow", "GetDpiForWindow"):
            getattr(self.user32, name).argtypes = [wintypes.HWND]
        for name in ("GetWindowRect", "GetClientRect"):
            getattr(self.user32, name).argtypes = [wintypes.HWND, ctypes.POINTER(wintypes.RECT)]
        self.user32.ClientToScreen.argtypes = [wintypes.HWND, ctypes.POINTER(wintypes.POINT)]
        self.user32.GetWindowThreadProcessId.argtypes = [wintypes.HWND, ctypes.POINTER(wintypes.DWORD)]
        self.user32.ShowWindow.argtypes = [wintypes.HWND, ctypes.c_int]
        self.user32.GetWindowTextW.argtypes = [wintypes.HWND, wintypes.LPWSTR, ctypes.c_int]
        self.user32.GetClassNameW.argtypes = [wintypes.HWND, wintypes.LPWSTR, ctypes.c_int]
        self.user32.GetWindow.restype = wintypes.HWND
        self.user32.GetWindow.argtypes = [wintypes.HWND, wintypes.UINT]
        self.user32.GetWindowLongW.argtypes = [wintypes.HWND, ctypes.c_int]
        self.user32.MonitorFromWindow.restype = wintypes.HANDLE
        self.user32.MonitorFromWindow.argtypes = [wintypes.HWND, wintypes.DWORD]

    def windows(self, pid=None):
        """Visible top-level windows (of one process): (handle, title, class, owner)."""
        ctypes, wintypes = self.ctypes, self.wintypes
        found = []

        @ctypes.WINFUNCTYPE(wintypes.BOOL, wintypes.HWND, wintypes.LPARAM)
        def each(hwnd, _):
            if not self.user32.IsWindowVisible(hwnd):
                return True
            owner_pid = wintypes.DWORD()
            self.user32.GetWindowThreadProcessId(hwnd, ctypes.byref(owner_pid))
            if pid is None or owner_pid.value == pid:
                found.append((hwnd, self.text(hwnd), self.class_name(hwnd), self.user32.GetWindow(hwnd, 4)))
            return True

        self.user32.EnumWindows(each, 0)
        return found

    def text(self, hwnd):
        buffer = self.ctypes.create_unicode_buffer(512)
        self.user32.GetWindowTextW(hwnd, buffer, 512)
        return buffer.value

    def class_name(self, hwnd):
        buffer = self.ctypes.create_unicode_buffer(256)
        self.user32.GetClassNameW(hwnd, buffer, 256)
        return buffer.value

    def owned_by(self, owner):
        """Visible top-level windows of any process owned by `owner` (its dialogs)."""
        return [w for w in self.windows() if w[3] == owner]

    def iconic(self, hwnd):
        return bool(self.user32.IsIconic(hwnd))

    def zoomed(self, hwnd):
        return bool(self.user32.IsZoomed(hwnd))

    def has_caption(self, hwnd):
        return bool(self.user32.GetWindowLongW(hwnd, -16) & 0x00C00000)  # GWL_STYLE, WS_CAPTION

    def window_rect(self, hwnd):
        rect = self.wintypes.RECT()
        self.user32.GetWindowRect(hwnd, self.ctypes.byref(rect))
        return rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top

    def client_rect(self, hwnd):
        """The client area on the screen: x, y, width, height."""
        rect = self.wintypes.RECT()
        self.user32.GetClientRect(hwnd, self.ctypes.byref(rect))
        origin = self.wintypes.POINT(0, 0)
        self.user32.ClientToScreen(hwnd, self.ctypes.byref(origin))
        return origin.x, origin.y, rect.right, rect.bottom

    def dpi(self, hwnd):
        return self.user32.GetDpiForWindow(hwnd) or 96

    def work_area(self, hwnd):
        ctypes, wintypes = self.ctypes, self.wintypes

        class MonitorInfo(ctypes.Structure):
            _fields_ = [("cbSize", wintypes.DWORD), ("rcMonitor", wintypes.RECT), ("rcWork", wintypes.RECT),
                        ("dwFlags", wintypes.DWORD)]

        info = MonitorInfo()
        info.cbSize = ctypes.sizeof(MonitorInfo)
        self.user32.GetMonitorInfoW.argtypes = [wintypes.HANDLE, ctypes.POINTER(MonitorInfo)]
        self.user32.GetMonitorInfoW(self.user32.MonitorFromWindow(hwnd, 2), ctypes.byref(info))
        work = info.rcWork
        return work.left, work.top, work.right - work.left, work.bottom - work.top

    def restore(self, hwnd):
        self.user32.ShowWindow(hwnd, 9)  # SW_RESTORE

    def to_front(self, hwnd):
        # The system may keep the foreground from this process; the press that follows (on the
        # page) activates the window in any case, as a user's does.
        self.user32.SetForegroundWindow(hwnd)
        time.sleep(0.3)

    def click_at(self, x, y):
        self.user32.SetCursorPos(int(x), int(y))
        time.sleep(0.15)
        self.user32.mouse_event(0x0002, 0, 0, 0, 0)  # left down
        time.sleep(0.08)
        self.user32.mouse_event(0x0004, 0, 0, 0, 0)  # left up
        time.sleep(0.2)

    def click_page(self, hwnd, css_x, css_y):
        """A press at page coordinates (CSS pixels): the web view fills the client area."""
        x, y, _, _ = self.client_rect(hwnd)
        scale = self.dpi(hwnd) / 96.0
        self.click_at(x + css_x * scale, y + css_y * scale)

    def key(self, vk, *held):
        """A key press, with keys held around it (virtual-key codes)."""
        for k in held:
            self.user32.keybd_event(k, 0, 0, 0)
        self.user32.keybd_event(vk, 0, 0, 0)
        time.sleep(0.05)
        self.user32.keybd_event(vk, 0, 2, 0)  # KEYEVENTF_KEYUP
        for k in reversed(held):
            self.user32.keybd_event(k, 0, 2, 0)
        time.sleep(0.2)


VK_TAB, VK_RETURN, VK_MENU, VK_ESCAPE, VK_SPACE, VK_F5 = 0x09, 0x0D, 0x12, 0x1B, 0x20, 0x74


# ---------------------------------------------------------------------------------------------
# UI Automation, through Windows PowerShell's assemblies (uia.ps1): what a screen reader gets.

class Automation:
    def __init__(self, work):
        self.work = work

    def call(self, action, hwnd=0, name="", path="", skip_pid=0):
        args = ["powershell.exe", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File", UIA_SCRIPT,
                "-Action", action, "-Hwnd", str(int(hwnd or 0))]
        if name:
            args += ["-Name", name]
        if path:
            args += ["-Path", path]
        if skip_pid:
            args += ["-SkipPid", str(skip_pid)]
        done = subprocess.run(args, capture_output=True, encoding="utf-8", errors="replace", timeout=120)
        if done.returncode != 0:
            raise Failed(f"uia.ps1 {action}: exit status {done.returncode}: {done.stderr.strip()[-500:]}")
        return json.loads(done.stdout.lstrip("\ufeff").strip() or "null")

    def elements(self, hwnd):
        """The window's elements (the page's among them): dicts of name, type, id, class, rect."""
        return self.call("tree", hwnd) or []

    def named(self, hwnd, name, skip_pid=0):
        """The window's elements of that name (none of process `skip_pid`: see page_named)."""
        return [e for e in self.elements(hwnd) if e["name"] == name and e["pid"] != skip_pid]

    def invoke(self, hwnd, name, skip_pid=0):
        """Presses the window's element of that name through its Invoke pattern."""
        result = self.call("invoke", hwnd, name, skip_pid=skip_pid)
        expect(result.get("invoked"), f"UI Automation could not press \"{name}\": {result}")

    def focused(self):
        return self.call("focused") or {}

    def shell_texts(self):
        """Names of the elements of the taskbar, its notification area and the system's toasts."""
        return [e["name"] for e in self.call("shell") or [] if e.get("name")]

    def screenshot(self, path):
        try:
            self.call("screenshot", path=path)
        except Exception as e:  # a picture is a help, not a result
            print(f"    (no screenshot: {e})")


# ---------------------------------------------------------------------------------------------
# The program in a run of its own.

class Program:
    def __init__(self, run, label):
        self.run, self.label = run, label
        self.stderr_path = os.path.join(run.work, f"{run.current}-{label}.stderr.txt")
        self.stderr = open(self.stderr_path, "w+b")
        env = dict(os.environ, WEBVIEW2_USER_DATA_FOLDER=run.profile,
                   WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS="--ignore-certificate-errors")
        self.process = subprocess.Popen([run.exe], env=env, stdout=subprocess.DEVNULL, stderr=self.stderr,
                                        cwd=run.work)
        self.window = wait_until(self.main_window, 60, "the main window")

    def main_window(self):
        if self.process.poll() is not None:
            raise Failed(f"the program ended with status {self.process.returncode}: {self.stderr_text()[-1500:]}")
        for hwnd, title, kind, owner in self.run.desktop.windows(self.process.pid):
            if title == TITLE and kind != "#32770" and not owner:
                return hwnd
        return None

    # The page's elements belong to the engine's processes; UI Automation also makes up title-bar
    # buttons (Minimize, Maximize, Close) for the frame from its styles, in the program's process:
    # those are not the page's controls.
    def page_named(self, name):
        return self.run.automation.named(self.window, name, skip_pid=self.process.pid)

    def press_in_page(self, name):
        self.run.automation.invoke(self.window, name, skip_pid=self.process.pid)

    def stderr_text(self):
        self.stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def close_by_its_button(self):
        """The page's close control, through UI Automation: the program ends with status 0."""
        self.press_in_page("Close")
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not end within 20 s of its Close control")
        expect(self.process.returncode == 0, f"exit status {self.process.returncode}, not 0")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()


class Run:
    """What a scenario works with: the fixture, the desktop, UI Automation, a profile folder."""

    def __init__(self, args):
        self.exe = os.path.abspath(args.exe)
        self.work = os.path.abspath(args.work)
        self.profile = os.path.join(self.work, "profile")
        self.tag = secrets.token_hex(4)
        self.cert, self.key = args.cert, args.key
        self.desktop = Desktop()
        self.automation = Automation(self.work)
        self.fixture = None
        self.programs = []
        self.current = ""

    def start_fixture(self):
        self.fixture = harness.Fixture(self.cert, self.key, PORT)
        return self.fixture

    def start(self, label="program"):
        program = Program(self, label)
        self.programs.append(program)
        return program

    def page_ready(self, timeout=60):
        """The service page's reports once the program has loaded it: boot, then mounted."""
        boot = self.fixture.wait_for("boot", timeout)
        mounted = self.fixture.wait_for("mounted", timeout)
        return boot, mounted

    def call(self, command):
        self.fixture.drain()
        self.fixture.act(action="call", command=command)
        return self.fixture.wait_for("called", 15)

    def still_on_the_service(self, what):
        expect(self.call("plugin:window|title") == {"ok": True, "value": TITLE},
               f"{what}: the service page no longer answers")

    def reports(self, name):
        with self.fixture.condition:
            return [e.get("data") for e in self.fixture.events[self.fixture.seen:] if e.get("name") == name]

    def finish(self, failed):
        for program in self.programs:
            if failed:
                print(f"    program stderr ({program.label}), last lines:")
                for line in program.stderr_text().splitlines()[-20:]:
                    print("      " + line)
            program.stop()
        self.programs = []
        if self.fixture is not None:
            self.fixture.close()
            self.fixture = None


def click_rect(run, program, rect):
    run.desktop.to_front(program.window)
    run.desktop.click_page(program.window, rect["x"] + rect["w"] / 2, rect["y"] + rect["h"] / 2)


def downloads_folder():
    """The user's download folder (the runtime's default for downloads)."""
    import ctypes
    from ctypes import wintypes

    class Guid(ctypes.Structure):
        _fields_ = [("a", wintypes.DWORD), ("b", wintypes.WORD), ("c", wintypes.WORD), ("d", ctypes.c_ubyte * 8)]

    downloads = Guid(0x374DE290, 0x123F, 0x4565, (ctypes.c_ubyte * 8)(0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B))
    path = ctypes.c_wchar_p()
    if ctypes.windll.shell32.SHGetKnownFolderPath(ctypes.byref(downloads), 0, None, ctypes.byref(path)) == 0:
        folder = path.value
        ctypes.windll.ole32.CoTaskMemFree(path)
        return folder
    return os.path.join(os.environ.get("USERPROFILE", "~"), "Downloads")


# ---------------------------------------------------------------------------------------------
# The scenarios.

@scenario("window_and_controls", wine=["Windows.ProgramWithFakeRuntime", "Windows.FirstWindowOnASmallScreen"])
def window_and_controls(run):
    """The frameless window inside the work area; the page's controls, as UI Automation finds and
    presses them: Maximize (then named Restore), Restore, Minimize, and Close ending with status 0."""
    run.start_fixture()
    program = run.start()
    boot, mounted = run.page_ready()
    expect(boot["internals"] == "object", f"the service's top document has no bridge: {boot}")
    expect(mounted["titles"] == CONTROLS, f"the header's controls: {mounted['titles']}")
    expect(mounted["maximize"] == {"ok": False, "error": "Command plugin:window|maximize not allowed by ACL"}
           and mounted["is_maximized"] == {"ok": True, "value": False}
           and mounted["title"] == {"ok": True, "value": TITLE},
           f"the access policy's answers: maximize {mounted['maximize']}, is_maximized {mounted['is_maximized']}, "
           f"title {mounted['title']}")
    hwnd = program.window
    wx, wy, ww, wh = run.desktop.work_area(hwnd)
    x, y, w, h = run.desktop.window_rect(hwnd)
    cx, cy, cw, ch = run.desktop.client_rect(hwnd)
    dpi = run.desktop.dpi(hwnd)
    print(f"    window {x},{y} {w}x{h}, client {cx},{cy} {cw}x{ch}, work area {wx},{wy} {ww}x{wh}, {dpi} DPI, "
          f"the page's inner size {mounted['inner_size']}")
    expect(wx <= cx and wy <= cy and cx + cw <= wx + ww and cy + ch <= wy + wh,
           "the page is not inside the work area")
    wanted = (min(round(1280 * dpi / 96), ww), min(round(800 * dpi / 96), wh))
    frame = 24 * dpi // 96  # the sizing frame and its padding beside and below the page, and a little
    expect(abs(cw - wanted[0]) <= frame and abs(ch - wanted[1]) <= frame,
           f"the page is {cw}x{ch}, not the record's 1280x800 at {dpi} DPI cut to the work area ({wanted})")
    for name in CONTROLS:
        found = wait_until(lambda: program.page_named(name), 30, f"UI Automation to find the page's \"{name}\" control")
        print(f"    {name}: {found[0]}")
    program.press_in_page("Maximize")
    wait_until(lambda: run.desktop.zoomed(hwnd), 10, "Maximize to maximise the window")
    mx, my, mw, mh = run.desktop.client_rect(hwnd)
    expect((mx, my, mw, mh) == (wx, wy, ww, wh) or (abs(mw - ww) <= 2 and abs(mh - wh) <= 2),
           f"maximised, the page is {mx},{my} {mw}x{mh}, not the work area {wx},{wy} {ww}x{wh}")
    wait_until(lambda: program.page_named("Restore"), 10, "the middle control to be named \"Restore\"")
    program.press_in_page("Restore")
    wait_until(lambda: not run.desktop.zoomed(hwnd), 10, "Restore to restore the window")
    program.press_in_page("Minimize")
    wait_until(lambda: run.desktop.iconic(hwnd), 10, "Minimize to minimise the window")
    run.desktop.restore(hwnd)
    wait_until(lambda: not run.desktop.iconic(hwnd), 10, "the window to come back")
    run.still_on_the_service("after minimising")
    program.close_by_its_button()


@scenario("page_boundary", wine=["Windows.ProgramWithFakeRuntime"])
def page_boundary(run):
    """Frames get no bridge and no controls; a foreign frame cannot send the window to its origin
    nor to the local origin (the engine or the program refuses); the service's own script cannot go
    to the local origin (the program refuses); a
    foreign page reached through the service's redirect shows under the program's strip, without
    bridge or controls, and the strip's button brings the service back."""
    run.start_fixture()
    program = run.start()
    run.page_ready()
    wait_until(lambda: len([e for e in run.fixture.events if e.get("name") == "frame"]) >= 2, 20,
               "both frames' reports")
    frames = sorted((e["data"] for e in run.fixture.events if e.get("name") == "frame"), key=lambda r: r["origin"])
    expect([r["origin"] for r in frames] == [SERVICE, FOREIGN], f"the frames' origins: {frames}")
    for r in frames:
        expect((r["styles"], r["controls"], r["internals"], r["api"], r["port_answered"])
               == (False, False, "undefined", "undefined", False), f"a frame reached the program's scripts: {r}")
    expect(not run.desktop.iconic(program.window), "a frame's call minimised the window")

    steer = f"{FOREIGN}/top-steer.html?how=script&to="
    for to, line in ((f"{FOREIGN}/landed.html?from=frame-script",
                      f"cancelled a navigation of the window to `{FOREIGN}/landed.html?from=frame-script`"),
                     (f"{LOCAL}/index.html", f"cancelled a navigation to `{LOCAL}/index.html`")):
        # The engine itself may refuse a foreign frame's navigation of the top without a press
        # (before asking the program): either way the window stays on the service's page.
        run.fixture.drain()
        run.fixture.act(action="frame", url=steer + urllib.parse.quote(to, safe=""))
        time.sleep(3.5)
        expect(not run.reports("landed") and not run.reports("boot"), f"the frame sent the window to {to}")
        run.still_on_the_service(f"a frame's navigation to {to}")
        print(f"    a frame's navigation of the top to {to}: refused by "
              + ("the program" if line in program.stderr_text() else "the engine (the program was not asked)"))
    # The service's own script, to the local origin.
    before = program.stderr_text().count(f"cancelled a navigation to `{LOCAL}/index.html`")
    run.fixture.drain()
    run.fixture.act(action="goto", url=f"{LOCAL}/index.html")
    wait_until(lambda: program.stderr_text().count(f"cancelled a navigation to `{LOCAL}/index.html`") > before, 15,
               "the program to refuse the page's navigation to the local origin")
    run.still_on_the_service("the page's navigation to the local origin")

    run.fixture.drain()
    run.fixture.act(action="goto", url=f"{SERVICE}/redirect?to={FOREIGN}/landed.html?from=redirect")
    landed = run.fixture.wait_for("landed", 20)
    expect(landed == {"origin": FOREIGN, "search": "?from=redirect", "controls": False, "styles": False,
                      "internals": "undefined", "api": "undefined"}, f"the foreign page got: {landed}")
    wait_until(lambda: f"a page of another origin ({FOREIGN}); the program's strip says so" in program.stderr_text(),
               10, "the strip's log line")
    back = wait_until(lambda: run.automation.named(program.window, "Back to Velmoran Chat"), 20,
                      "UI Automation to find the strip's \"Back to Velmoran Chat\" button")
    print(f"    the strip's button: {back[0]}")
    run.fixture.drain()
    run.automation.invoke(program.window, "Back to Velmoran Chat")
    mounted = run.fixture.wait_for("mounted", 30)
    expect(mounted["header"]["y"] < 1, f"the strip stays above the service's page: {mounted['header']}")
    program.close_by_its_button()


@scenario("popups", wine=["Windows.PopupsWithFakeRuntime"])
def popups(run):
    """The service's sign-in popup after a press: a framed window of the program owned by the main
    one, no bridge, its token handed to the opener, closed by its page; another closed when its
    opener's document goes; a script without a press gets none."""
    run.start_fixture()
    program = run.start()
    run.page_ready()
    run.fixture.drain()
    run.fixture.act(action="goto", url=f"{SERVICE}/popups.html")
    page = run.fixture.wait_for("popups-page", 30)
    time.sleep(0.5)

    def popup_windows():
        """The program's windows owned by the main one that are not dialogs: its popups."""
        return [w for w in run.desktop.windows(program.process.pid) if w[3] == program.window and w[2] != "#32770"]

    run.fixture.drain()
    click_rect(run, program, page["signin"])
    provider = run.fixture.wait_for("provider", 20)
    expect(provider == {"origin": FOREIGN, "opener": True, "internals": "undefined", "api": "undefined",
                        "handlers": 0, "shell": "undefined", "controls": False, "opener_internals": "blocked"},
           f"the provider's page in the popup got: {provider}")
    token = run.fixture.wait_for("token", 15)
    expect(token == {"token": "t-signin", "origin": FOREIGN}, f"the opener's token: {token}")
    wait_until(lambda: "closed a popup window (its page closed it)" in program.stderr_text(), 15,
               "the popup to close itself")
    expect(f"opened a popup window for `{FOREIGN}/signin.html" in program.stderr_text(), "the popup's log line")
    wait_until(lambda: not popup_windows(), 10, "the popup's window to go")

    run.fixture.drain()
    click_rect(run, program, page["stay"])
    run.fixture.wait_for("provider", 20)
    popup = wait_until(popup_windows, 15, "the popup's window")[0]
    expect(popup[3] == program.window, f"the popup is not owned by the main window: {popup}")
    expect(run.desktop.has_caption(popup[0]), "the popup has no caption (the system's frame)")
    expect(popup[1] == "Sign in to the fixture provider", f"the popup's title is not its page's: {popup[1]!r}")
    print(f"    popup window {run.desktop.window_rect(popup[0])}, main {run.desktop.window_rect(program.window)}")
    run.fixture.act(action="goto", url=f"{SERVICE}/popups.html?again")
    run.fixture.wait_for("popups-page", 30)
    wait_until(lambda: not popup_windows(), 15, "the popup to go with its opener's document")
    expect("closed a popup window (the document that opened it went away)" in program.stderr_text(),
           "the popup's closing log line")

    run.fixture.drain()
    run.fixture.act(action="unasked")
    expect(run.fixture.wait_for("unasked-done", 15) == {"popup": False}, "a popup without a press")
    time.sleep(1.5)
    expect(not popup_windows(), "a window opened for a script without a press")
    program.close_by_its_button()


@scenario("downloads", wine=["Windows.RecoveryWithFakeRuntime: downloads"])
def downloads(run):
    """The service's downloads saved at once in the user's download folder, a taken name numbered, an
    unsafe one made safe; a foreign frame's download without a press asks the user, naming its
    origin: No saves nothing, Yes saves it."""
    folder = downloads_folder()
    os.makedirs(folder, exist_ok=True)
    tag = f"velmoran-real-{run.tag}"
    mine = lambda: sorted(name for name in os.listdir(folder) if tag in name)  # noqa: E731
    run.start_fixture()
    program = run.start()
    run.page_ready()
    try:
        for body, want in (("first", f"{tag}.txt"), ("second", f"{tag} (1).txt")):
            run.fixture.act(action="goto", url=f"{SERVICE}/download?name={tag}.txt&body={body}")
            wait_until(lambda: want in mine(), 30, f"{want} in {folder}")
            with open(os.path.join(folder, want)) as f:
                expect(f.read() == body, f"{want} does not hold what was sent")
        # The runtime's flyout (bottom right, away from the window controls): told, not judged.
        flyout = [(e["name"], e["rect"]) for e in run.automation.elements(program.window) if "ownload" in e["name"]]
        print(f"    UI Automation sees of the downloads in the window: {flyout[:6]}; "
              f"the page is at {run.desktop.client_rect(program.window)}")
        run.fixture.act(action="goto", url=f"{SERVICE}/download?name={urllib.parse.quote('...' + tag + '-dots.txt. ')}"
                                           f"&body=dots")
        unsafe = wait_until(lambda: [n for n in mine() if "-dots" in n], 30, "the download with an unsafe name")[0]
        expect(not unsafe.startswith(".") and not unsafe.endswith((".", " ")), f"saved as {unsafe!r}")
        run.still_on_the_service("after the downloads")

        def dialogs():
            return [w for w in run.desktop.owned_by(program.window) if w[1] == "Download"]

        for answer in ("No", "Yes"):
            name = f"{tag}-foreign-{answer.lower()}.txt"
            run.fixture.act(action="frame", url=f"{FOREIGN}/download?name={name}&body=foreign")
            question = wait_until(dialogs, 30, "the question about the foreign frame's download")[0]
            texts = " ".join(e["name"] for e in run.automation.elements(question[0]))
            expect(f"{FOREIGN} wants to save \u201c{name}\u201d on this computer." in texts,
                   f"the question does not name the frame's origin and the file: {texts!r}")
            run.automation.invoke(question[0], answer)
            wait_until(lambda: not dialogs(), 10, "the question to close")
            if answer == "No":
                wait_until(lambda: "the user did not let it be saved" in program.stderr_text(), 10,
                           "the refusal's log line")
                time.sleep(2)
                expect(name not in mine(), f"{name} was saved after No")
            else:
                wait_until(lambda: name in mine(), 30, f"{name} saved after Yes")
        program.close_by_its_button()
    finally:
        for name in mine():
            try:
                os.remove(os.path.join(folder, name))
            except OSError:
                pass


@scenario("offline_page", wine=["Windows.ProgramWithFakeRuntime: offline",
                                "Windows.RecoveryWithFakeRuntime: failures without a status"])
def offline_page(run):
    """The service stopped: the program's own page, its controls working and read by UI Automation;
    the service back and Retry pressed: the chat loads in the same window."""
    fixture = run.start_fixture()
    fixture.stop_service()
    program = run.start()
    line = wait_until(lambda: re.search(r"the window's page did not load \((\w+)\); showing the program's own page",
                                        program.stderr_text()), 45, "the program's own page")
    print(f"    {line[0]}")
    hwnd = program.window
    wait_until(lambda: program.page_named("Velmoran Chat cannot be reached"), 30,
               "UI Automation to read the page's heading")
    wait_until(lambda: program.page_named("Retry"), 10, "the Retry button")
    for name in CONTROLS:
        wait_until(lambda: program.page_named(name), 10, f"the page's \"{name}\" control")
    program.press_in_page("Maximize")
    wait_until(lambda: run.desktop.zoomed(hwnd), 10, "the own page's Maximize")
    program.press_in_page("Restore")
    wait_until(lambda: not run.desktop.zoomed(hwnd), 10, "the own page's Restore")
    fixture.drain()
    fixture.start_service()
    program.press_in_page("Retry")
    fixture.wait_for("mounted", 75)
    program.close_by_its_button()


@scenario("notifications", wine=["Windows.ProgramWithFakeRuntime: notifications"])
def notifications(run):
    """The service's notification, allowed by the program, taken as the program's balloon: its text in
    the system's shell (the toast the balloon becomes), as far as UI Automation sees it."""
    run.start_fixture()
    program = run.start()
    run.page_ready()
    title = f"Real runtime {run.tag}"
    run.fixture.drain()
    run.fixture.act(action="notify", title=title, body="from the fixture")
    notified = run.fixture.wait_for("notified", 20)
    expect(notified == {"permission": "granted"}, f"the service's notification permission: {notified}")
    time.sleep(1.0)
    expect("the notification area took no balloon" not in program.stderr_text(),
           "the notification area refused the program's balloon")
    # (The program's icon alone would prove nothing: the taskbar's button for the window has its name too.)
    seen = wait_until(lambda: [t for t in run.automation.shell_texts() if title in t or "from the fixture" in t], 20,
                      "the balloon's text in the system's shell (its toast or the notification area)")
    print(f"    UI Automation sees: {seen}")
    program.close_by_its_button()


@scenario("permissions_per_run", wine=["Windows.RecoveryWithFakeRuntime: microphone, next run"])
def permissions_per_run(run):
    """The program's answers are for the run: the notification permission it gave the service in one
    run is not in the profile at the next start (SavesInProfile FALSE through
    ICoreWebView2PermissionRequestedEventArgs3, whose IID only the real runtime confirms)."""
    run.start_fixture()
    program = run.start("first")
    run.page_ready()
    run.fixture.drain()
    run.fixture.act(action="permission-state")
    fresh = run.fixture.wait_for("permission-state", 15)
    expect(fresh == {"notification": "default"},
           f"a fresh profile already reports {fresh}: the next run's state would tell nothing")
    run.fixture.act(action="notify", title=f"Per run {run.tag}", body="first run")
    expect(run.fixture.wait_for("notified", 20) == {"permission": "granted"}, "the first run's permission")
    program.close_by_its_button()
    run.fixture.drain()
    run.start("second")
    run.page_ready()
    run.fixture.drain()
    run.fixture.act(action="permission-state")
    state = run.fixture.wait_for("permission-state", 15)
    expect(state == {"notification": "default"},
           f"the answer of the run before was kept in the profile: {state} (SavesInProfile not given)")
    run.programs[-1].close_by_its_button()


@scenario("keys", wine=["Windows.RecoveryWithFakeRuntime: keys"])
def keys(run):
    """F5 reloads the page (the browser's keys are off: AcceleratorKeyPressed, whose handler's IID
    only the real runtime confirms); Alt+Space opens the system menu; under a foreign page, Tab out
    of the page reaches the strip's button (MoveFocusRequested, likewise) and Enter presses it."""
    run.start_fixture()
    program = run.start()
    _, mounted = run.page_ready()
    hwnd = program.window
    click_rect(run, program, mounted["input"])  # the focus in the page (the header's text field)
    run.fixture.drain()
    run.desktop.key(VK_F5)
    run.fixture.wait_for("boot", 15)
    mounted = run.fixture.wait_for("mounted", 15)

    click_rect(run, program, mounted["input"])
    run.desktop.key(VK_SPACE, VK_MENU)
    menu = wait_until(lambda: [w for w in run.desktop.windows(program.process.pid) if w[2] == "#32768"], 5,
                      "Alt+Space to open the system menu")
    print(f"    the system menu: {run.desktop.window_rect(menu[0][0])}")
    run.desktop.key(VK_ESCAPE)
    wait_until(lambda: not [w for w in run.desktop.windows(program.process.pid) if w[2] == "#32768"], 5,
               "Escape to close the system menu")

    run.fixture.drain()
    run.fixture.act(action="goto", url=f"{SERVICE}/redirect?to={FOREIGN}/landed.html?from=keys")
    run.fixture.wait_for("landed", 20)
    wait_until(lambda: run.automation.named(hwnd, "Back to Velmoran Chat"), 20, "the strip's button")
    _, _, cw, ch = run.desktop.client_rect(hwnd)
    scale = run.desktop.dpi(hwnd) / 96.0
    run.desktop.to_front(hwnd)
    run.desktop.click_page(hwnd, cw / scale / 2, ch / scale - 40)  # the foreign page, below its header
    focus = {}
    for _ in range(6):
        run.desktop.key(VK_TAB)
        focus = run.automation.focused()
        if focus.get("name") == "Back to Velmoran Chat":
            break
    expect(focus.get("name") == "Back to Velmoran Chat", f"Tab out of the page did not reach the strip: {focus}")
    run.fixture.drain()
    run.desktop.key(VK_RETURN)
    run.fixture.wait_for("mounted", 30)
    program.close_by_its_button()


@scenario("script_dialogs", real_runtime_only="the fake runtime shows no dialogs: the engine's own (or the program's) "
                                              "script dialogs and what the page then gets exist only with the real one")
def script_dialogs(run):
    """The service's confirm() shows a dialog on the window, and Cancel gives the page false; a foreign
    frame's alert, confirm and prompt get undefined, false and null with no dialog (the rule the
    Linux build follows)."""
    run.start_fixture()
    program = run.start()
    run.page_ready()
    run.fixture.drain()
    run.fixture.act(action="goto", url=f"{SERVICE}/asks.html")
    run.fixture.wait_for("asks-ready", 30)
    wait_until(lambda: FOREIGN in [r["origin"] for r in run.reports("frame-ready")], 30, "the foreign frame")

    # The engine's own dialogs may belong to its browser process: any window that was not there
    # before and is owned by the main one, is a dialog, or has a title (a tooltip has none).
    before = {w[0] for w in run.desktop.windows()}

    def dialogs():
        return [w for w in run.desktop.windows() if w[0] not in before and w[0] != program.window
                and (w[3] == program.window or w[2] == "#32770" or w[1])]

    run.fixture.drain()
    run.fixture.act(action="alerts", count=1)
    shown = wait_until(dialogs, 15, "a dialog for the service's confirm()")[0]
    names = [e["name"] for e in run.automation.elements(shown[0])]
    print(f"    the service's confirm(): window {shown[1]!r} ({shown[2]}), elements {names}")
    expect(any("Message 1" in n for n in names), f"the dialog does not show the page's text: {names}")
    run.automation.invoke(shown[0], "Cancel")
    expect(run.fixture.wait_for("alerts-done", 15) == {"answers": [False]}, "Cancel did not give the page false")

    run.fixture.drain()
    run.fixture.act(action="frame", own=False, what="dialogs")
    deadline = time.monotonic() + 10
    shown_for_frame = []
    while time.monotonic() < deadline and not run.reports("frame-dialogs"):
        for dialog in dialogs():
            names = [e["name"] for e in run.automation.elements(dialog[0])]
            shown_for_frame.append((dialog[1], names))
            for button in ("OK", "Cancel"):
                if button in names:
                    run.automation.invoke(dialog[0], button)
                    break
        time.sleep(0.3)
    frame = run.reports("frame-dialogs")
    expect(not shown_for_frame, f"the foreign frame's dialogs were shown: {shown_for_frame}")
    expect(frame == [{"confirm": False, "prompt": None}], f"the foreign frame's dialogs gave it {frame}")
    program.close_by_its_button()


# ---------------------------------------------------------------------------------------------

def runtime_version():
    """The installed runtime's version, as its updater records it (machine-wide, then per user)."""
    import winreg
    for hive in (winreg.HKEY_LOCAL_MACHINE, winreg.HKEY_CURRENT_USER):
        try:
            with winreg.OpenKey(hive, CLIENT_STATE.replace("ClientState", "Clients"), 0,
                                winreg.KEY_READ | winreg.KEY_WOW64_32KEY) as key:
                return winreg.QueryValueEx(key, "pv")[0]
        except OSError:
            continue
    return None


def find_certificate(args):
    if args.cert and args.key:
        return args.cert, args.key
    for folder in CERTIFICATES:
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        if os.path.exists(cert) and os.path.exists(key):
            return cert, key
    sys.exit("run.py: no fixture certificate: give --cert and --key, or make them with\n"
             "  openssl req -x509 -newkey rsa:2048 -nodes -keyout fixture-cert/key.pem -out fixture-cert/cert.pem "
             "-days 30 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1")


def check_bundle(args):
    """What the runner needs beside it, checked without starting anything (on any system)."""
    import ssl
    missing = [path for path in (harness.FIXTURE, harness.TITLEBAR_SCRIPT, harness.PALETTE, UIA_SCRIPT,
                                 os.path.join(harness.FIXTURE, "index.html")) if not os.path.exists(path)]
    if args.exe and not os.path.exists(args.exe):
        missing.append(args.exe)
    if missing:
        print("run.py: missing " + ", ".join(missing))
        return 1
    cert, key = find_certificate(args)
    ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER).load_cert_chain(cert, key)
    print(f"run.py: the bundle is complete (certificate {os.path.relpath(cert, ROOT)})")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", help="velmoran-chat.exe built with the windows-e2e preset")
    parser.add_argument("--scenario", action="append", default=[], help="run only these (repeatable); all by default")
    parser.add_argument("--work", help="where the profile, the program's stderr and screenshots go (a new "
                                       "temporary folder by default)")
    parser.add_argument("--cert", help="the fixture's certificate (PEM); the bundle's by default")
    parser.add_argument("--key", help="its key (PEM)")
    parser.add_argument("--list", action="store_true", help="print the scenarios and the Wine runs they repeat, as JSON")
    parser.add_argument("--check-bundle", action="store_true", help="check that what the runner needs is there")
    args = parser.parse_args()
    if args.list:
        print(json.dumps([{"name": name, "wine": wine, "real_runtime_only": only}
                          for name, (_, wine, only) in SCENARIOS.items()], indent=1))
        return 0
    if args.check_bundle:
        return check_bundle(args)
    if os.name != "nt":
        sys.exit("run.py: the scenarios run on Windows (here only --list and --check-bundle)")
    if not args.exe:
        parser.error("--exe is required")
    unknown = [name for name in args.scenario if name not in SCENARIOS]
    if unknown:
        parser.error(f"no such scenario: {', '.join(unknown)} (--list shows them)")
    args.cert, args.key = find_certificate(args)
    args.work = args.work or tempfile.mkdtemp(prefix="velmoran-real-runtime-")
    os.makedirs(args.work, exist_ok=True)
    version = runtime_version()
    print(f"WebView2 runtime: {version or 'not found in the registry'}; work folder {args.work}")
    run = Run(args)
    results = []
    for name in args.scenario or list(SCENARIOS):
        function, wine, only = SCENARIOS[name]
        run.current = name
        print(f"== {name} ({', '.join(wine) if wine else 'real runtime only'})")
        # Each scenario on a profile of its own (the engine's processes of the one before may still
        # hold files of theirs for a moment).
        run.profile = os.path.join(args.work, f"profile-{name}")
        shutil.rmtree(run.profile, ignore_errors=True)
        failed = None
        started = time.monotonic()
        try:
            function(run)
        except (Failed, AssertionError) as e:  # the fixture's waits raise AssertionError
            failed = str(e) or type(e).__name__
        except Exception:
            failed = traceback.format_exc()
        if failed:
            run.automation.screenshot(os.path.join(args.work, f"{name}.png"))
        run.finish(bool(failed))
        took = time.monotonic() - started
        print(f"{'FAIL' if failed else 'PASS'} {name} ({took:.1f} s)" + (f": {failed}" if failed else ""))
        results.append((name, failed))
    failures = [name for name, failed in results if failed]
    print(f"real runtime: {len(results) - len(failures)} passed, {len(failures)} failed"
          + (f" ({', '.join(failures)})" if failures else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
