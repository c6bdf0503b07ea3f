"""The program's own title bar: a page of the service without the header that carries the window
controls gets a thin bar above it, drawn by the program, that moves, maximises, minimises and closes
the window; it goes when the page's header appears and comes back when the header goes; a page that
shows nothing at all gets it too. The controls, the program's and the header's, as a screen reader
and the keyboard meet them (the accessibility tree), and the program's dialogs named by their titles.

The tests run in the order written (load_tests) on one program: the first goes to a page with a
light header, the next to the page without the header; the last closes the window from the bar.
"""
import subprocess
import time

import accessibility
from harness import ProgramTestCase, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

SHOWN = "the program's title bar shows"
HIDDEN = "the program's title bar is hidden"
BAR = 32  # the bar's height


class OwnTitleBar(ProgramTestCase):
    def nodes(self, role=None, name=None):
        return accessibility.find(accessibility.tree(self.program.process.pid), role, name)

    def count(self, line):
        return self.stderr_text().count(line)

    def at_bar(self, from_right=None, x=200):
        """A point of the bar in screen coordinates: `x` from the left, or `from_right` from the right."""
        wx, wy, w, _ = geometry(self.program.window)
        return (wx + w - from_right if from_right is not None else wx + x), wy + BAR // 2

    def press_on_bar(self, x, y, double=False):
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.1)
        if double:
            xdotool("mousedown", "1", "sleep", "0.1", "mouseup", "1", "sleep", "0.06", "mousedown", "1", "sleep", "0.1",
                    "mouseup", "1")
        else:
            xdotool("click", "1")

    # First, on a page with its header: no bar of the program's, the page's own controls.
    def test_on_a_light_header_the_controls_stand_out_show_the_keyboard_s_focus_and_say_restore(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/light-header.html")
        m = self.fixture.wait_for("light-mounted", 20)
        ground = m["header"]["background"]
        self.assertEqual(ground, "rgb(255, 255, 255)")
        for looks in m["looks"]:
            self.assertNotEqual(looks["color"], ground, m)
        self.assertNotEqual(m["divider"], ground)
        # Hovered: the icon stays visible, on a ground that shows.
        b = m["buttons"][0]
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + int(b["x"] + b["w"] / 2)), str(wy + int(b["y"] + b["h"] / 2)))
        hovered = self.fixture.wait_for("hovered", 10)
        self.assertEqual(hovered["index"], 0)
        self.assertNotEqual(hovered["looks"]["color"], ground, hovered)
        self.assertNotEqual(hovered["looks"]["background"], ground, hovered)
        # Reached by the keyboard: Tab from the field before them, with a visible ring.
        before = m["before"]
        self.click(before["x"] + 10, before["y"] + before["h"] / 2)
        time.sleep(0.3)
        xdotool("key", "Tab")
        focused = self.fixture.wait_for("focused", 10)
        self.assertEqual((focused["index"], focused["title"]), (0, "Minimize"))
        self.assertNotEqual(focused["looks"]["outline"], "none", focused)
        self.assertNotEqual(focused["looks"]["outline_color"], ground, focused)
        # A screen reader hears the same: the named buttons, the focus on the first.
        minimise = wait_until(lambda: [n for n in self.nodes("push button", "Minimize") if "focused" in n["states"]],
                              10, "the focused Minimize button in the accessibility tree")
        self.assertEqual(len(minimise), 1)
        self.assertTrue(self.nodes("push button", "Maximize") and self.nodes("push button", "Close"))
        # The maximise control says what it does: Restore while the window is maximised.
        middle = m["buttons"][1]
        from_right = 1280 - (middle["x"] + middle["w"] / 2)
        self.fixture.drain()
        self.click(1280 - from_right, middle["y"] + middle["h"] / 2)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "the window to maximise")
        resized = wait_until(lambda: [e["data"] for e in self.fixture.events[self.fixture.seen:]
                                      if e.get("name") == "light-resize" and e["data"]["w"] == 1600], 10, "the page")
        self.assertEqual((resized[-1]["title"], resized[-1]["label"]), ("Restore", "Restore"))
        wait_until(lambda: self.nodes("push button", "Restore"), 10, "Restore in the accessibility tree")
        self.fixture.drain()
        self.click(1600 - from_right, middle["y"] + middle["h"] / 2)
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the window to restore")
        resized = wait_until(lambda: [e["data"] for e in self.fixture.events[self.fixture.seen:]
                                      if e.get("name") == "light-resize" and e["data"]["w"] == 1280], 10, "the page")
        self.assertEqual(resized[-1]["title"], "Maximize")

    def test_a_page_without_the_header_gets_the_program_s_bar_above_it(self):
        self.assertEqual(self.count(SHOWN), 0, "the service page has its header: no bar")
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/no-header.html")
        loaded = self.fixture.wait_for("no-header-loaded", 20)
        wait_until(lambda: self.count(SHOWN) == 1, 10, "the program's bar")
        # The page is below the bar, not under it.
        self.assertEqual(self.fixture.wait_for("no-header-resize", 10), {"w": 1280, "h": 800 - BAR})
        # The bar's controls are named for a screen reader, shown, and reached by the keyboard.
        for name in ("Minimize", "Maximize", "Close"):
            found = [n for n in self.nodes("push button", name) if "showing" in n["states"]]
            self.assertEqual(len(found), 1, name)
            self.assertIn("focusable", found[0]["states"], name)
        self.assertTrue([n for n in self.nodes("label", "Velmoran Chat") if "showing" in n["states"]],
                        "the window's title on the bar")
        # F6 takes the keyboard from the page to the bar (Tab then moves along it), and back.
        field = loaded["field"]
        xdotool("windowactivate", "--sync", self.program.window)
        self.click(field["x"] + 10, BAR + field["y"] + field["h"] / 2)
        time.sleep(0.3)
        focused = lambda role, name: [n for n in self.nodes(role, name) if "focused" in n["states"]]
        xdotool("key", "F6")
        wait_until(lambda: focused("push button", "Minimize"), 10, "the keyboard's focus on the bar's Minimize")
        xdotool("key", "Tab")
        wait_until(lambda: focused("push button", "Maximize"), 10, "the keyboard's focus on the bar's Maximize")
        xdotool("key", "F6")
        wait_until(lambda: focused("entry", None), 10, "the keyboard's focus back in the page's field")

    def test_a_drag_on_the_bar_moves_the_window(self):
        x0, y0, _, _ = geometry(self.program.window)
        x, y = self.at_bar(x=300)
        xdotool("mousemove", str(x), str(y))
        xdotool("mousedown", "1")
        time.sleep(0.3)
        for step in range(1, 11):
            xdotool("mousemove", str(x + 10 * step), str(y + 5 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        wait_until(lambda: geometry(self.program.window)[:2] != (x0, y0), 10, "the drag to move the window")

    def test_a_double_click_on_the_bar_and_its_maximise_button_toggle(self):
        time.sleep(1.0)  # past the multi-click interval of the drag before
        self.press_on_bar(*self.at_bar(x=300), double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "a double click to maximise")
        time.sleep(1.0)
        self.press_on_bar(*self.at_bar(x=300), double=True)
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "a double click to restore")
        time.sleep(1.0)
        self.press_on_bar(*self.at_bar(x=300), double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "a double click to maximise again")
        time.sleep(1.0)
        self.press_on_bar(*self.at_bar(from_right=54))
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the button to restore")
        time.sleep(0.5)
        self.press_on_bar(*self.at_bar(from_right=54))
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "the button to maximise")
        # Maximised, the middle button is Restore (its name and its tooltip).
        wait_until(lambda: [n for n in self.nodes("push button", "Restore") if "showing" in n["states"]], 10,
                   "Restore on the bar")
        time.sleep(0.5)
        self.press_on_bar(*self.at_bar(from_right=54))
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the button to restore again")

    def test_the_minimise_button_iconifies(self):
        time.sleep(0.5)
        self.press_on_bar(*self.at_bar(from_right=90))
        wait_until(self.hidden, 10, "the window to be minimised")
        xdotool("windowactivate", "--sync", self.program.window)
        time.sleep(0.5)

    def test_the_bar_goes_when_the_header_appears_and_comes_back_when_it_goes(self):
        self.fixture.drain()
        self.fixture.act(action="add-header")
        self.fixture.wait_for("header-added", 10)
        wait_until(lambda: self.count(HIDDEN) == 1, 10, "the bar to go")
        self.assertEqual(self.fixture.wait_for("no-header-resize", 10)["h"], 800)
        self.fixture.drain()
        self.fixture.act(action="remove-header")
        self.fixture.wait_for("header-removed", 10)
        wait_until(lambda: self.count(SHOWN) == 2, 10, "the bar to come back")

    def test_a_popup_s_header_never_takes_the_window_s_bar_away(self):
        # After the one before: the bar shows over the page without the header. That page opens a
        # page of the service's origin, with its header, in a popup, whose view runs the window's
        # scripts and posts to the same handlers: the bar stays, the window's page has no header.
        # (The next test's page closes the popup.)
        shown = self.count(SHOWN)
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/no-header.html")
        popup = self.fixture.wait_for("no-header-loaded", 20)["popup"]
        wait_until(lambda: self.count(SHOWN) > shown, 10, "the bar over the page without the header")
        hidden = self.count(HIDDEN)  # (the commit hid it until the page had loaded)
        self.click(popup["x"] + popup["w"] / 2, BAR + popup["y"] + popup["h"] / 2)
        self.fixture.wait_for("popup-probe", 20)  # the popup's page has loaded and run
        time.sleep(1.5)
        self.assertEqual(self.count(HIDDEN), hidden, "the popup's header took the window's bar away")

    def test_the_question_about_several_files_is_named_by_its_title(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/downloads.html")
        self.fixture.wait_for("downloads-page", 20)
        self.fixture.act(action="downloads", names=["named-a.txt", "named-b.txt", "named-c.txt"])
        shown = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                                   "^Save several files\\?$"], capture_output=True,
                                                  text=True).stdout.split(), 15, "the question")
        try:
            dialogs = wait_until(lambda: [n for n in accessibility.tree(self.program.process.pid)
                                          if n["depth"] == 1 and n["role"] in ("alert", "dialog")], 10, "the dialog")
            self.assertEqual([n["name"] for n in dialogs], ["Save several files?"])
        finally:
            xdotool("windowactivate", "--sync", shown[0])
            time.sleep(0.3)
            xdotool("key", "--clearmodifiers", "alt+d")
        shown = self.count(SHOWN)
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/no-header.html")
        self.fixture.wait_for("no-header-loaded", 20)
        wait_until(lambda: self.count(SHOWN) > shown, 10, "the bar over the page without the header")

    # Last: the blank page has no way back, and the bar's close button ends the program.
    def test_a_blank_page_gets_the_bar_and_its_close_button_ends_the_process_with_status_0(self):
        hidden = self.count(HIDDEN)
        self.fixture.act(action="add-header")  # so that the blank page's bar is its own
        wait_until(lambda: self.count(HIDDEN) == hidden + 1, 10, "the bar to go")
        shown = self.count(SHOWN)
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/blank.html")
        wait_until(lambda: self.count(SHOWN) == shown + 1, 15, "the bar over a blank page")
        time.sleep(0.5)
        self.press_on_bar(*self.at_bar(from_right=18))
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)
