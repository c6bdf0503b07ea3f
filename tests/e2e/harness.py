"""What every end-to-end module shares: the fixture server (the hosted web client's stand-in), the
stub of the desktop's side of the session bus, the program in a home of its own, the window
manager and xdotool helpers, the memory measure, the waits, and the base class whose tests share
one program. run_e2e.py sets ARGS before it loads the modules.
"""
import http.server
import json
import os
import re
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
PALETTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "src", "lib", "palette.css")
ARGS = None  # the runner's options: app, cert, key, bus_stub, port, artifacts

# AddressSanitizer keeps freed memory in quarantine: the memory measures mean nothing under it.
skip_under_asan = unittest.skipIf("ASAN_OPTIONS" in os.environ, "AddressSanitizer keeps freed memory in quarantine")


class Fixture:
    """The hosted web client's stand-in: serves fixture/ over HTTPS and collects the page's reports."""

    def __init__(self, cert, key, port):
        self.events = []
        self.condition = threading.Condition()
        self.seen = 0  # reports before this index have been read
        self.actions = []  # for the page to fetch from /next
        self.clips = None  # the folder /clips/ serves, once a test has made the clips
        self.root_page = None  # a page of fixture/ served at "/" with a day's lifetime, instead of index.html
        self.requests = []  # (port, path) of every GET, in the order they came
        self.posts = []  # (port, path) of every POST, in the order they came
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
                with fixture.condition:
                    fixture.requests.append((self.server.server_address[1], self.path))
                if self.path == "/titlebar.js":  # the program's own title-bar script, for tick.html
                    with open(TITLEBAR_SCRIPT, "rb") as script:
                        self.send_body(script.read(), "text/javascript")
                    return
                if self.path == "/palette.css":  # the program's own colours, which the pages use
                    with open(PALETTE, "rb") as palette:
                        self.send_body(palette.read(), "text/css")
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
                if self.path.startswith("/download-endless"):
                    # A body that never ends (for the test, at most 60 s or 3 GiB): slowly, or with
                    # "?fast=1" at "&rate=" MiB a second (as fast as it goes without one). Reported
                    # once the client has gone.
                    fast = "fast=1" in self.path
                    paced = re.search(r"rate=(\d+)", self.path)
                    rate = int(paced.group(1)) << 20 if paced else 0
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", 'attachment; filename="endless.bin"')
                    self.end_headers()
                    chunk = b"x" * ((1 << 20) if fast else (64 << 10))
                    began = time.monotonic()
                    sent, deadline = 0, began + 60
                    try:
                        while time.monotonic() < deadline and sent < (3 << 30):
                            self.wfile.write(chunk)
                            sent += len(chunk)
                            if not fast:
                                time.sleep(0.1)
                            elif rate:
                                time.sleep(max(0.0, began + sent / rate - time.monotonic()))
                    except OSError:
                        pass
                    self.close_connection = True
                    with fixture.condition:
                        fixture.events.append({"name": "endless-ended", "data": {"sent": sent}})
                        fixture.condition.notify_all()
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
                if self.path == "/" and fixture.root_page:
                    with open(os.path.join(FIXTURE, fixture.root_page), "rb") as page:
                        self.send_body(page.read(), "text/html", Cache_Control="max-age=86400")
                    return
                if self.path == "/next":
                    with fixture.condition:
                        action = fixture.actions.pop(0) if fixture.actions else {}
                    self.send_body(json.dumps(action).encode(), "application/json")
                    return
                super().do_GET()

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                raw = self.rfile.read(length)
                with fixture.condition:
                    fixture.posts.append((self.server.server_address[1], self.path))
                if self.path != "/event":  # a form posted to a page: counted, answered with nothing
                    self.send_response(204)
                    self.end_headers()
                    return
                body = json.loads(raw or b"{}")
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
        # Shut down and let go of the ports, so that the next module's fixture can take them.
        for server in (self.server, self.plain, self.foreign):
            server.shutdown()
            server.server_close()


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

    def invoke(self, notification_id, action, token=None):
        """The user picks an action of a notification (or clicks it: "default"); with `token`, the
        server first hands on the compositor's activation token for the click."""
        method, extra = ("InvokeWithToken", [token]) if token is not None else ("Invoke", [])
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                        "/org/freedesktop/Notifications", "--method", f"org.freedesktop.Notifications.Test.{method}",
                        str(notification_id), action, *extra], check=True, capture_output=True)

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
    `per_process` (when given) with each one's private dirty memory (the pages it wrote and no
    other process maps: its heap, stacks and data), keyed by its command name. Unlike its PSS, and
    unlike its clean private pages (a library's pages become private to it when the last other
    program mapping them ends: 10 MB at once, seen with other WebKit programs on the machine), that
    does not move when other programs start or end."""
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
                fields = dict((line.split()[0].rstrip(":"), line.split()[1]) for line in f
                              if line.split() and line.split()[0].endswith(":"))
            total += int(fields.get("Pss", 0))
            if per_process is not None:
                with open(f"/proc/{p}/comm") as comm:
                    per_process[comm.read().strip()] = int(fields.get("Private_Dirty", 0))
        except OSError:
            pass
    return total


# Reads the program's context menu from the accessibility tree (AT-SPI, through the system's Python
# with its GObject bindings): the labels of the menu on screen, as JSON, or null when none is shown.
MENU_READER = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
pid = int(sys.argv[1])
desktop = Atspi.get_desktop(0)
found = None
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_process_id() != pid:
        continue
    for j in range(app.get_child_count()):
        window = app.get_child_at_index(j)
        if window is None or window.get_role() != Atspi.Role.WINDOW:
            continue
        for k in range(window.get_child_count()):
            menu = window.get_child_at_index(k)
            if menu is None or menu.get_role() != Atspi.Role.MENU:
                continue
            if not menu.get_state_set().contains(Atspi.StateType.SHOWING):
                continue
            found = []
            for n in range(menu.get_child_count()):
                item = menu.get_child_at_index(n)
                found.append("-" if item.get_role() == Atspi.Role.SEPARATOR else item.get_name())
print(json.dumps(found))
"""


