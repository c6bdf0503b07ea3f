"""The program's own page when the service cannot be reached: the window stays usable (its title bar
works), the tries in the background leave the page and the keyboard's focus on it alone (as the
accessibility tree shows), and the chat comes back by itself once the service does.

The class's program first shows the service and is closed, so the test starts the program again in
a home that has seen the service, as a user's has. The second test does the same with a client
that the engine keeps in its cache and serves from there while the service is down.
"""
import os
import re
import shutil
import stat
import time

import accessibility
from harness import ProgramTestCase, Program, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

SHOWN = "the program's title bar shows"


def route_watchers(pid):
    """How many of the process's sockets listen for the machine's route changes (NETLINK_ROUTE)."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    with open(f"/proc/{pid}/net/netlink") as table:
        rows = [line.split() for line in table.read().splitlines()[1:]]
    return sum(1 for row in rows if row[1] == "0" and row[-1] in inodes)


def route_watchers_are_seen():
    """Whether this machine lists a process's route sockets where route_watchers reads them (a
    sandbox's kernel may keep the table empty): one of our own is opened and looked for."""
    import socket
    try:
        probe = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 0)  # NETLINK_ROUTE
    except OSError:
        return False
    with probe:
        probe.bind((0, 0))  # the table lists a socket once it has its address
        return route_watchers(os.getpid()) >= 1


