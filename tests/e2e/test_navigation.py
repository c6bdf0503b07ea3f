"""Where the window goes: a script cannot send it to another origin or scheme, a link to another
site and a new window the user asked for open in the system's default handler (a stub that records
them), and the window stays on the service.
"""
import time

from harness import ProgramTestCase, geometry, opened, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class Navigation(ProgramTestCase):
    # First: it checks that nothing at all was handed to the default handler.
    def test_a_script_cannot_send_the_window_elsewhere(self):
        for url in (f"http://127.0.0.1:{self.port + 1}/plain.html", f"https://127.0.0.1:{self.port + 2}/plain.html",
                    "mailto:someone@example.com", "ms-settings:privacy"):
            self.fixture.drain()
            self.fixture.act(action="goto", url=url)
            time.sleep(1.5)
            self.fixture.act(action="call", command="plugin:window|title")  # the service page still answers
            self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"}, url)
            self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "plain"], [], url)
        self.assertEqual(opened(self.home), [])
        self.assertIn("cancelled a navigation of the window to `https://127.0.0.1", self.stderr_text())

    def test_a_link_to_another_site_opens_outside_and_the_window_stays(self):
        self.goto_service_page()
        away = self.mounted["away"]
        self.click(away["x"] + away["w"] / 2, away["y"] + away["h"] / 2)
        want = f"https://127.0.0.1:{self.port + 2}/plain.html?away"
        wait_until(lambda: want in opened(self.home), 10, "the link to be opened outside")
        time.sleep(1.0)
        self.fixture.act(action="call", command="plugin:window|title")
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"})
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "plain"], [])

    def test_new_windows_open_only_on_a_gesture_and_one_a_second(self):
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
        self.assertEqual(opened(self.home)[before:], [f"https://127.0.0.1:{self.port + 2}/plain.html?popup1"])

    def test_no_frame_can_put_a_foreign_page_at_the_top(self):
        # A foreign frame sends the top frame to its own origin and, at once, points a nested frame of
        # its own at the service or at the program's local origin; the service page's own script does
        # the same with a same-origin frame. None of these shows the foreign page.
        foreign = f"https://127.0.0.1:{self.port + 2}"
        attacks = [
            ("frame", f"{foreign}/steer.html?service={self.port}&nested=service"),
            ("frame", f"{foreign}/steer.html?service={self.port}&nested=local"),
            ("steer", f"{foreign}/landed.html?from=service-script"),
            ("steer", f"{foreign}/landed.html?from=service-script-again"),
        ]
        for action, url in attacks:
            self.goto_service_page()
            self.fixture.act(action=action, url=url)
            time.sleep(3.0)
            landed = [e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "landed"]
            self.assertEqual(landed, [], url)
            self.fixture.act(action="call", command="plugin:window|title")  # the service page still answers
            self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"}, url)
        self.assertIn(f"cancelled a navigation of the window to `{foreign}/landed.html", self.stderr_text())
        self.assertNotIn("the program's strip says so", self.stderr_text())

    def test_a_foreign_page_reached_by_a_redirect_is_shown_as_foreign(self):
        # An open redirect on the service: the load began on the service, so the chain may end on
        # another https origin (a sign-in goes so). The page shows under the program's own strip that
        # names its origin; its header gets no window controls and it has no bridge; the strip's
        # button brings the service back.
        foreign = f"https://127.0.0.1:{self.port + 2}"
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/redirect?to={foreign}/landed.html?from=redirect")
        landed = self.fixture.wait_for("landed", 15)
        self.assertEqual(landed, {"origin": foreign, "search": "?from=redirect", "controls": False, "styles": False,
                                  "internals": "undefined", "api": "undefined"})
        wait_until(lambda: f"a page of another origin ({foreign})" in self.stderr_text(), 5, "the strip")
        _, _, width, _ = geometry(self.program.window)
        self.click(width - 30, 16)  # the strip's "Back to Velmoran Chat" button, at its right end
        type(self).mounted = self.fixture.wait_for("mounted", 20)
        self.assertEqual(self.mounted["parent"], "actions")
        self.assertLess(self.mounted["header"]["y"], 1)  # the strip is gone: the header is at the top again
