#!/usr/bin/env python3
"""End-to-end tests of velmoran-chat on Linux: the real program in a real window (Xvfb + openbox),
loading a real HTTPS page from a fixture server on loopback, driven with xdotool.

Run under a display with a window manager, e.g.
  xvfb-run -a -s "-screen 0 1600x1000x24" tests/e2e/with_wm.sh python3 tests/e2e/run_e2e.py \
      --app build/e2e/app/velmoran-chat --cert build/e2e/fixture/cert.pem --key build/e2e/fixture/key.pem
"""
import argparse
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")
TITLEBAR_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "src", "lib", "titlebar.js")
ARGS = None


class Fixture:
    """The hosted web client's stand-in: serves fixture/ over HTTPS and collects the page's reports."""

    def __init__(self, cert, key, port):
        self.events = []
        self.condition = threading.Condition()
        self.seen = 0  # reports before this index have been read
        self.actions = []  # for the page to fetch from /next
        self.clips = None  # the folder /clips/ serves, once a test has made the clips
        fixture = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **kw):
                super().__init__(*a, directory=FIXTURE, **kw)

            def send_body(self, body, content_type, **headers):
                """A 200 answer with the whole body and its length (and any further headers)."""
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                for name, value in headers.items():
                    self.send_header(name.replace("_", "-"), value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                if self.path == "/titlebar.js":  # the program's own title-bar script, for tick.html
                    with open(TITLEBAR_SCRIPT, "rb") as script:
                        self.send_body(script.read(), "text/javascript")
                    return
                if self.path.startswith("/redirect?") or self.path.startswith("/slow?"):
                    # A server redirect (single sign-on goes through these), at once or after a delay.
                    query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                    time.sleep(int(query.get("ms", ["0"])[0]) / 1000.0)
                    self.send_response(302)
                    self.send_header("Location", query["to"][0])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if self.path.startswith("/download?"):
                    # An attachment with the suggested name and body the query gives.
                    query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                    self.send_body(query["body"][0].encode(), "application/octet-stream",
                                   Content_Disposition=f'attachment; filename="{query["name"][0]}"')
                    return
                if self.path == "/download-broken":
                    # The server breaks off: a tenth of what it announced, then the connection closes.
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="broken.bin"')
                    self.send_header("Content-Length", "1000000")
                    self.end_headers()
                    self.wfile.write(b"x" * 100000)
                    self.wfile.flush()
                    time.sleep(0.5)
                    self.close_connection = True
                    self.connection.close()
                    return
                if self.path.startswith("/clips/") and fixture.clips:
                    name = os.path.basename(self.path)
                    kind = {".ogg": "audio/ogg", ".m4a": "audio/mp4", ".mp4": "video/mp4", ".webm": "video/webm"}
                    with open(os.path.join(fixture.clips, name), "rb") as clip:
                        self.send_body(clip.read(), kind[os.path.splitext(name)[1]])
                    return
                if self.path == "/set-cookie":
                    self.send_response(204)
                    self.send_header("Set-Cookie", "header_cookie=1; Max-Age=86400; Path=/; Secure")
                    self.end_headers()
                    return
                if self.path == "/next":
                    with fixture.condition:
                        action = fixture.actions.pop(0) if fixture.actions else {}
                    self.send_body(json.dumps(action).encode(), "application/json")
                    return
                super().do_GET()

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = json.loads(self.rfile.read(length) or b"{}")
                with fixture.condition:
                    fixture.events.append(body)
                    fixture.condition.notify_all()
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.handler, self.context, self.port = Handler, context, port
        self.start_service()
        # The same pages over plain http on the next port: another origin of the same host.
        self.plain = http.server.ThreadingHTTPServer(("127.0.0.1", port + 1), Handler)
        threading.Thread(target=self.plain.serve_forever, daemon=True).start()
        # And over https on the port after that: a foreign origin (the same certificate is good for
        # it), whose pages are the hostile ones.
        self.foreign = http.server.ThreadingHTTPServer(("127.0.0.1", port + 2), Handler)
        self.foreign.socket = context.wrap_socket(self.foreign.socket, server_side=True)
        threading.Thread(target=self.foreign.serve_forever, daemon=True).start()

    def start_service(self):
        """The service origin's server (it can be stopped and started again)."""
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler)
        self.server.socket = self.context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop_service(self):
        self.server.shutdown()
        self.server.server_close()

    def act(self, **action):
        with self.condition:
            self.actions.append(action)

    def wait_for(self, name, timeout=20.0, any_time=False):
        """The first report called `name` (since the last drain, unless any_time)."""
        deadline = time.monotonic() + timeout
        with self.condition:
            while True:
                start = 0 if any_time else self.seen
                for event in self.events[start:]:
                    if event.get("name") == name:
                        return event.get("data")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"no '{name}' report from the page within {timeout} s")
                self.condition.wait(remaining)

    def drain(self):
        with self.condition:
            self.seen = len(self.events)

    def close(self):
        self.server.shutdown()
        self.plain.shutdown()
        self.foreign.shutdown()


