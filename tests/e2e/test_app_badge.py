"""The Badging API: navigator.setAppBadge(n) and clearAppBadge() in the window's own top document set
and clear the same badge, and the same attention, as a count in the document's title; the title's
count keeps working; frames and foreign top documents have no such API.

The tests run in the order written (load_tests) on one program.
"""
import subprocess
import time

from harness import ProgramTestCase, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class AppBadge(ProgramTestCase):
    def urgent(self):
        return "urgency" in subprocess.run(["xprop", "-id", self.program.window, "WM_HINTS"], capture_output=True,
                                           text=True).stdout.lower()

    def badge(self, count, visible):
        """Waits for the launcher entry to announce this badge last."""
        want = {"count": count, "count-visible": visible}
        return wait_until(lambda: (self.bus.launcher() or [{}])[-1].items() >= want.items(), 10,
                          f"the badge {want} (last: {(self.bus.launcher() or [None])[-1]})")

    def act(self, name, **action):
        self.fixture.drain()
        self.fixture.act(action=name, **action)
        return self.fixture.wait_for({"badge": "badged", "clear": "cleared", "title": "titled"}[name], 10)

    def test_set_app_badge_badges_the_launcher_entry_and_asks_for_attention(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/badge.html")
        page = self.fixture.wait_for("badge-page", 20)
        self.assertEqual((page["set"], page["clear"]), ("function", "function"))
        # A frame of the page, even of the same origin, has none.
        self.assertEqual(self.fixture.wait_for("badge-frame", 10), {"set": "undefined", "clear": "undefined"})
        other = self.another_window_in_front()
        try:
            time.sleep(0.5)
            self.assertEqual(self.act("badge", contents=3), {"ok": True, "value": "undefined"})
            self.badge(3, True)
            wait_until(self.urgent, 10, "the urgency hint")
            xdotool("windowactivate", "--sync", self.program.window)
            wait_until(lambda: not self.urgent(), 10, "the urgency hint to clear on focus")
        finally:
            other.kill()
            other.wait()
        self.assertEqual(self.act("clear"), {"ok": True, "value": "undefined"})
        self.badge(0, False)

    def test_the_title_s_count_still_counts_and_comes_back_when_the_api_s_badge_is_cleared(self):
        self.act("title", title="(2) Badges")
        self.badge(2, True)
        self.act("badge", contents=5)
        self.badge(5, True)
        self.act("title", title="(4) Badges")  # behind the API's badge
        time.sleep(0.5)
        self.badge(5, True)
        self.act("clear")
        self.badge(4, True)
        self.act("title", title="Badges")
        self.badge(0, False)

    def test_what_the_api_refuses(self):
        self.assertEqual(self.act("badge", contents=-1), {"ok": False, "error": "TypeError: The badge is out of range."})
        self.assertFalse(self.act("badge", contents="x")["ok"])
        # Without a number: a badge with no count shown (the entry shows none), asked for all the same.
        self.assertEqual(self.act("badge"), {"ok": True, "value": "undefined"})
        self.act("badge", contents=0)  # 0 clears, as clearAppBadge does
        self.badge(0, False)

    def test_a_foreign_top_document_has_no_badge_api(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"/redirect?to=https://127.0.0.1:{self.port + 2}/badge.html")
        page = self.fixture.wait_for("badge-page", 20)
        self.assertEqual((page["origin"], page["set"]), (f"https://127.0.0.1:{self.port + 2}", "undefined"))
