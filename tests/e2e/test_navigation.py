"""Where the window goes: a script cannot send it to another origin or scheme, a link to another
site and a new window the user asked for open in the system's default handler (a stub that records
them), and the window stays on the service. A sign-in popup the service opens is a window of the
program (no bridge; it goes with its opener); the context menu is a chat client's.
"""
import subprocess
import time
import urllib.parse

from harness import ProgramTestCase, context_menu, geometry, opened, wait_until, xdotool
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
        log_before = len(self.stderr_text())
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
        log = self.stderr_text()[log_before:]
        self.assertIn(f"cancelled a navigation of the window to `{foreign}/landed.html", log)
        self.assertNotIn("the program's strip says so", log)

    def test_a_frame_moves_the_window_only_after_a_press_in_it(self):
        # A foreign frame's script sends the top frame to a page of the service (with its Referer, or
        # with none), to the program's local origin, or through the service's open redirect to a
        # foreign page: the window stays on its page. The user's press on the frame's target=_top
        # link to the service moves it, and so does the service page's own script.
        service, foreign = f"https://127.0.0.1:{self.port}", f"https://127.0.0.1:{self.port + 2}"
        steer = f"{foreign}/top-steer.html"
        log_before = len(self.stderr_text())
        for how, to in (("script", f"{service}/landed.html?from=frame-script"),
                        ("link", f"{service}/landed.html?from=frame-no-referrer"),
                        ("script", "shell://localhost/index.html"),
                        ("script", f"{service}/redirect?to={foreign}/landed.html?from=frame-redirect")):
            self.goto_service_page()
            self.fixture.act(action="frame", url=f"{steer}?how={how}&to={urllib.parse.quote(to, safe='')}")
            time.sleep(3.0)
            self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") in ("landed", "boot")],
                             [], to)
            self.fixture.act(action="call", command="plugin:window|title")  # the service page still answers
            self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"}, to)
        log = self.stderr_text()[log_before:]
        self.assertIn(f"cancelled a navigation of the window to `{service}/landed.html?from=frame-script`", log)
        self.assertIn(f"cancelled a navigation of the window to `{foreign}/landed.html?from=frame-redirect`", log)

        self.goto_service_page()
        self.fixture.act(action="frame", url=f"{steer}?policy=no-referrer&to={urllib.parse.quote(service + '/index.html?pressed', safe='')}")
        time.sleep(1.5)
        frame = self.mounted["foreign_frame"]
        self.click(frame["x"] + frame["w"] / 2, frame["y"] + frame["h"] / 2)
        self.fixture.wait_for("mounted", 20)  # the service page again, at the address the link gave
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"{service}/index.html?own-script")
        self.fixture.wait_for("mounted", 20)

    def test_a_flood_of_refusals_is_cut_to_the_one_limit(self):
        # A foreign frame asks for thousands of navigations that are refused in a few seconds: the log
        # gets at most the limit's ten lines a second and a count of the rest for each second, the
        # last count too (once its second is over, with no later line to bring it).
        log_before = len(self.stderr_text())
        self.goto_service_page()
        started = time.monotonic()
        self.fixture.act(action="frame", url=f"https://127.0.0.1:{self.port + 2}/refusals.html?service={self.port}")
        asked = self.fixture.wait_for("refusals-done", 30)["asked"]
        # Until the program's log has been quiet for longer than the limiter's second (a loaded
        # machine may still be turning the frame's questions down after the frame is done).
        quiet_since, size = time.monotonic(), len(self.stderr_text())
        while time.monotonic() - quiet_since < 2.5 and time.monotonic() - started < 60:
            time.sleep(0.2)
            if len(self.stderr_text()) != size:
                quiet_since, size = time.monotonic(), len(self.stderr_text())
        seconds = time.monotonic() - started
        lines = self.stderr_text()[log_before:].splitlines()
        refused = [line for line in lines if line.startswith("shell: cancelled a navigation to `ms-settings:flood")]
        counts = [int(line.split()[1]) for line in lines if line.endswith("more such lines left out in one second")]
        self.assertGreater(asked, 1000)
        self.assertGreater(len(refused) + sum(counts), 1000, "the flood did not reach the program")
        self.assertLessEqual(len(refused), 10 * (seconds + 2), f"{len(refused)} lines in {seconds:.1f} s")
        self.assertLessEqual(len(counts), seconds + 2)
        # The last second's count is written, with no later line to bring it: lines after the last
        # count are those of a second that left nothing out (fewer than its ten; a loaded machine
        # may turn the flood's last few down in a second of their own).
        last_count = max((i for i, line in enumerate(lines) if line.endswith("more such lines left out in one second")),
                         default=-1)
        trailing = [line for line in lines[last_count + 1:] if line in refused]
        self.assertLess(len(trailing), 10, lines[-3:])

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
        wait_until(lambda: f"a page of another origin ({foreign}); the program's strip says so and offers "
                           '"Back to Velmoran Chat"' in self.stderr_text(), 5, "the strip")
        _, _, width, _ = geometry(self.program.window)
        self.click(width - 30, 16)  # the strip's "Back to Velmoran Chat" button, at its right end
        type(self).mounted = self.fixture.wait_for("mounted", 20)
        self.assertEqual(self.mounted["parent"], "actions")
        self.assertLess(self.mounted["header"]["y"], 1)  # the strip is gone: the header is at the top again

    # Popups. These start from the service's sign-in page (fixture/popups.html).
    def open_sign_in_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/popups.html")
        page = self.fixture.wait_for("popups-page", 20)
        time.sleep(0.5)
        self.fixture.drain()
        return page

    @staticmethod
    def popup_windows():
        """The windows of the provider's page (a popup's title is its page's)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Sign in to the fixture provider$"],
                               capture_output=True, text=True).stdout.split()
        return found

    def test_a_sign_in_popup_hands_its_opener_a_token_and_closes(self):
        # The service's sign-in button opens the provider (another origin) in a popup of the program:
        # a framed window centred on the main one, with no bridge. The provider's page posts a token to
        # its opener and closes itself; the main window stays on the service all along.
        page = self.open_sign_in_page()
        before = len(opened(self.home))
        button = page["signin"]
        self.click(button["x"] + button["w"] / 2, button["y"] + button["h"] / 2)
        provider = self.fixture.wait_for("provider", 15)
        self.assertEqual(provider, {"origin": f"https://127.0.0.1:{self.port + 2}", "opener": True,
                                    "internals": "undefined", "api": "undefined", "handlers": 0,
                                    "shell": "undefined", "controls": False, "opener_internals": "blocked"})
        token = self.fixture.wait_for("token", 10)
        self.assertEqual(token, {"token": "t-signin", "origin": f"https://127.0.0.1:{self.port + 2}"})
        wait_until(lambda: not self.popup_windows(), 10, "the popup to close")
        self.assertIn("closed a popup window (its page closed it)", self.stderr_text())
        self.assertEqual(opened(self.home)[before:], [])
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "popups-page"], [])

    def test_a_reserved_popup_gets_its_address_and_hands_back_a_token(self):
        # window.open("about:blank", name, "width=…") while the click counts, then the address: the
        # popup shows once the service sends it somewhere, and the sign-in completes as above.
        page = self.open_sign_in_page()
        button = page["reserve"]
        self.click(button["x"] + button["w"] / 2, button["y"] + button["h"] / 2)
        self.assertEqual(self.fixture.wait_for("token", 15),
                         {"token": "t-reserved", "origin": f"https://127.0.0.1:{self.port + 2}"})
        wait_until(lambda: not self.popup_windows(), 10, "the popup to close")

    def test_only_a_popup_with_its_opener_opens_in_the_program(self):
        # window.open with only "popup": a popup of the program, its opener kept. Without features,
        # or with a size but "noopener" (nothing could be handed back): outside, and the view made
        # for it before the engine told its features loads nothing (the provider hears nothing).
        for shape, inside in (("popup", True), ("none", False), ("noopener", False)):
            self.fixture.drain()
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/shapes.html?{shape}")
            page = self.fixture.wait_for("shapes-page", 20)
            wait_until(lambda: not self.popup_windows(), 10, "the last popup to close with its opener")
            time.sleep(1.1)  # the limit of one a second on what opens outside
            before, requests = len(opened(self.home)), len(self.fixture.requests)
            button = page[shape]
            self.click(button["x"] + button["w"] / 2, button["y"] + button["h"] / 2)
            address = f"https://127.0.0.1:{self.port + 2}/signin.html?stay=1&shape={shape}"
            if inside:
                self.assertEqual(self.fixture.wait_for("provider", 15)["opener"], True, shape)
                wait_until(self.popup_windows, 10, "the popup window")
                self.assertEqual(opened(self.home)[before:], [], shape)
            else:
                wait_until(lambda: len(opened(self.home)) > before, 10, f"{shape}: the address to go outside")
                self.assertEqual(opened(self.home)[before:], [address], shape)
                time.sleep(1.0)
                self.assertEqual(self.popup_windows(), [], shape)
                self.assertNotIn((self.port + 2, address.split(str(self.port + 2))[1]),
                                 self.fixture.requests[requests:], shape)

    def test_a_stranger_or_a_script_without_a_click_gets_no_popup(self):
        # A foreign frame in the service page, clicked: no window of the program (the address may go
        # outside, as any other new window does). The service's script without a click: nothing.
        page = self.open_sign_in_page()
        time.sleep(1.1)  # the limit of one a second on what opens outside
        before = len(opened(self.home))
        frame = page["stranger"]
        self.click(frame["x"] + frame["w"] / 2, frame["y"] + frame["h"] / 2)
        wait_until(lambda: len(opened(self.home)) > before, 10, "the stranger's address to go outside")
        self.fixture.act(action="unasked")
        self.assertEqual(self.fixture.wait_for("unasked-done", 10), {"popup": False})
        time.sleep(2.0)
        self.assertEqual(opened(self.home)[before:], [f"https://127.0.0.1:{self.port + 2}/signin.html?token=stranger"])
        self.assertEqual(self.popup_windows(), [])
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "provider"], [])

    def test_a_popup_is_a_framed_window_on_the_main_one_and_goes_with_its_opener(self):
        # A popup stays until the document that opened it goes away: here the main window goes to
        # another page of the service.
        page = self.open_sign_in_page()
        button = page["stay"]
        self.click(button["x"] + button["w"] / 2, button["y"] + button["h"] / 2)
        self.fixture.wait_for("provider", 15)
        popup = wait_until(self.popup_windows, 10, "the popup window")[0]
        frame = subprocess.run(["xprop", "-id", popup, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
        left, right, top, bottom = (int(v) for v in frame.split("=")[1].split(","))
        self.assertGreater(top, 0, "the popup has the system's title bar")
        mx, my, mw, mh = geometry(self.program.window)
        px, py, pw, ph = geometry(popup)
        self.assertEqual((pw, ph), (520, 560), "the size asked for")
        self.assertLess(abs((px + pw / 2) - (mx + mw / 2)), 40, "centred on the main window")
        self.assertLess(abs((py + ph / 2) - (my + mh / 2)), 60, "centred on the main window")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/popups.html?again")
        self.fixture.wait_for("popups-page", 20)
        wait_until(lambda: not self.popup_windows(), 10, "the popup to close with its opener")
        self.assertIn("closed a popup window (the document that opened it went away)", self.stderr_text())

    def menu(self):
        return context_menu(self.program.process.pid)

    def right_click(self, x, y):
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + int(x)), str(wy + int(y)))
        time.sleep(0.1)
        xdotool("click", "3")

    def test_the_context_menu_is_a_chat_clients(self):
        # A link's menu: no Back, Forward, Stop or Reload, nothing that opens a window of the program;
        # its first item, "Open Link in Browser", hands the link to the system's default handler. The
        # page's background offers none of the browser's items. A page's own menu is left to it.
        page = self.open_sign_in_page()
        time.sleep(1.1)  # the limit of one a second on what opens outside
        before = len(opened(self.home))
        link = page["link"]
        self.right_click(link["x"] + 20, link["y"] + link["h"] / 2)
        offered = wait_until(self.menu, 10, "the link's menu")
        self.assertEqual(offered[0], "Open Link in Browser", offered)
        self.assertIn("Copy Link Location", offered)
        for gone in ("Back", "Forward", "Stop", "Reload", "Open Link", "Open Link in New Window"):
            self.assertNotIn(gone, offered)
        xdotool("key", "Down", "Return")
        wait_until(lambda: len(opened(self.home)) > before, 10, "the link to open in the browser")
        self.assertEqual(opened(self.home)[before:], [f"https://127.0.0.1:{self.port + 2}/plain.html?menu"])

        wait_until(lambda: self.menu() is None, 10, "the menu to close")
        self.right_click(page["signin"]["x"] + 400, page["signin"]["y"] + 10)  # the page's background
        offered = wait_until(self.menu, 10, "the page's menu")
        self.assertEqual(offered, ["Inspect Element"])  # developer extras: in this build
        xdotool("key", "Escape")
        wait_until(lambda: self.menu() is None, 10, "the menu to close")

        own = page["own"]
        self.right_click(own["x"] + 20, own["y"] + own["h"] / 2)
        self.fixture.wait_for("own-menu", 10)
        time.sleep(1.0)
        # The engine offers nothing of its own there.
        self.assertIsNone(self.menu())
        # And none of these right-clicks wrote to the log.
        self.assertNotIn("context menu", self.stderr_text())

    # Last: it closes the program.
    def test_the_main_windows_close_closes_its_popups(self):
        page = self.open_sign_in_page()
        button = page["stay"]
        self.click(button["x"] + button["w"] / 2, button["y"] + button["h"] / 2)
        self.fixture.wait_for("provider", 15)
        wait_until(self.popup_windows, 10, "the popup window")
        close = [b for b in page["controls"] if "lose" in b["title"]][0]
        self.click(close["x"] + close["w"] / 2, close["y"] + close["h"] / 2)
        wait_until(lambda: self.program.process.poll() is not None, 10, "the program to end")
        self.assertEqual(self.program.process.returncode, 0)
        self.assertEqual(self.popup_windows(), [])