class DesktopBus:
    """The desktop's side of the session bus (a stub): what notifications the program asked for, and
    what its launcher entry announced."""

    def __init__(self, stub, folder):
        self.record = os.path.join(folder, "bus.jsonl")
        self.process = subprocess.Popen([stub, self.record], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            raise AssertionError(f"the notification service stub did not start: {line!r}")

    def records(self, kind):
        try:
            with open(self.record) as f:
                lines = [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []
        return [line[kind] for line in lines if kind in line]

    def notifications(self, summary=None):
        return [n for n in self.records("notify") if summary is None or n["summary"] == summary]

    def launcher(self):
        return [update["properties"] for update in self.records("launcher")]

    def invoke(self, notification_id, action):
        """The user picks an action of a notification (or clicks it: "default")."""
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                        "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Test.Invoke",
                        str(notification_id), action], check=True, capture_output=True)

    def close(self):
        self.process.kill()
        self.process.wait()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def memory_kib(pid, per_process=None):
    """PSS of a process and all its descendants (the web engine's processes), in KiB; fills
    `per_process` (when given) with each one's, keyed by its command name."""
    pids = [pid]
    tree = {}
    for line in subprocess.run(["ps", "-e", "-o", "pid=,ppid="], capture_output=True, text=True).stdout.splitlines():
        child, parent = (int(x) for x in line.split())
        tree.setdefault(parent, []).append(child)
    i = 0
    while i < len(pids):
        pids.extend(tree.get(pids[i], []))
        i += 1
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        if per_process is not None:
                            with open(f"/proc/{p}/comm") as comm:
                                per_process[comm.read().strip()] = int(line.split()[1])
        except OSError:
            pass
    return total


