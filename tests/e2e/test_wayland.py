"""Wayland: the program under a headless Wayland compositor (sway): its frameless window with the
page's controls, unread messages that ask for attention while another program has the focus (an
activation request: the compositor marks the window urgent; the urgency hint does nothing there),
a link handed to the desktop with an activation token for the program that opens it, and the close
control, by keyboard, ending the program with status 0. Skipped where sway (or wtype) is not installed.
"""
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness
from harness import DesktopBus, Fixture, install_opener_stub, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

TITLE = "Velmoran Chat"


class Sway:
    """A headless sway of the test's own. Sway refuses to run as root: as root it runs as `nobody`,
    in a runtime folder of that user's (root reaches its sockets all the same)."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="velmoran-sway-")
        with open(os.path.join(self.folder, "config"), "w") as f:
            f.write("output HEADLESS-1 resolution 1600x1000\n")
        os.chmod(self.folder, 0o700)
        command = ["sway", "-c", os.path.join(self.folder, "config")]
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            command = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"] + command
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder, "XDG_RUNTIME_DIR": self.folder,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.log = open(os.path.join(harness.ARGS.artifacts, "sway.log"), "w")  # beside the screenshots
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = wait_until(self.find_socket, 20, "sway's sockets")
        # A keyboard for the session (a virtual one that stays): without any, the seat has no
        # keyboard, and the first key a test types can arrive before a client has taken the new one.
        self.keyboard = subprocess.Popen(["wtype", "-s", "3600000"], env=dict(os.environ, **self.client_env()))

    def find_socket(self):
        names = os.listdir(self.folder)
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        return os.path.join(self.folder, ipc[0]) if ipc and "wayland-1" in names else None

    def message(self, *args, kind="command"):
        out = subprocess.run(["swaymsg", "-s", self.socket, "-r", "-t", kind, *args], capture_output=True, text=True)
        return json.loads(out.stdout) if out.stdout.strip() else None

    def views(self):
        found, nodes = [], [self.message(kind="get_tree")]
        while nodes:
            node = nodes.pop()
            if node is None:
                continue
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            nodes.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return found

    def view(self, name):
        return next((v for v in self.views() if v.get("name") == name), None)

    def client_env(self):
        # (GTK takes the display's name in the runtime folder, not a path to it.)
        return {"GDK_BACKEND": "wayland", "XDG_RUNTIME_DIR": self.folder, "WAYLAND_DISPLAY": "wayland-1"}

    def close(self):
        self.keyboard.kill()
        self.keyboard.wait()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


@unittest.skipUnless(all(shutil.which(p) for p in ("sway", "swaymsg", "wtype")), "sway or wtype is not installed")
class Wayland(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = harness.ARGS.port
        cls.fixture = Fixture(harness.ARGS.cert, harness.ARGS.key, cls.port)
        cls.home = tempfile.mkdtemp(prefix="velmoran-e2e-")
        cls.bus = DesktopBus(harness.ARGS.bus_stub, cls.home)
        cls.sway = Sway()
        env = dict(os.environ, HOME=cls.home, XDG_DATA_HOME=os.path.join(cls.home, "data"),
                   XDG_STATE_HOME=os.path.join(cls.home, "state"), **install_opener_stub(cls.home))
        # The opener also notes the activation token it was started with.
        with open(os.path.join(cls.home, "bin", "velmoran-e2e-opener"), "a") as f:
            f.write(f'printf "%s\\n" "${{XDG_ACTIVATION_TOKEN:-none}}" >> "{os.path.join(cls.home, "tokens.txt")}"\n')
        env.pop("DISPLAY", None)
        env.update(cls.sway.client_env())
        cls.stderr = tempfile.TemporaryFile()
        cls.process = subprocess.Popen([harness.ARGS.app], env=env, stdout=subprocess.DEVNULL, stderr=cls.stderr)
        try:
            wait_until(lambda: cls.sway.view(TITLE), 30, "the main window on the compositor")
            cls.fixture.wait_for("mounted", 30)
        except AssertionError:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.process.poll() is None:
            cls.process.kill()
            cls.process.wait()
        cls.sway.close()
        cls.bus.close()
        cls.fixture.close()
        cls.stderr.seek(0)
        text = cls.stderr.read().decode(errors="replace")
        if text.strip():
            print("program stderr, last lines:\n" + "\n".join(text.splitlines()[-15:]), file=sys.stderr)
        shutil.rmtree(cls.home, ignore_errors=True)

    def goto_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/wayland.html")
        self.mounted = self.fixture.wait_for("mounted", 20)
        self.fixture.drain()

    def focus_in_page(self, selector):
        self.fixture.act(action="focus", selector=selector)
        return self.fixture.wait_for("focused", 10)["active"]

    def key(self, name):
        subprocess.run(["wtype", "-k", name], env=dict(os.environ, **self.sway.client_env()), check=True)

    def another_program_in_front(self):
        other = subprocess.Popen([os.path.join(os.path.dirname(harness.ARGS.bus_stub), "drag_source")],
                                 env=dict(os.environ, NO_AT_BRIDGE="1", **self.sway.client_env()),
                                 stdout=subprocess.DEVNULL)
        wait_until(lambda: (self.sway.view("drag-source") or {}).get("focused"), 10, "the other program's focus")
        return other

    def test_the_frameless_window_shows_the_page_with_its_controls(self):
        self.goto_page()
        view = self.sway.view(TITLE)
        self.assertEqual(view["app_id"], "com.velmoran.chat")
        self.assertEqual(self.mounted["titles"], ["Minimize", "Maximize", "Close"])

    def test_unread_messages_ask_for_attention_while_another_program_has_the_focus(self):
        self.goto_page()
        other = self.another_program_in_front()
        try:
            self.assertFalse(self.sway.view(TITLE)["urgent"])
            self.fixture.act(action="title", title="(3) Velmoran Chat fixture")
            wait_until(lambda: self.sway.view(TITLE)["urgent"], 10, "the compositor's urgent mark")
            wait_until(lambda: self.bus.launcher()[-1:] and self.bus.launcher()[-1]["urgent"], 5,
                       "the launcher entry's urgent mark")
            self.sway.message(f'[title="^{TITLE}$"] focus')
            wait_until(lambda: not self.sway.view(TITLE)["urgent"], 10, "the mark to go with the focus")
            wait_until(lambda: self.bus.launcher()[-1]["urgent"] is False, 5, "the entry's mark to go with the focus")
        finally:
            other.kill()
            other.wait()
            self.fixture.act(action="title", title="Velmoran Chat fixture")

    def test_a_link_handed_to_the_desktop_carries_an_activation_token(self):
        self.goto_page()
        self.sway.message(f'[title="^{TITLE}$"] focus')
        self.focus_in_page("#away")
        self.key("Return")
        tokens = os.path.join(self.home, "tokens.txt")
        wait_until(lambda: os.path.exists(tokens) and open(tokens).read().strip(), 10, "the link to be opened")
        with open(tokens) as f:
            token = f.read().split()[-1]
        self.assertNotEqual(token, "none")

    def test_the_close_control_by_keyboard_ends_the_program(self):
        # Last: the program ends.
        self.goto_page()
        self.sway.message(f'[title="^{TITLE}$"] focus')
        self.assertEqual(self.focus_in_page(".velmoran-win-close"), "velmoran-win-btn velmoran-win-close")
        self.key("Return")
        self.assertEqual(self.process.wait(20), 0)
