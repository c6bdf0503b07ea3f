"""The window and its title bar as a user meets them: a frameless window of the record's size that
docks know by its class and icon, the controls the shell puts into the page's header (minimise,
maximise, close), double clicks and drags on the header, resizing by the edges, and the controls
coming back after a reload, a removed style sheet and a replaced header.

The tests run in the order written (load_tests) on one program: the first sees the window as it
starts; the last restarts the program and closes it.
"""
import os
import subprocess
import sys
import time

from harness import ProgramTestCase, Program, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class WindowAndTitleBar(ProgramTestCase):
    # First: the window as it starts, before any test has resized or moved it.
    def test_a_frameless_window_of_the_record_s_size_with_its_class_and_icon(self):
        x, y, w, h = geometry(self.program.window)
        self.assertEqual((w, h), (1280, 800))
        hints = subprocess.run(["xprop", "-id", self.program.window, "_MOTIF_WM_HINTS"], capture_output=True,
                               text=True).stdout
        # flags=2 (decorations given), decorations=0
        self.assertIn("0x2, 0x0, 0x0", hints)
        # Docks group it under its desktop entry by its class, and show its icon (the drawn one: the
        # program is not installed here).
        props = subprocess.run(["xprop", "-id", self.program.window, "WM_CLASS", "_NET_WM_ICON"], capture_output=True,
                               text=True).stdout
        self.assertIn('WM_CLASS(STRING) = "com.velmoran.chat", "com.velmoran.chat"', props)
        self.assertIn("_NET_WM_ICON(CARDINAL)", props)
        self.assertIn("Icon (64 x 64)", props)

    def test_the_maximise_button_toggles_and_its_click_stays_out_of_the_header(self):
        self.fixture.drain()
        self.click(*self.button_center(1))
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "the window to maximise")
        self.click(*self.button_center(1))
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "the window to restore")
        time.sleep(0.3)
        clicks = [e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "header-click"]
        self.assertEqual(clicks, [], "a button click reached the header's click listener")

    def test_a_double_click_on_the_header_itself_toggles_once(self):
        m = self.mounted
        x = (m["brand"]["x"] + m["brand"]["w"] + m["link"]["x"]) / 2
        y = m["header"]["y"] + m["header"]["h"] / 2
        time.sleep(1.0)
        self.click(x, y, double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "one toggle to maximise")
        time.sleep(1.0)  # a second toggle would have restored it by now
        self.assertEqual(geometry(self.program.window)[2], 1600)
        time.sleep(1.0)
        self.click(x, y, double=True)
        wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "one toggle to restore")

    def test_the_edges_resize_the_frameless_window(self):
        x, y, w, h = geometry(self.program.window)
        xdotool("mousemove", str(x + w - 2), str(y + h - 2))
        time.sleep(0.2)
        xdotool("mousedown", "1")
        time.sleep(0.2)
        for step in range(1, 6):
            xdotool("mousemove", str(x + w - 2 + 8 * step), str(y + h - 2 + 6 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        wait_until(lambda: geometry(self.program.window)[2] > w and geometry(self.program.window)[3] > h, 10,
                   "the window to grow by its corner")
        time.sleep(0.3)
        # Back to the record's size for the tests after this one.
        xdotool("windowsize", "--sync", self.program.window, "1280", "800")

    def test_a_double_click_on_the_header_toggles_and_a_drag_moves_the_window(self):
        brand = self.mounted["brand"]
        self.click(brand["x"] + 5, brand["y"] + brand["h"] / 2, double=True)
        wait_until(lambda: geometry(self.program.window)[2] == 1600, 10, "a double click to maximise")
        time.sleep(1.0)  # past the multi-click interval, or the next presses count on as clicks 3 and 4
        self.click(brand["x"] + 5, brand["y"] + brand["h"] / 2, double=True)
        try:
            wait_until(lambda: geometry(self.program.window)[2:] == (1280, 800), 10, "a double click to restore")
        except AssertionError:
            presses = [e["data"] for e in self.fixture.events if e.get("name") == "press"]
            raise AssertionError(f"still {geometry(self.program.window)} after a double click on the header; "
                                 f"presses seen: {presses}")
        time.sleep(0.5)
        x0, y0, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(x0 + int(brand["x"]) + 10), str(y0 + int(brand["y"] + brand["h"] / 2)))
        xdotool("mousedown", "1")
        time.sleep(0.3)
        for step in range(1, 11):
            xdotool("mousemove", str(x0 + int(brand["x"]) + 10 + 10 * step),
                    str(y0 + int(brand["y"] + brand["h"] / 2) + 5 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        wait_until(lambda: geometry(self.program.window)[0] != x0, 10, "the drag to move the window")

    def test_the_minimise_button_iconifies(self):
        self.click(*self.button_center(0))
        wait_until(self.hidden, 10, "the window to be minimised")
        xdotool("windowactivate", "--sync", self.program.window)
        time.sleep(0.5)

    def test_presses_on_the_header_s_own_controls_move_nothing(self):
        for name in ("link", "input", "search"):
            r = self.mounted[name]
            x0, y0, _, _ = geometry(self.program.window)
            xdotool("mousemove", str(x0 + int(r["x"] + r["w"] / 2)), str(y0 + int(r["y"] + r["h"] / 2)))
            xdotool("mousedown", "1")
            time.sleep(0.2)
            for step in range(1, 6):
                xdotool("mousemove", str(x0 + int(r["x"] + r["w"] / 2) + 12 * step),
                        str(y0 + int(r["y"] + r["h"] / 2) + 6 * step))
                time.sleep(0.05)
            xdotool("mouseup", "1")
            time.sleep(0.4)
            self.assertEqual(geometry(self.program.window)[:2], (x0, y0), name)

    def test_a_reload_brings_the_controls_back(self):
        self.fixture.drain()
        self.fixture.act(action="reload")
        mounted = self.fixture.wait_for("mounted", 20)
        self.assertEqual(mounted["parent"], "actions")
        type(self).mounted = mounted

    def test_a_removed_style_sheet_comes_back(self):
        self.fixture.drain()
        self.fixture.act(action="remove-styles")
        self.assertEqual(self.fixture.wait_for("styles-again", 10), {"present": True})

    def test_a_replaced_header_gets_fresh_controls(self):
        self.fixture.drain()
        self.fixture.act(action="replace-header")
        self.assertEqual(self.fixture.wait_for("header-replaced", 10), {"parent": "actions2"})

    def test_the_cost_of_a_titlebar_tick_on_a_large_page(self):
        # A figure, not a timed assertion: the cost of one mount step on a page of 5,000 elements.
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/tick.html")
        tick = self.fixture.wait_for("tick", 30)
        self.assertNotIn("error", tick)
        self.assertTrue(tick["controls"])
        print(f"titlebar tick on {tick['elements']} elements: {tick['mounted_header_first_us']:.2f} µs mounted "
              f"(header first), {tick['mounted_header_last_us']:.2f} µs mounted (header after its siblings), "
              f"{tick['no_header_us']:.2f} µs before the header exists", file=sys.stderr)

    # Last: it restarts the program (the page stored what it did on the first program's visits, in
    # this class's home) and ends it.
    def test_storage_survives_a_restart_and_the_close_button_ends_the_process_with_status_0(self):
        self.program.stop()  # start again on the service page
        with self.fixture.condition:
            self.fixture.actions.clear()
        type(self).program = Program(self.app, self.home)
        self.fixture.drain()
        type(self).mounted = self.fixture.wait_for("mounted", 30)
        visits = self.fixture.wait_for("visits", 10)
        self.assertGreaterEqual(visits["before"], 1, "local storage did not survive a restart")
        cookies = visits["cookies"].split("; ")
        self.assertIn("header_cookie=1", cookies, "a cookie set by a response header did not survive a restart")
        self.assertIn("script_cookie=1", cookies, "a cookie set by script did not survive a restart")
        shot = os.environ.get("E2E_SCREENSHOT")  # a picture of the window on the fixture page, on request
        if shot:
            time.sleep(1.5)  # let the page paint
            subprocess.run(["import", "-window", "root", shot], check=False)
        self.click(*self.button_center(2))
        self.program.process.wait(timeout=15)
        self.assertEqual(self.program.process.returncode, 0)