def wait_until(predicate, timeout=10.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def install_opener_stub(home):
    """The system's default handler for web and mail addresses, as the desktop's settings name it:
    a script first on PATH that records what it was asked to open. Returns the environment for it."""
    bin_dir = os.path.join(home, "bin")
    apps = os.path.join(home, "data", "applications")
    config = os.path.join(home, "config")
    for folder in (bin_dir, apps, config):
        os.makedirs(folder, exist_ok=True)
    stub = os.path.join(bin_dir, "velmoran-e2e-opener")
    with open(stub, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{os.path.join(home, "opened.txt")}"\n')
    os.chmod(stub, 0o755)
    with open(os.path.join(apps, "velmoran-e2e-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Opener\nExec=velmoran-e2e-opener %u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;inode/directory;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join(
            f"x-scheme-handler/{s}=velmoran-e2e-opener.desktop\n" for s in ("http", "https", "mailto")) +
                "inode/directory=velmoran-e2e-opener.desktop\n")
    # The user's download folder, as the desktop's settings name it, with a file already in it.
    downloads = os.path.join(home, "Downloads")
    os.makedirs(downloads, exist_ok=True)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    if not os.path.exists(os.path.join(downloads, "report.txt")):
        with open(os.path.join(downloads, "report.txt"), "w") as f:
            f.write("the user's own report\n")
    return {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""), "XDG_CONFIG_HOME": config}


def opened(home):
    """What the stub of the default handler was asked to open, in order."""
    try:
        with open(os.path.join(home, "opened.txt")) as f:
            return f.read().split()
    except OSError:
        return []


class Program:
    def __init__(self, app, home):
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), **install_opener_stub(home))
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([app, "--ignored-argument"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr)
        self.window = wait_until(self.find_window, 20, "the main window")

    def find_window(self):
        result = subprocess.run(["xdotool", "search", "--name", "^Velmoran Chat$"], capture_output=True, text=True)
        ids = result.stdout.split()
        return ids[0] if ids else None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class EndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture(ARGS.cert, ARGS.key, ARGS.port)
        cls.home = tempfile.mkdtemp(prefix="velmoran-e2e-")
        cls.bus = DesktopBus(ARGS.bus_stub, cls.home)
        cls.program = Program(ARGS.app, cls.home)
        try:
            cls.boot = cls.fixture.wait_for("boot", 30)
            cls.mounted = cls.fixture.wait_for("mounted", 30)
        except AssertionError:
            subprocess.run(["import", "-window", "root", os.path.join(ARGS.artifacts, "setup.png")], check=False)
            cls.program.stop()
            cls.bus.close()
            cls.program.stderr.seek(0)
            print("program stderr:\n" + cls.program.stderr.read().decode(errors="replace"), file=sys.stderr)
            print("page reports: " + json.dumps(cls.fixture.events)[:2000], file=sys.stderr)
            cls.fixture.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.bus.close()
        cls.fixture.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    def click(self, x, y, double=False):
        """Clicks at page coordinates (the web view fills the window)."""
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + int(x)), str(wy + int(y)))
        time.sleep(0.1)
        if double:
            # As a person does it, in one input sequence: the first press is still held when the
            # window hears of it, and the second follows within the double-click time.
            xdotool("mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.06",
                    "mousedown", "1", "sleep", "0.1", "mouseup", "1")
        else:
            xdotool("click", "1")

    @staticmethod
    def another_window_in_front():
        """Another program's window, made the active one; the caller kills the process it returns."""
        other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "another program"])
        found = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^xmessage$"],
                                                  capture_output=True, text=True).stdout.split(), 10, "another window")
        xdotool("windowactivate", "--sync", found[0])
        return other

    def double_click_until(self, x, y, done, what):
        for attempt in range(3):
            self.click(x, y, double=True)
            try:
                return wait_until(done, 4 if attempt < 2 else 10, what)
            except AssertionError:
                if attempt == 2:
                    raise

    def button_center(self, index):
        # The controls sit at the header's right end: keep their distance from the right edge as the
        # window's width changes.
        b = self.mounted["buttons"][index]
        from_right = self.mounted["header"]["w"] - (b["x"] + b["w"] / 2)
        width = geometry(self.program.window)[2]
        return width - from_right, b["y"] + b["h"] / 2

    def test_01_frameless_window_with_the_service_page(self):
        x, y, w, h = geometry(self.program.window)
        self.assertEqual((w, h), (1280, 800))
        hints = subprocess.run(["xprop", "-id", self.program.window, "_MOTIF_WM_HINTS"], capture_output=True,
                               text=True).stdout
        # flags=2 (decorations given), decorations=0
        self.assertIn("0x2, 0x0, 0x0", hints)
        # Docks group it under its desktop entry by its class, and show its icon (the drawn one: the
        # program is not installed here).
        props = subprocess.run(["xprop", "-id", self.program.window, "WM_CLASS", "_NET_WM_ICON"], capture_output=True,
                               text=True).stdout
        self.assertIn('WM_CLASS(STRING) = "com.velmoran.chat", "com.velmoran.chat"', props)
        self.assertIn("_NET_WM_ICON(CARDINAL)", props)
        self.assertIn("Icon (64 x 64)", props)

    def test_02_bridge_and_titlebar_in_the_top_document(self):
        self.assertEqual(self.boot["internals"], "object")
        self.assertEqual(self.boot["api"], "object")
        self.assertFalse(self.boot["styles_before_mount"])
        self.assertEqual(self.mounted["parent"], "actions")
        self.assertTrue(self.mounted["styles"])
        self.assertTrue(self.mounted["marker"])
        self.assertEqual(self.mounted["titles"], ["Minimize", "Maximize", "Close"])

    def test_03_access_policy_answers(self):
        m = self.mounted
        self.assertEqual(m["maximize"], {"ok": False, "error": "Command plugin:window|maximize not allowed by ACL"})
        self.assertEqual(m["exit"], {"ok": False, "error": "Command plugin:app|exit not allowed by ACL"})
        self.assertEqual(m["log"], {"ok": False, "error": "Command plugin:log|log not allowed by ACL"})
        self.assertEqual(m["unknown"], {"ok": False, "error": "Command no_such_command not allowed by ACL"})
        self.assertEqual(m["image"], {"ok": False, "error": "Command new not found"})
        self.assertEqual(m["is_maximized"], {"ok": True, "value": False})
        self.assertEqual(m["inner_size"], {"ok": True, "value": {"width": 1280, "height": 800}})
        self.assertEqual(m["title"], {"ok": True, "value": "Velmoran Chat"})

    def tearDown(self):
        # A picture of the screen for every failed test, beside the test's other output.
        outcome = getattr(self, "_outcome", None)
        if outcome is not None and not getattr(outcome, "success", True):
            shot = os.path.join(ARGS.artifacts, f"{self._testMethodName}.png")
            if shutil.which("import"):
                subprocess.run(["import", "-window", "root", shot], check=False)
                print(f"screenshot: {shot}", file=sys.stderr)
            print("program stderr, last lines:\n" + "\n".join(self.stderr_text().splitlines()[-15:]), file=sys.stderr)

    def test_04_maximise_button_toggles(self):
        self.fixture.drain()
        self.click(*self.button_center(1))
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "the window to maximise")
        self.click(*self.button_center(1))
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the window to restore")
        time.sleep(0.3)
        clicks = [e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "header-click"]
        self.assertEqual(clicks, [], "a button click reached the header's click listener")

    def test_04b_double_click_on_the_header_itself_toggles_once(self):
        m = self.mounted
        x = (m["brand"]["x"] + m["brand"]["w"] + m["link"]["x"]) / 2
        y = m["header"]["y"] + m["header"]["h"] / 2
        time.sleep(1.0)
        self.click(x, y, double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "one toggle to maximise")
        time.sleep(1.0)  # a second toggle would have restored it by now
        self.assertEqual(geometry(self.program.window)[2], 1600)
        time.sleep(1.0)
        self.click(x, y, double=True)
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "one toggle to restore")

    def test_04c_edges_resize_the_frameless_window(self):
        x, y, w, h = geometry(self.program.window)
        xdotool("mousemove", str(x + w - 2), str(y + h - 2))
        time.sleep(0.2)
        xdotool("mousedown", "1")
        time.sleep(0.2)
        for step in range(1, 6):
            xdotool("mousemove", str(x + w - 2 + 8 * step), str(y + h - 2 + 6 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        wait_until(lambda: geometry(self.program.window)[2] > w and geometry(self.program.window)[3] > h, 10,
                   "the window to grow by its corner")
        time.sleep(0.3)
        # Back to the record's size for the tests after this one.
        xdotool("windowsize", "--sync", self.program.window, "1280", "800")

    def test_05_double_click_on_header_toggles_and_a_drag_moves(self):
        brand = self.mounted["brand"]
        self.click(brand["x"] + 5, brand["y"] + brand["h"] / 2, double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "a double click to maximise")
        time.sleep(1.0)  # past the multi-click interval, or the next presses count on as clicks 3 and 4
        self.click(brand["x"] + 5, brand["y"] + brand["h"] / 2, double=True)
        try:
            wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "a double click to restore")
        except AssertionError:
            presses = [e["data"] for e in self.fixture.events if e.get("name") == "press"]
            raise AssertionError(f"still {geometry(self.program.window)} after a double click on the header; "
                                 f"presses seen: {presses}")
        time.sleep(0.5)
        x0, y0, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(x0 + int(brand["x"]) + 10), str(y0 + int(brand["y"] + brand["h"] / 2)))
        xdotool("mousedown", "1")
        time.sleep(0.3)
        for step in range(1, 11):
            xdotool("mousemove", str(x0 + int(brand["x"]) + 10 + 10 * step),
                    str(y0 + int(brand["y"] + brand["h"] / 2) + 5 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        wait_until(lambda: geometry(self.program.window)[0] != x0, 10, "the drag to move the window")

    def test_06_minimise_button_iconifies(self):
        self.click(*self.button_center(0))

        def hidden():
            state = subprocess.run(["xprop", "-id", self.program.window, "_NET_WM_STATE", "WM_STATE"],
                                   capture_output=True, text=True).stdout
            return "_NET_WM_STATE_HIDDEN" in state or "Iconic" in state
        wait_until(hidden, 10, "the window to be minimised")
        xdotool("windowactivate", "--sync", self.program.window)
        time.sleep(0.5)

    def test_07_subframes_get_neither_titlebar_nor_bridge_nor_a_way_to_native(self):
        reports = [self.fixture.wait_for("frame", 10, any_time=True)]
        deadline = time.monotonic() + 10
        while len(reports) < 2 and time.monotonic() < deadline:
            reports = [e["data"] for e in self.fixture.events if e.get("name") == "frame"]
            time.sleep(0.1)
        origins = sorted(r["origin"] for r in reports)
        self.assertEqual(origins, [f"https://127.0.0.1:{ARGS.port}", f"https://127.0.0.1:{ARGS.port + 2}"])
        for r in reports:
            self.assertEqual((r["styles"], r["controls"], r["internals"], r["api"], r["handler"], r["port_answered"]),
                             (False, False, "undefined", "undefined", False, False), r["origin"])
        self.assertIn(next(r for r in reports if r["origin"].endswith(str(ARGS.port + 2)))["parent_internals"],
                      ("blocked", "undefined"))
        self.assertFalse(self.hidden(), "a frame's call reached the window")

    def hidden(self):
        state = subprocess.run(["xprop", "-id", self.program.window, "_NET_WM_STATE", "WM_STATE"],
                               capture_output=True, text=True).stdout
        return "_NET_WM_STATE_HIDDEN" in state or "Iconic" in state

    def test_08a_no_page_script_can_post_to_native_code(self):
        # The message handler lives in the shell's own script world: the page's world has none.
        nokey = self.fixture.wait_for("nokey", 10, any_time=True)
        self.assertEqual(nokey, {"handler": False, "settled": False})

    def test_08b_presses_on_header_controls_move_nothing(self):
        for name in ("link", "input", "search"):
            r = self.mounted[name]
            x0, y0, _, _ = geometry(self.program.window)
            xdotool("mousemove", str(x0 + int(r["x"] + r["w"] / 2)), str(y0 + int(r["y"] + r["h"] / 2)))
            xdotool("mousedown", "1")
            time.sleep(0.2)
            for step in range(1, 6):
                xdotool("mousemove", str(x0 + int(r["x"] + r["w"] / 2) + 12 * step),
                        str(y0 + int(r["y"] + r["h"] / 2) + 6 * step))
                time.sleep(0.05)
            xdotool("mouseup", "1")
            time.sleep(0.4)
            self.assertEqual(geometry(self.program.window)[:2], (x0, y0), name)

    def test_08c_reload_brings_the_controls_back(self):
        self.fixture.drain()
        self.fixture.act(action="reload")
        mounted = self.fixture.wait_for("mounted", 20)
        self.assertEqual(mounted["parent"], "actions")
        type(self).mounted = mounted

    def test_08d_removed_style_sheet_comes_back(self):
        self.fixture.drain()
        self.fixture.act(action="remove-styles")
        self.assertEqual(self.fixture.wait_for("styles-again", 10), {"present": True})

    def test_08e_a_replaced_header_gets_fresh_controls(self):
        self.fixture.drain()
        self.fixture.act(action="replace-header")
        self.assertEqual(self.fixture.wait_for("header-replaced", 10), {"parent": "actions2"})

    def test_08f_a_flood_of_calls_settles_right_and_leaves_the_window_responsive(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/flood.html")
        self.fixture.wait_for("flood-ready", 20)
        time.sleep(0.5)
        parts_before = {}
        before = memory_kib(self.program.process.pid, parts_before)
        self.fixture.wait_for("flood-start", 10)
        time.sleep(0.3)
        clicked_at = time.time()
        self.click(400, 340)
        ping = self.fixture.wait_for("ping", 10)
        answered_after = ping["at"] / 1000.0 - clicked_at
        flood = self.fixture.wait_for("flood", 240)
        time.sleep(3)
        parts_after = {}
        after = memory_kib(self.program.process.pid, parts_after)
        print(f"flood: {flood['ms']} ms for 100000 calls; click answered after {answered_after:.3f} s; "
              f"PSS {before} KiB before, {after} KiB after ({(after - before) * 100.0 / before:+.1f}%); "
              f"per process, KiB before -> after: "
              + ", ".join(f"{name} {parts_before.get(name, 0)} -> {kib}" for name, kib in parts_after.items()),
              file=sys.stderr)
        type(self).flood_memory = (before, after)
        type(self).flood_parts = (parts_before, parts_after)
        counts = flood["counts"]
        self.assertEqual(counts, {"granted_ok": 33334, "granted_wrong": 0, "refused_ok": 33333, "refused_wrong": 0,
                                  "nested_ok": 33333, "nested_wrong": 0})
        self.assertLess(answered_after, 1.0)
        # The engine lets go of its script context for messages some seconds after the last one; the
        # program once crashed then.
        time.sleep(12)
        self.assertIsNone(self.program.process.poll(), "the program ended after the flood: " + self.stderr_text()[-3000:])
        self.fixture.act(action="call", command="plugin:window|is_maximized")
        called = self.fixture.wait_for("called", 10)
        self.assertTrue(called["ok"])
        self.assertIn(called["value"], (True, False))

    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "AddressSanitizer keeps freed memory in quarantine")
    def test_08f_b_memory_returns_after_the_flood(self):
        # Our own process comes back to within 10% of its level before the flood. The web process
        # keeps pages of its script heap after the burst (it hands them back only under memory
        # pressure): the tree was measured 9 to 39% above its level before, hence its ceiling.
        before, after = getattr(type(self), "flood_memory", (0, 0))
        parts_before, parts_after = getattr(type(self), "flood_parts", ({}, {}))
        self.assertGreater(before, 0)
        self.assertLess(parts_after["velmoran-chat"], parts_before["velmoran-chat"] * 1.10,
                        "the program's own memory did not come back after the flood")
        self.assertLess(after, before * 1.60, "the process tree's memory did not come back after the flood")

    @unittest.skipIf("ASAN_OPTIONS" in os.environ, "AddressSanitizer keeps freed memory in quarantine")
    def test_08f_c_a_second_flood_adds_little_and_leaving_the_page_gives_the_memory_back(self):
        # A leak on our side shows as growth per flood: a second flood of the same size in the same
        # page may add at most 20 MB to our own process (measured: under 2 MB). The engine's script
        # heap in the web process grows and shrinks with its collector's timing (the same test
        # measured the tree +2 MB once and +138 MB another time), so the tree is printed, not bounded.
        # Leaving the page brings our process back to within 10% of its level before the first flood.
        parts_before_floods = getattr(type(self), "flood_parts", ({}, {}))[0]
        self.assertIn("velmoran-chat", parts_before_floods)
        parts_first = {}
        first = memory_kib(self.program.process.pid, parts_first)
        self.fixture.drain()
        self.fixture.act(action="flood")
        flood = self.fixture.wait_for("flood", 240)
        self.assertEqual(flood["counts"]["granted_ok"] + flood["counts"]["refused_ok"] + flood["counts"]["nested_ok"],
                         100000)
        time.sleep(3)
        parts_second = {}
        second = memory_kib(self.program.process.pid, parts_second)
        self.goto_service_page()
        time.sleep(3)
        parts = {}
        memory_kib(self.program.process.pid, parts)
        print(f"second flood: tree PSS {first} -> {second} KiB ({(second - first) / 1024:+.1f} MB); per process, "
              "KiB: " + ", ".join(f"{name} {parts_first.get(name, 0)} -> {kib}" for name, kib in parts_second.items())
              + f"; our process {parts_before_floods['velmoran-chat']} KiB before the floods, "
              f"{parts['velmoran-chat']} KiB after leaving the page", file=sys.stderr)
        self.assertLess(parts_second["velmoran-chat"] - parts_first["velmoran-chat"], 20 * 1024,
                        "the second flood grew our process: a leak per flood")
        self.assertLess(parts["velmoran-chat"], parts_before_floods["velmoran-chat"] * 1.10,
                        "our process did not come back after leaving the flooded page")

    def test_08f0_a_titlebar_tick_on_a_large_page(self):
        # A figure, not a timed assertion: the cost of one mount step on a page of 5,000 elements.
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/tick.html")
        tick = self.fixture.wait_for("tick", 30)
        self.assertNotIn("error", tick)
        self.assertTrue(tick["controls"])
        print(f"titlebar tick on {tick['elements']} elements: {tick['mounted_header_first_us']:.2f} µs mounted "
              f"(header first), {tick['mounted_header_last_us']:.2f} µs mounted (header after its siblings), "
              f"{tick['no_header_us']:.2f} µs before the header exists", file=sys.stderr)

    def goto_service_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/index.html")
        type(self).mounted = self.fixture.wait_for("mounted", 20)
        self.fixture.drain()

    def stderr_text(self):
        self.program.stderr.flush()
        with open(self.program.stderr.fileno(), "rb", closefd=False) as f:
            f.seek(0)
            return f.read().decode(errors="replace")

    def test_08g_a_script_cannot_send_the_window_elsewhere(self):
        for url in (f"http://127.0.0.1:{ARGS.port + 1}/plain.html", f"https://127.0.0.1:{ARGS.port + 2}/plain.html",
                    "mailto:someone@example.com", "ms-settings:privacy"):
            self.fixture.drain()
            self.fixture.act(action="goto", url=url)
            time.sleep(1.5)
            self.fixture.act(action="call", command="plugin:window|title")  # the service page still answers
            self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"}, url)
            self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "plain"], [], url)
        self.assertEqual(opened(self.home), [])
        self.assertIn("cancelled a navigation of the window to `https://127.0.0.1", self.stderr_text())

    def test_08h_a_link_to_another_site_opens_outside_and_the_window_stays(self):
        self.goto_service_page()
        away = self.mounted["away"]
        self.click(away["x"] + away["w"] / 2, away["y"] + away["h"] / 2)
        want = f"https://127.0.0.1:{ARGS.port + 2}/plain.html?away"
        wait_until(lambda: want in opened(self.home), 10, "the link to be opened outside")
        time.sleep(1.0)
        self.fixture.act(action="call", command="plugin:window|title")
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"})
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "plain"], [])

    def test_08i_new_windows_open_only_on_a_gesture_and_one_a_second(self):
        self.goto_service_page()
        before = len(opened(self.home))
        self.fixture.act(action="popups")
        self.fixture.wait_for("popups-done", 10)
        time.sleep(1.5)
        self.assertEqual(opened(self.home)[before:], [], "a window.open without a gesture opened something")
        popup = self.mounted["popup"]
        self.click(popup["x"] + popup["w"] / 2, popup["y"] + popup["h"] / 2)
        wait_until(lambda: len(opened(self.home)) > before, 10, "the user's new window to open outside")
        time.sleep(1.5)
        self.assertEqual(opened(self.home)[before:], [f"https://127.0.0.1:{ARGS.port + 2}/plain.html?popup1"])

    def test_08j_a_nesting_bomb_is_refused_and_the_program_lives_on(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/bomb.html")
        bomb = self.fixture.wait_for("bomb", 30)
        self.assertFalse(bomb["handler"])
        self.assertFalse(bomb["bomb"]["ok"])
        # Serialised by the page and refused by native code, or too deep for the page to serialise.
        self.assertTrue(bomb["bomb"]["error"] == "the call's arguments are too deeply nested"
                        or bomb["bomb"]["error"].startswith("the arguments cannot be sent"), bomb["bomb"])
        self.assertTrue(bomb["after"]["ok"], bomb["after"])
        self.assertIn(bomb["after"]["value"], (True, False))
        self.assertIsNone(self.program.process.poll())

    def test_08k_a_page_that_replaces_built_ins_gets_answers_and_never_the_key(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/theft.html")
        theft = self.fixture.wait_for("theft", 60)
        self.assertEqual(theft["results"], {"granted": 1500, "granted_wrong": 0, "refused": 1, "refused_wrong": 0})
        self.assertEqual(theft["leaks"], [])
        self.assertGreater(theft["seen"], 1500)  # the overrides were called, and saw nothing

    def test_08l_a_foreign_page_racing_a_load_of_the_service_is_never_admitted_as_it(self):
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"/redirect?to=https://127.0.0.1:{ARGS.port + 2}/race.html")
        page = self.fixture.wait_for("race-page", 20)
        self.assertEqual(page, {"internals": "object", "handler": False})
        self.fixture.wait_for("mounted", 30)  # the service page came back
        calls = [e["data"] for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "race-call"]
        self.assertGreater(len(calls), 1)
        self.assertEqual([c for c in calls if c["ok"] or c["error"] != "Command plugin:window|is_maximized not allowed by ACL"
                          and c["error"] != "the calling document is not the page the window shows"], [])

    def test_08m_a_foreign_page_asking_for_permissions_during_a_load_is_refused(self):
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"/redirect?to=https://127.0.0.1:{ARGS.port + 2}/permission.html")
        permission = self.fixture.wait_for("permission", 30)
        self.assertNotEqual(permission["notification"], "granted")
        self.assertNotEqual(permission["media"], "granted")
        type(self).mounted = self.fixture.wait_for("mounted", 30)
        dialogs = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "microphone"], capture_output=True,
                                 text=True).stdout.split()
        self.assertEqual(dialogs, [])

    def test_08n_listeners_of_one_document_are_silent_in_the_next(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/listeners.html")
        self.assertEqual(self.fixture.wait_for("listeners", 30), {"heard": ["other"]})

    def test_08o_downloads_never_lose_a_file(self):
        self.goto_service_page()
        downloads = os.path.join(self.home, "Downloads")
        listing = lambda: sorted(name for name in os.listdir(downloads) if not name.startswith("."))
        port = ARGS.port
        for body, want in (("first", "report (1).txt"), ("second", "report (2).txt")):
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=report.txt&body={body}")
            wait_until(lambda: want in listing(), 15, f"{want} in the download folder")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=../../.bashrc%07&body=hostile")
        wait_until(lambda: len(listing()) == 4, 15, "the download with a hostile name")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download-broken")
        time.sleep(4)
        self.assertEqual([name for name in os.listdir(downloads) if name.startswith(".")], [],
                         "a temporary file was left behind")
        names = listing()
        self.assertEqual(names[1:], ["report (1).txt", "report (2).txt", "report.txt"], names)
        hostile = names[0]
        self.assertIn("bashrc", hostile)
        self.assertFalse(hostile.startswith(".") or any(ord(c) < 32 for c in hostile), hostile)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".bashrc")))
        contents = {name: open(os.path.join(downloads, name)).read() for name in names}
        self.assertEqual(contents["report.txt"], "the user's own report\n")
        self.assertEqual((contents["report (1).txt"], contents["report (2).txt"], contents[hostile]),
                         ("first", "second", "hostile"))
        self.fixture.act(action="call", command="plugin:window|title")  # the page is still there
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"})
        # The user was told of each one, on the desktop: three saved, with an action that opens the
        # folder, and one that failed, with why; the launcher entry showed the progress and hid it.
        finished = wait_until(lambda: len(self.bus.notifications("Download finished")) >= 3 and
                              self.bus.notifications("Download finished"), 10, "a notification per saved download")
        self.assertEqual(sorted(n["body"].split(" is in ")[0] for n in finished),
                         sorted(["report (1).txt", "report (2).txt", hostile]))
        for n in finished:
            self.assertEqual((n["app"], n["hints"]["desktop-entry"]), ("Velmoran", "com.velmoran.chat"))
            self.assertIn("open-folder", n["actions"])
        failed = wait_until(lambda: self.bus.notifications("Download failed"), 10, "the failed download's notice")
        self.assertEqual(len(failed), 1, failed)
        self.assertIn("broken.bin failed: the server broke off", failed[0]["body"])
        progress = self.bus.launcher()
        self.assertTrue(any(p["progress-visible"] for p in progress), progress)
        self.assertFalse(progress[-1]["progress-visible"], progress[-1])
        self.bus.invoke(finished[0]["id"], "open-folder")
        wait_until(lambda: {downloads, "file://" + downloads} & set(opened(self.home)), 10,
                   "the download folder to open")

    def test_08p_unread_messages_ask_for_attention_while_the_window_is_in_the_background(self):
        self.goto_service_page()
        urgent = lambda: "urgency" in subprocess.run(["xprop", "-id", self.program.window, "WM_HINTS"],
                                                     capture_output=True, text=True).stdout.lower()
        other = self.another_window_in_front()
        try:
            time.sleep(0.5)
            self.fixture.act(action="title", title="(3) Velmoran Chat fixture")
            wait_until(urgent, 10, "the urgency hint")
            badge = lambda: [p for p in self.bus.launcher() if "count" in p][-1:]
            self.assertEqual(wait_until(badge, 5, "the badge")[0],
                             {"count": 3, "count-visible": True, "progress": 0.0, "progress-visible": False})
            self.assertEqual(xdotool("getwindowname", self.program.window), "Velmoran Chat")
            xdotool("windowactivate", "--sync", self.program.window)
            wait_until(lambda: not urgent(), 10, "the urgency hint to clear on focus")
            # A count that rises while the window has the focus asks for nothing.
            self.fixture.act(action="title", title="(4) Velmoran Chat fixture")
            time.sleep(1.0)
            self.assertFalse(urgent())
        finally:
            other.kill()
            other.wait()
            self.fixture.act(action="title", title="Velmoran Chat fixture")
        wait_until(lambda: self.bus.launcher()[-1]["count-visible"] is False, 5, "the badge to go with the count")

    def test_08q_a_click_on_a_notification_of_the_page_brings_the_window_forward(self):
        self.goto_service_page()
        other = self.another_window_in_front()
        try:
            self.fixture.act(action="notify", title="New message", body="from the fixture")
            self.assertEqual(self.fixture.wait_for("notified", 10), {"permission": "granted"})
            shown = wait_until(lambda: self.bus.notifications("New message"), 10, "the page's notification")
            self.assertEqual(shown[-1]["body"], "from the fixture")
            self.assertNotEqual(xdotool("getactivewindow"), self.program.window)
            self.bus.invoke(shown[-1]["id"], "default")
            self.fixture.wait_for("notification-clicked", 10)
            wait_until(lambda: xdotool("getactivewindow") == self.program.window, 10, "the window to come forward")
        finally:
            other.kill()
            other.wait()

    def test_08r_misspelled_words_get_corrections(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/spelling.html")
        self.fixture.wait_for("spelling-ready", 15)
        self.click(300, 120)  # into the field
        xdotool("type", "--delay", "50", "recieve ")
        wait_until(lambda: any((e.get("data") or {}).get("value") == "recieve " for e in self.fixture.events), 10,
                   "the typed word")
        time.sleep(0.5)
        self.fixture.drain()
        # The engine's context menu on the word offers corrections first: the first one replaces it.
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + 50), str(wy + 95))
        xdotool("click", "3")
        time.sleep(1.0)
        xdotool("key", "Down", "Return")
        self.assertEqual(self.fixture.wait_for("typed", 10)["value"].strip(), "receive")

    def test_08s_voice_messages_and_videos_play(self):
        clips = tempfile.mkdtemp(prefix="velmoran-clips-", dir=self.home)
        audio = "audiotestsrc num-buffers=50 ! audioconvert ! "
        video = "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=30/1 ! videoconvert ! "
        made = {
            "voice.ogg": audio + "opusenc ! oggmux",
            "voice.m4a": audio + "avenc_aac ! mp4mux faststart=true",
            "video.mp4": video + "x264enc ! video/x-h264,profile=baseline ! mp4mux faststart=true",
            "video.webm": video + "vp9enc deadline=1 ! webmmux",
        }
        for name, pipeline in made.items():
            subprocess.run(["gst-launch-1.0", "-q", *pipeline.split(), "!", "filesink",
                            "location=" + os.path.join(clips, name)], check=True, timeout=60)
        self.fixture.clips = clips
        self.fixture.drain()
        query = "&".join("clip=" + name for name in made)
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{ARGS.port}/media.html?{query}")
        self.assertEqual(self.fixture.wait_for("played", 40), {name: "ended" for name in made})

    def test_09_close_button_ends_the_process_with_status_0(self):
        self.program.stop()  # start again on the service page
        with self.fixture.condition:
            self.fixture.actions.clear()
        type(self).program = Program(ARGS.app, self.home)
        self.fixture.drain()
        type(self).mounted = self.fixture.wait_for("mounted", 30)
        visits = self.fixture.wait_for("visits", 10)
        self.assertGreaterEqual(visits["before"], 1, "local storage did not survive a restart")
        cookies = visits["cookies"].split("; ")
        self.assertIn("header_cookie=1", cookies, "a cookie set by a response header did not survive a restart")
        self.assertIn("script_cookie=1", cookies, "a cookie set by script did not survive a restart")
        shot = os.environ.get("E2E_SCREENSHOT")  # a picture of the window on the fixture page, on request
        if shot:
            time.sleep(1.5)  # let the page paint
            subprocess.run(["import", "-window", "root", shot], check=False)
        self.click(*self.button_center(2))
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)

    def test_10_without_the_service_our_page_keeps_the_window_usable_and_the_chat_comes_back(self):
        self.program.stop()
        self.fixture.stop_service()  # the service origin: a closed port
        # Without the pages the engine kept from earlier runs, which it would show from its cache.
        shutil.rmtree(os.path.join(self.home, "data", "com.velmoran.chat", "cache"), ignore_errors=True)
        try:
            type(self).program = Program(ARGS.app, self.home)
            wait_until(lambda: "showing the program's own page" in self.stderr_text(), 20, "the program's own page")
            time.sleep(1.0)
            # The title bar works on our page: a double click on the header maximises and restores.
            # (The page is shown anew after each failed try, which can swallow a double click that
            # falls on that moment: as a user would, the test clicks again then, at most thrice.)
            x, y = 640, 18
            self.double_click_until(x, y, lambda: geometry(self.program.window)[2] == 1600, "the window to maximise")
            time.sleep(1.0)
            self.double_click_until(x, y, lambda: geometry(self.program.window)[2:] == (1280, 800),
                                    "the window to restore")
            self.assertIn("(refused)", self.stderr_text())
        finally:
            self.fixture.drain()
            self.fixture.start_service()
        # The service is back: the chat loads by itself within the back-off (2, 4, 8, 16 s ...).
        type(self).mounted = self.fixture.wait_for("mounted", 70)
        self.click(*self.button_center(2))
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)

def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--bus-stub", required=True, help="the stub of the desktop's notification service")
    parser.add_argument("--port", type=int, default=48443)
    parser.add_argument("--artifacts", default=tempfile.gettempdir(), help="where failed tests leave screenshots")
    ARGS, rest = parser.parse_known_args()
    result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
    failed = len(result.failures) + len(result.errors)
    skipped = len(result.skipped)
    known = len(result.expectedFailures)
    passed = max(0, result.testsRun - failed - skipped - known)
    print(f"e2e: {passed} passed, {failed} failed, {skipped} skipped, {known} known to fail")
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