def context_menu(pid):
    """The labels of the program's context menu on screen ("-" for a separator), or None."""
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    read = subprocess.run([python, "-c", MENU_READER, str(pid)], capture_output=True, text=True, timeout=30)
    if read.returncode != 0:
        raise AssertionError("cannot read the accessibility tree: " + read.stderr.strip()[-500:])
    return json.loads(read.stdout)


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
    def __init__(self, app, home, extra_env=None):
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_STATE_HOME=os.path.join(home, "state"), **install_opener_stub(home))
        env.update(extra_env or {})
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



def load_tests(loader, tests, pattern):
    """Runs a module's tests in the order they are written (unittest's own order is by name). The
    tests of a module share one program, and some build on what an earlier one did or left: each
    module says which, at the test. A module takes this with `from harness import load_tests`."""
    def each(suite):
        for test in suite:
            if isinstance(test, unittest.TestSuite):
                yield from each(test)
            else:
                yield test

    def written(test):
        cls = type(test)
        in_module = list(vars(sys.modules[cls.__module__]))
        in_class = list(vars(cls))
        name = getattr(test, "_testMethodName", "")
        return (in_module.index(cls.__name__) if cls.__name__ in in_module else len(in_module),
                in_class.index(name) if name in in_class else len(in_class))

    return unittest.TestSuite(sorted(each(tests), key=written))


class ProgramTestCase(unittest.TestCase):
    """Tests against one program of their own: for the class, a fixture server, the desktop's bus
    stub and a home are set up, the program is started on the service page, and `boot` and
    `mounted` hold what that first page reported. A module has one such class."""

    @classmethod
    def setUpClass(cls):
        cls.port, cls.app = ARGS.port, ARGS.app
        cls.fixture = Fixture(ARGS.cert, ARGS.key, ARGS.port)
        cls.home = tempfile.mkdtemp(prefix="velmoran-e2e-")
        cls.bus = DesktopBus(ARGS.bus_stub, cls.home)
        cls.prepare_home(cls.home)
        cls.program = Program(ARGS.app, cls.home, cls.extra_env(cls.home))
        try:
            cls.boot = cls.fixture.wait_for("boot", 30)
            cls.mounted = cls.fixture.wait_for("mounted", 30)
        except AssertionError:
            subprocess.run(["import", "-window", "root", os.path.join(ARGS.artifacts, f"setup-{cls.__name__}.png")],
                           check=False)
            cls.program.stop()
            cls.bus.close()
            cls.program.stderr.seek(0)
            print("program stderr:\n" + cls.program.stderr.read().decode(errors="replace"), file=sys.stderr)
            print("page reports: " + json.dumps(cls.fixture.events)[:2000], file=sys.stderr)
            cls.fixture.close()
            raise

    @classmethod
    def prepare_home(cls, home):
        """What a test class puts in the home before the program starts (nothing by default)."""

    @classmethod
    def extra_env(cls, home):
        """Variables a test class gives the program beside the harness's own (none by default)."""
        return {}

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()
        cls.bus.close()
        cls.fixture.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    def tearDown(self):
        # A picture of the screen for every failed test, beside the test's other output. (The
        # outcome's own flag starts afresh for tearDown: the result's lists say whether this failed.)
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is not None and any(test is self for test, _ in result.failures + result.errors):
            shot = os.path.join(ARGS.artifacts, f"{self._testMethodName}.png")
            if shutil.which("import"):
                subprocess.run(["import", "-window", "root", shot], check=False)
                print(f"screenshot: {shot}", file=sys.stderr)
            print("program stderr, last lines:\n" + "\n".join(self.stderr_text().splitlines()[-15:]), file=sys.stderr)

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

    def hidden(self):
        """Whether the window is minimised."""
        state = subprocess.run(["xprop", "-id", self.program.window, "_NET_WM_STATE", "WM_STATE"],
                               capture_output=True, text=True).stdout
        return "_NET_WM_STATE_HIDDEN" in state or "Iconic" in state

    def goto_service_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/index.html")
        type(self).mounted = self.fixture.wait_for("mounted", 20)
        self.fixture.drain()

    def stderr_text(self):
        self.program.stderr.flush()
        with open(self.program.stderr.fileno(), "rb", closefd=False) as f:
            f.seek(0)
            return f.read().decode(errors="replace")
