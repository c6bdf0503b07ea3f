"""The page boundary at the engine's first question: what the user follows from the service page to
another site is opened outside before anything is requested (the other origin hears nothing, not
even a form's body); no other document makes the window's top document one of no origin (about:,
data:) or sends it to the program's own local origin; and, as far as the engine lets the program
know, a same-site frame's script that steers the window is refused only at the response.
"""
import time
import urllib.parse

from harness import ProgramTestCase, opened, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class FirstQuestion(ProgramTestCase):
    def open_first_page(self, query=""):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/first.html{query}")
        page = self.fixture.wait_for("first-page", 20)
        time.sleep(0.5)
        self.fixture.drain()
        return page

    def press(self, where):
        self.click(where["x"] + where["w"] / 2, where["y"] + where["h"] / 2)

    def assert_service_page_stayed(self, what):
        # The same document still answers, and it was never loaded again.
        self.fixture.act(action="call", command="plugin:window|title")
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"}, what)
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:]
                          if e.get("name") in ("first-page", "boot", "landed", "plain")], [], what)

    def foreign_requests(self, since_get, since_post):
        foreign = self.port + 2
        return ([path for port, path in self.fixture.requests[since_get:] if port == foreign] +
                [path for port, path in self.fixture.posts[since_post:] if port == foreign])

    def test_what_the_user_follows_to_another_site_opens_outside_unrequested(self):
        foreign = f"https://127.0.0.1:{self.port + 2}"
        for element, query in (("link", "first-link"), ("submit", "first-form"), ("noreferrer", "first-noreferrer")):
            page = self.open_first_page()
            gets, posts = len(self.fixture.requests), len(self.fixture.posts)
            want = f"{foreign}/plain.html?{query}"
            self.press(page[element])
            wait_until(lambda: want in opened(self.home), 10, f"{element}: the address to be opened outside")
            time.sleep(1.0)
            self.assertEqual(self.foreign_requests(gets, posts), [], element)
            self.assert_service_page_stayed(element)
        self.assertNotIn("s3cret", " ".join(opened(self.home)))
        # The control: the service's own link goes on in the window, and its request is counted.
        page = self.open_first_page()
        self.press(page["own"])
        self.fixture.wait_for("first-page", 15)
        self.assertIn((self.port, "/first.html?own"), self.fixture.requests)

    def test_no_other_document_makes_the_top_document_one_of_no_origin(self):
        # A foreign frame's script, or the user's press on its target=_top link, sends the window to
        # about:blank, about:srcdoc or a data: document: the service page stays.
        steer = f"https://127.0.0.1:{self.port + 2}/top-steer.html"
        data = "data:text/html,<title>Velmoran Chat</title>gone"
        for how, to in (("script", "about:blank"), ("script", data), ("press", "about:blank"),
                        ("press", "about:srcdoc")):
            frame = f"{steer}?how={how}&to={urllib.parse.quote(to, safe='')}"
            page = self.open_first_page("?frame=" + urllib.parse.quote(frame, safe=""))
            time.sleep(1.0)
            if how == "press":
                self.press(page["frame"])
            time.sleep(2.0)
            self.assert_service_page_stayed(f"{how} {to}")
        # A foreign popup's script that sends its opener to about:blank: the engine commits such a
        # document at once, and nothing in its question tells the program that it is the window's
        # top frame and not the popup's own frame; the program puts the service's page back at once
        # (it loads again), never leaving the window on it.
        log_before = len(self.stderr_text())
        page = self.open_first_page("?opener-to=about%3Ablank")
        time.sleep(1.0)
        self.press(page["popup"])
        self.fixture.wait_for("first-page", 15)
        self.assertIn("left a document of no origin in the window: `about:blank`", self.stderr_text()[log_before:])
        time.sleep(1.0)
        self.fixture.drain()
        self.assert_service_page_stayed("popup")

    def test_a_frame_s_press_never_sends_the_window_to_the_program_s_own_origin(self):
        steer = f"https://127.0.0.1:{self.port + 2}/top-steer.html"
        log_before = len(self.stderr_text())
        for to in ("shell://localhost/index.html", "shell://localhost/no-such-page"):
            frame = f"{steer}?how=press&to={urllib.parse.quote(to, safe='')}"
            page = self.open_first_page("?frame=" + urllib.parse.quote(frame, safe=""))
            time.sleep(1.0)
            self.press(page["frame"])
            time.sleep(2.0)
            self.assert_service_page_stayed(to)
        self.assertIn("cancelled a navigation to `shell://localhost/no-such-page`", self.stderr_text()[log_before:])

    def test_a_popup_of_the_service_s_origin_is_a_stranger_to_the_bridge(self):
        # The service's own page in a popup: no bridge, no title bar, no handler. One that lets go of
        # its opener first, so that its next document gets the window's scripts, never gets the
        # window's call key: its call waits and is never sent, and nothing is taken for the main
        # window's (which would minimise it).
        for query, want in (("probe", {"internals": "undefined", "api": "undefined", "shell": "undefined",
                                       "controls": False, "minimize": "no bridge"}),
                            ("sever=1", {"internals": "object", "api": "object", "shell": "undefined",
                                         "controls": True, "minimize": "unanswered"})):
            page = self.open_first_page("?popup=" + urllib.parse.quote(query, safe=""))
            self.press(page["popup"])
            probe = self.fixture.wait_for("popup-probe", 20)
            time.sleep(1.0)
            self.assertEqual(probe, want, query)
            self.assertFalse(self.hidden(), f"{query}: a popup's call minimised the main window")

    def test_a_stranger_never_takes_the_service_s_popup_slots(self):
        # A foreign frame without a Referer asks for three blank popups on one click; the service's
        # own sign-in popup right after still opens.
        hog = f"https://127.0.0.1:{self.port + 2}/hog-frame.html"
        page = self.open_first_page("?popup=probe&frame=" + urllib.parse.quote(hog, safe=""))
        time.sleep(1.0)
        self.press(page["frame"])
        time.sleep(1.0)
        self.press(page["popup"])
        self.assertEqual(self.fixture.wait_for("popup-probe", 20)["minimize"], "no bridge")

    def test_a_same_site_frame_s_script_is_refused_only_at_the_response(self):
        # What the engine leaves undecidable early: a frame of another port of the service's host
        # sets top.location with no press. The engine's question does not say which frame asks, and
        # this one reads as the frame's own navigation, so it goes on: the frame's request reaches
        # its server and the engine stops the service page's request in flight; the response is
        # refused, and the window stays on the service page.
        steer = f"https://127.0.0.1:{self.port + 2}/top-steer.html"
        to = f"https://127.0.0.1:{self.port + 2}/landed.html?from=same-site-frame"
        frame = f"{steer}?how=script&to={urllib.parse.quote(to, safe='')}"
        gets = len(self.fixture.requests)
        self.open_first_page("?inflight=2500&frame=" + urllib.parse.quote(frame, safe=""))
        wait_until(lambda: (self.port + 2, "/landed.html?from=same-site-frame") in self.fixture.requests[gets:], 10,
                   "the frame's request")
        time.sleep(3.5)
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "inflight"
                          and e["data"].get("ok")], [], "the engine no longer stops the page's loads")
        self.assertIn("cancelled a navigation of the window to `" + to + "`", self.stderr_text())
        self.assert_service_page_stayed("same-site frame")

    # Last: it leaves the window on a foreign page.
    def test_only_the_window_s_own_documents_set_the_badge(self):
        # The service's own title sets the badge (the control); then the service's open redirect
        # leads the window to a foreign page whose title carries a count: the badge does not follow.
        self.goto_service_page()
        self.fixture.act(action="title", title="(5) Velmoran Chat fixture")
        wait_until(lambda: 5 in [p.get("count") for p in self.bus.launcher() if "count" in p], 10, "the badge")
        foreign = f"https://127.0.0.1:{self.port + 2}/foreign-badge.html"
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/redirect?to={urllib.parse.quote(foreign, safe='')}")
        self.assertEqual(self.fixture.wait_for("badge-page", 20), {"origin": f"https://127.0.0.1:{self.port + 2}"})
        time.sleep(1.0)
        counts = [p.get("count") for p in self.bus.launcher() if "count" in p]
        self.assertNotIn(42, counts)
        self.assertNotIn(43, counts)
