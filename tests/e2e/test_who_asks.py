"""Who asks: the window's page and the frames in it are told apart when they raise dialogs, ask for
the microphone or print, whatever the engine tells the program. A frame of another origin that the
service allowed the microphone (allow="microphone") never gets it on the service's answer; its
alerts, confirms and prompts are answered as dismissed and its print() does nothing; the page's own
dialogs name its origin, leave the window usable, and from the third within 10 s offer to stop. The
page's notifications reach the desktop as plain text, and a service worker's are shown too, their
click bringing the window forward.
"""
import subprocess
import time

from harness import ProgramTestCase, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


def windows_named(pattern):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], capture_output=True,
                          text=True).stdout.split()


def press_in(window, keys):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


class WhoAsks(ProgramTestCase):
    def service(self):
        return f"https://127.0.0.1:{self.port}"

    def open_asks_page(self, query=""):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"{self.service()}/asks.html{query}")
        self.fixture.wait_for("asks-ready", 20)
        # Both frames, the foreign one and the service's own, have their listeners.
        ready = lambda: {(e.get("data") or {}).get("origin") for e in self.fixture.events[self.fixture.seen:]
                         if e.get("name") == "frame-ready"}
        wait_until(lambda: len(ready()) == 2, 20, "both frames")

    def test_a_foreign_frame_gets_no_microphone_on_the_services_answer(self):
        self.open_asks_page()
        # The service asks: the question names the service's origin; the user allows it.
        self.fixture.act(action="top-media")
        shown = wait_until(lambda: windows_named("^Microphone and camera"), 15, "the question")
        self.assertIn(self.service(), xdotool("getwindowname", shown[0]))
        press_in(shown[0], ["alt+a"])
        self.assertEqual(self.fixture.wait_for("top-media", 15), {"result": "granted"})
        # The foreign frame asks next, with the service's allow="microphone": refused, and no
        # question in the service's name (the engine does not say who asks; a frame is no one known).
        self.fixture.act(action="frame", what="media")
        frame = self.fixture.wait_for("frame-media", 15)
        self.assertEqual(frame["result"], "refused: NotAllowedError")
        self.assertEqual(windows_named("^Microphone and camera"), [])
        # The service itself, asked again, keeps its answer without a question.
        self.fixture.drain()
        self.fixture.act(action="top-media")
        self.assertEqual(self.fixture.wait_for("top-media", 15), {"result": "granted"})
        # The limit: the engine does not say which frame asks, so even a frame of the service's own
        # origin cannot be told from a stranger's and is refused. (Last: the engine then refuses
        # the service's own further requests in this document itself, as it keeps refusals by origin.)
        self.fixture.drain()
        self.fixture.act(action="frame", what="media", own=True)
        own = self.fixture.wait_for("frame-media", 15)
        self.assertEqual(own, {"origin": self.service(), "result": "refused: NotAllowedError"})
        self.assertEqual(windows_named("^Microphone and camera"), [])

    def test_a_foreign_frames_dialogs_and_print_are_answered_as_dismissed(self):
        self.open_asks_page()
        self.fixture.act(action="frame", what="dialogs")
        # The page sees what a dismissed dialog answers; no dialog was on screen.
        self.assertEqual(self.fixture.wait_for("frame-dialogs", 15), {"confirm": False, "prompt": None})
        self.assertEqual(windows_named(" says$"), [])
        self.fixture.act(action="frame", what="print")
        self.fixture.wait_for("frame-printed", 15)
        time.sleep(1.0)
        self.assertEqual(windows_named("^Print"), [])
        self.assertIn("dismissed an alert that a frame or a page of another origin raised", self.stderr_text())

    def test_a_popup_of_the_service_s_origin_cannot_vouch_for_a_frame_of_the_window(self):
        # After the first test: the service's microphone answer is known ("granted"). A page of the
        # service's origin in a popup (without an opener, so that it runs the window's scripts)
        # claims every kind of call many times a second while the window's foreign frame raises its
        # dialogs and asks for the microphone: a claim counts only from the window's own view, so
        # the frame is still a stranger. The control: the window's top document's claims still count.
        self.open_asks_page("?vouch")
        self.click(120, 90)  # the press opens the popup
        self.fixture.wait_for("vouching", 20)
        time.sleep(0.5)
        self.fixture.act(action="frame", what="dialogs")
        shown = []
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if any(e.get("name") == "frame-dialogs" for e in self.fixture.events[self.fixture.seen:]):
                break
            for window in windows_named(" says$"):  # a dialog taken for the page's: dismissed, noted
                shown.append(xdotool("getwindowname", window))
                press_in(window, ["Escape"])
            time.sleep(0.3)
        self.assertEqual(shown, [])
        self.assertEqual(self.fixture.wait_for("frame-dialogs", 5), {"confirm": False, "prompt": None})
        self.fixture.act(action="frame", what="media")
        self.assertEqual(self.fixture.wait_for("frame-media", 15)["result"], "refused: NotAllowedError")
        self.assertEqual(windows_named("^Microphone and camera"), [])
        # The control, with the popup still vouching: the page's own request keeps the service's
        # answer, and its own confirm is shown in its name.
        self.fixture.act(action="top-media")
        self.assertEqual(self.fixture.wait_for("top-media", 15), {"result": "granted"})
        self.fixture.act(action="alerts", count=1)
        own = wait_until(lambda: windows_named(" says$"), 15, "the page's own confirm")
        self.assertEqual(xdotool("getwindowname", own[0]), f"{self.service()} says")
        press_in(own[0], ["Return"])
        self.assertEqual(self.fixture.wait_for("alerts-done", 15), {"answers": [True]})

    def test_the_pages_own_dialogs_name_it_leave_the_window_usable_and_offer_to_stop(self):
        self.open_asks_page()
        self.fixture.act(action="alerts", count=5)
        seen = []
        for number in (1, 2, 3):
            # Each answer lets the page's loop raise the next at once: a dialog not seen before.
            shown = wait_until(lambda: [w for w in windows_named(" says$") if w not in seen], 15,
                               f"the page's dialog {number}")
            seen.append(shown[0])
            self.assertEqual(xdotool("getwindowname", shown[0]), f"{self.service()} says")
            state = subprocess.run(["xprop", "-id", shown[0], "_NET_WM_STATE"], capture_output=True, text=True).stdout
            self.assertNotIn("MODAL", state)
            # The third within 10 s carries the offer; taking it dismisses this one and the rest.
            press_in(shown[0], ["Return"] if number < 3 else ["alt+s"])
        self.assertEqual(self.fixture.wait_for("alerts-done", 15), {"answers": [True, True, False, False, False]})
        self.assertEqual(windows_named(" says$"), [])

    def test_the_pages_own_question_before_leaving_is_asked(self):
        self.open_asks_page()
        self.fixture.act(action="guard")
        self.fixture.wait_for("guarded", 10)
        self.click(120, 90)  # the page has had the user's press, as the engine wants before it asks
        self.fixture.wait_for("pressed", 10)
        self.fixture.act(action="goto", url=f"{self.service()}/asks.html?left")
        shown = wait_until(lambda: windows_named(" says$"), 15, "the question before leaving")
        press_in(shown[0], ["Escape"])  # stay
        self.fixture.act(action="ping")
        self.assertEqual(self.fixture.wait_for("pong", 10), {"href": f"{self.service()}/asks.html"})
        self.fixture.act(action="goto", url=f"{self.service()}/asks.html?left")
        shown = wait_until(lambda: windows_named(" says$"), 15, "the question again")
        self.fixture.drain()
        press_in(shown[0], ["alt+l"])  # leave
        self.fixture.wait_for("asks-ready", 15)

    def test_the_service_prints_only_right_after_a_press_in_its_page(self):
        self.open_asks_page()
        self.fixture.act(action="print")
        self.fixture.wait_for("printed", 15)
        self.assertEqual(windows_named("^Print$"), [])
        self.fixture.drain()
        self.click(120, 90)
        self.fixture.wait_for("pressed", 10)
        self.fixture.act(action="print")
        shown = wait_until(lambda: windows_named("^Print$"), 15, "the print dialog")
        press_in(shown[0], ["Escape"])
        self.fixture.wait_for("printed", 15)

    def test_the_pages_notifications_reach_the_desktop_as_plain_text(self):
        self.goto_service_page()
        title = "<b>Mallory</b> \u202egnp.exe"
        body = '<a href="https://evil.example/">open</a> <img src="file:///etc/passwd"> <b>bold</b>\u202etxt.exe'
        self.fixture.act(action="notify", title=title, body=body)
        self.fixture.wait_for("notified", 10)
        shown = wait_until(lambda: [n for n in self.bus.notifications() if "Mallory" in n["summary"]], 10,
                           "the page's notification")
        self.assertEqual(shown[-1]["summary"], "<b>Mallory</b> gnp.exe")
        self.assertEqual(shown[-1]["body"], "&lt;a href=&quot;https://evil.example/&quot;&gt;open&lt;/a&gt; "
                                            "&lt;img src=&quot;file:///etc/passwd&quot;&gt; &lt;b&gt;bold&lt;/b&gt;txt.exe")
        # Its click still reaches the page.
        self.bus.invoke(shown[-1]["id"], "default")
        self.fixture.wait_for("notification-clicked", 10)

    def test_the_pages_notifications_carry_its_icon_of_its_own_origin(self):
        self.open_asks_page()
        # The engine loads the page's icon after the page: asked again until it has it.
        def with_icon():
            self.fixture.act(action="notify", title="With the page's icon", body="")
            time.sleep(0.5)
            return [n for n in self.bus.notifications("With the page's icon") if "image-data" in n["hints"]]
        shown = wait_until(with_icon, 15, "a notification with the page's icon")
        self.assertTrue(shown[-1]["hints"]["image-data"].startswith("(16, 16, 64, true, 8, 4, "),
                        shown[-1]["hints"]["image-data"][:40])

    def test_a_service_workers_notification_is_shown_and_its_click_brings_the_window_forward(self):
        self.open_asks_page()
        other = self.another_window_in_front()
        try:
            self.fixture.act(action="worker-notify", title="From the worker", body="a <i>new</i> message")
            self.assertEqual(self.fixture.wait_for("worker-notified", 20), {})
            shown = wait_until(lambda: self.bus.notifications("From the worker"), 10, "the worker's notification")
            self.assertEqual(shown[-1]["body"], "a &lt;i&gt;new&lt;/i&gt; message")  # text, as the page's
            self.assertNotEqual(xdotool("getactivewindow"), self.program.window)
            self.bus.invoke(shown[-1]["id"], "default")
            self.fixture.wait_for("worker-clicked", 10)
            wait_until(lambda: xdotool("getactivewindow") == self.program.window, 10, "the window to come forward")
        finally:
            other.kill()
            other.wait()
