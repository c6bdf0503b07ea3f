"""Attention and notifications: unread messages badge the launcher entry and ask for attention while
the window is behind another, and a click on one of the page's notifications brings the window
forward.
"""
import subprocess
import time

from harness import ProgramTestCase, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class AttentionAndNotifications(ProgramTestCase):
    def test_unread_messages_ask_for_attention_while_the_window_is_in_the_background(self):
        self.goto_service_page()
        urgent = lambda: "urgency" in subprocess.run(["xprop", "-id", self.program.window, "WM_HINTS"],
                                                     capture_output=True, text=True).stdout.lower()
        other = self.another_window_in_front()
        try:
            time.sleep(0.5)
            self.fixture.act(action="title", title="(3) Velmoran Chat fixture")
            wait_until(urgent, 10, "the urgency hint")
            # The badge, and the launcher entry's urgent mark (docks show it; on Wayland it is the
            # entry's one way to ask).
            want = {"count": 3, "count-visible": True, "progress": 0.0, "progress-visible": False, "urgent": True}
            wait_until(lambda: self.bus.launcher()[-1:] == [want], 5, "the badge and the urgent mark")
            self.assertEqual(xdotool("getwindowname", self.program.window), "Velmoran Chat")
            xdotool("windowactivate", "--sync", self.program.window)
            wait_until(lambda: not urgent(), 10, "the urgency hint to clear on focus")
            wait_until(lambda: self.bus.launcher()[-1]["urgent"] is False, 5, "the urgent mark to clear on focus")
            # A count that rises while the window has the focus asks for nothing.
            self.fixture.act(action="title", title="(4) Velmoran Chat fixture")
            time.sleep(1.0)
            self.assertFalse(urgent())
        finally:
            other.kill()
            other.wait()
            self.fixture.act(action="title", title="Velmoran Chat fixture")
        wait_until(lambda: self.bus.launcher()[-1]["count-visible"] is False, 5, "the badge to go with the count")

    def test_a_click_on_a_notification_of_the_page_brings_the_window_forward(self):
        self.goto_service_page()
        other = self.another_window_in_front()
        try:
            self.fixture.act(action="notify", title="New message", body="from the fixture")
            self.assertEqual(self.fixture.wait_for("notified", 10), {"permission": "granted"})
            shown = wait_until(lambda: self.bus.notifications("New message"), 10, "the page's notification")
            self.assertEqual(shown[-1]["body"], "from the fixture")
            self.assertNotEqual(xdotool("getactivewindow"), self.program.window)
            # The server hands on the token of the click: the window comes forward with it (on X11 the
            # window's startup id, which the window manager reads).
            self.bus.invoke(shown[-1]["id"], "default", token="e2e-click-token")
            self.fixture.wait_for("notification-clicked", 10)
            wait_until(lambda: xdotool("getactivewindow") == self.program.window, 10, "the window to come forward")
            startup = subprocess.run(["xprop", "-id", self.program.window, "_NET_STARTUP_ID"],
                                     capture_output=True, text=True).stdout
            self.assertIn('"e2e-click-token"', startup)
        finally:
            other.kill()
            other.wait()