class OfflinePage(ProgramTestCase):
    def test_without_the_service_our_page_keeps_the_window_usable_and_the_chat_comes_back(self):
        # A window whose page loaded has no use for the network monitor: it would wake the program at
        # every route change of the machine.
        watchers_seen = route_watchers_are_seen()
        if watchers_seen:
            self.assertEqual(route_watchers(self.program.process.pid), 0)
        else:
            print("this machine does not list route sockets: the network monitor is not checked")
        # The class's program has shown the service; it ends as a user ends it, by its close button.
        self.click(*self.button_center(2))
        self.program.process.wait(timeout=15)
        self.program.stop()
        self.fixture.stop_service()  # the service origin: a closed port
        # Without the pages the engine kept from earlier runs, which it would show from its cache.
        shutil.rmtree(os.path.join(self.home, "data", "com.velmoran.chat", "cache"), ignore_errors=True)
        try:
            type(self).program = Program(self.app, self.home)
            wait_until(lambda: "showing the program's own page" in self.stderr_text(), 20, "the program's own page")
            # Now it watches the network, to try again as soon as it comes back.
            if watchers_seen:
                wait_until(lambda: route_watchers(self.program.process.pid) >= 1, 5, "the network to be watched")
            time.sleep(1.0)
            # The title bar works on our page: a double click on the header maximises and restores.
            x, y = 640, 18
            self.double_click_until(x, y, lambda: geometry(self.program.window)[2] == 1600, "the window to maximise")
            time.sleep(1.0)
            self.double_click_until(x, y, lambda: geometry(self.program.window)[2:] == (1280, 800),
                                    "the window to restore")
            self.assertIn("(refused)", self.stderr_text())
            self.check_log_file()
            # The keyboard's focus on the Retry button stays there across two more tries: they run in
            # the background and leave the page as it is (it used to be shown anew at each one).
            self.focus_retry()
            tries = self.stderr_text().count("still out of reach")
            wait_until(lambda: self.stderr_text().count("still out of reach") >= tries + 2, 40, "two more tries")
            self.assertEqual(self.stderr_text().count("showing the program's own page"), 1, "the page was shown anew")
            self.assertTrue(self.retry_focused(), "the focus left the Retry button")
        finally:
            self.fixture.drain()
            self.fixture.start_service()
        # The service is back: the chat loads by itself within the back-off (2, 4, 8, 16 s ...).
        type(self).mounted = self.fixture.wait_for("mounted", 70)
        self.click(*self.button_center(2))
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)

    def test_a_client_served_from_the_cache_while_the_service_is_down_keeps_the_window_s_controls(self):
        # After the first test (its program has ended). The start address answers with a client
        # that the engine may keep for a day and that has no header until its server answers.
        shutil.rmtree(os.path.join(self.home, "data", "com.velmoran.chat", "cache"), ignore_errors=True)
        self.fixture.root_page = "cached-client.html"
        try:
            self.fixture.drain()
            type(self).program = Program(self.app, self.home)
            self.assertEqual(self.fixture.wait_for("cached-client", 30), {"service": True})
            wait_until(lambda: SHOWN in self.stderr_text(), 15, "the program's title bar")
            time.sleep(1.0)
            self.close_from_the_bar()
            # The service is down; the engine serves the client from its cache, whose own requests
            # fail: the page's business (no page of the program's in its place), but the window has
            # its controls, and they work.
            self.fixture.stop_service()
            self.fixture.drain()
            asked = len(self.fixture.requests)
            type(self).program = Program(self.app, self.home)
            self.assertEqual(self.fixture.wait_for("cached-client", 30), {"service": False})
            self.assertEqual([path for port, path in self.fixture.requests[asked:] if port == self.port], [],
                             "served from the cache")
            wait_until(lambda: SHOWN in self.stderr_text(), 15, "the program's title bar over the cached client")
            time.sleep(0.5)
            self.double_click_until(200, 16, lambda: geometry(self.program.window)[2] == 1600, "the window to maximise")
            time.sleep(1.0)
            self.click(1600 - 54, 16)  # the bar's middle button: Restore
            wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the window to restore")
            self.assertNotIn("showing the program's own page", self.stderr_text())
            self.close_from_the_bar()
        finally:
            self.fixture.root_page = None
            self.fixture.start_service()

    def close_from_the_bar(self):
        """Ends the program with the close button of its own title bar, and waits for its end."""
        wx, wy, w, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + w - 18), str(wy + 16))
        time.sleep(0.1)
        xdotool("click", "1")
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)

    def retry_focused(self):
        tree = accessibility.tree(self.program.process.pid)
        return [n for n in accessibility.find(tree, "push button", "Retry") if "focused" in n["states"]]

    def focus_retry(self):
        """Tabs to the Retry button, as a keyboard user does (past the header's controls)."""
        xdotool("windowactivate", "--sync", self.program.window)
        self.click(640, 700)  # the page, below its text
        for _ in range(8):
            xdotool("key", "Tab")
            if wait_until(lambda: self.retry_focused() or "no", 5, "the focus to move") != "no":
                return
        raise AssertionError("Tab never reached the Retry button")

    def check_log_file(self):
        """The lines about the failed tries are in the log file a user can send, each with its time,
        in a file and folder of the user's alone."""
        folder = os.path.join(self.home, "state", "com.velmoran.chat")
        path = os.path.join(folder, "velmoran-chat.log")
        def lines():
            with open(path) as f:
                return f.read().splitlines()

        stamp = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ "
        # The failed load, then the tries in the background, which leave the page as it is.
        wait_until(lambda: sum("still out of reach" in line for line in lines()) >= 1, 10,
                   "the log file to hold the failed tries")
        failed = [line for line in lines() if re.fullmatch(
            stamp + r"shell: the window's page did not load \(refused\); showing the program's own page", line)]
        self.assertGreaterEqual(len(failed), 1, "\n".join(lines()))
        retries = [line for line in lines() if re.fullmatch(
            stamp + r"shell: the window's page is still out of reach; the program's own page stays "
                    r"\(next try in \d+ s\)", line)]
        self.assertGreaterEqual(len(retries), 1, "\n".join(lines()))
        # Each of the two runs in the class's home began with its start line.
        self.assertEqual(sum(bool(re.fullmatch(stamp + r"start of Velmoran 1\.0\.0", line)) for line in lines()), 2)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
