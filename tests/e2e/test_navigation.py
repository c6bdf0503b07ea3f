"""Where the window goes: a script cannot send it to another origin or scheme, a link to another
site and a new window the user asked for open in the system's default handler (a stub that records
them), and the window stays on the service.
"""
import time

from harness import ProgramTestCase, opened, wait_until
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
