"""The boundary between the page and native code: only the top document of the service gets the
bridge and the title bar, the access policy answers its calls, and every attack on the boundary
fails (frames of both origins, a page script posting to the native handler, a flood of 100,000
calls, a nesting bomb, replaced built-ins, a foreign page racing a load of the service or asking
for permissions, listeners outliving their document).

The tests run in the order written (load_tests) on one program: the first four read what the first
page reported; the flood's memory measures read the flood test's figures.
"""
import os
import subprocess
import sys
import time

from harness import ProgramTestCase, memory_kib, skip_under_asan, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class PageBoundary(ProgramTestCase):
    def test_the_top_document_gets_the_bridge_and_the_titlebar(self):
        self.assertEqual(self.boot["internals"], "object")
        self.assertEqual(self.boot["api"], "object")
        self.assertFalse(self.boot["styles_before_mount"])
        self.assertEqual(self.mounted["parent"], "actions")
        self.assertTrue(self.mounted["styles"])
        self.assertTrue(self.mounted["marker"])
        self.assertEqual(self.mounted["titles"], ["Minimize", "Maximize", "Close"])

    def test_the_access_policy_answers_the_page_s_calls(self):
        m = self.mounted
        self.assertEqual(m["maximize"], {"ok": False, "error": "Command plugin:window|maximize not allowed by ACL"})
        self.assertEqual(m["exit"], {"ok": False, "error": "Command plugin:app|exit not allowed by ACL"})
        self.assertEqual(m["log"], {"ok": False, "error": "Command plugin:log|log not allowed by ACL"})
        self.assertEqual(m["unknown"], {"ok": False, "error": "Command no_such_command not allowed by ACL"})
        self.assertEqual(m["image"], {"ok": False, "error": "Command new not found"})
        self.assertEqual(m["is_maximized"], {"ok": True, "value": False})
        self.assertEqual(m["inner_size"], {"ok": True, "value": {"width": 1280, "height": 800}})
        self.assertEqual(m["title"], {"ok": True, "value": "Velmoran Chat"})

    # Before any test leaves the first page: this one and the next read what its frames reported.
    def test_subframes_get_neither_titlebar_nor_bridge_nor_a_way_to_native(self):
        reports = [self.fixture.wait_for("frame", 10, any_time=True)]
        deadline = time.monotonic() + 10
        while len(reports) < 2 and time.monotonic() < deadline:
            reports = [e["data"] for e in self.fixture.events if e.get("name") == "frame"]
            time.sleep(0.1)
        origins = sorted(r["origin"] for r in reports)
        self.assertEqual(origins, [f"https://127.0.0.1:{self.port}", f"https://127.0.0.1:{self.port + 2}"])
        for r in reports:
            self.assertEqual((r["styles"], r["controls"], r["internals"], r["api"], r["handler"], r["port_answered"]),
                             (False, False, "undefined", "undefined", False, False), r["origin"])
        self.assertIn(next(r for r in reports if r["origin"].endswith(str(self.port + 2)))["parent_internals"],
                      ("blocked", "undefined"))
        self.assertFalse(self.hidden(), "a frame's call reached the window")

    def test_no_page_script_can_post_to_native_code(self):
        # The message handler lives in the shell's own script world: the page's world has none.
        nokey = self.fixture.wait_for("nokey", 10, any_time=True)
        self.assertEqual(nokey, {"handler": False, "settled": False})

    # The flood, then the two memory measures after it, in this order: they read the figures this
    # test keeps on the class, and the second flood runs in the page the first one left.
    def test_a_flood_of_calls_settles_right_and_leaves_the_window_responsive(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/flood.html")
        self.fixture.wait_for("flood-ready", 20)
        time.sleep(0.5)
        parts_before = {}
        before = memory_kib(self.program.process.pid, parts_before)
        self.fixture.wait_for("flood-start", 10)
        time.sleep(0.3)
        clicked_at = time.time()
        self.click(400, 340)
        ping = self.fixture.wait_for("ping", 10)
        answered_after = ping["at"] / 1000.0 - clicked_at
        flood = self.fixture.wait_for("flood", 240)
        time.sleep(3)
        parts_after = {}
        after = memory_kib(self.program.process.pid, parts_after)
        print(f"flood: {flood['ms']} ms for 100000 calls; click answered after {answered_after:.3f} s; "
              f"PSS {before} KiB before, {after} KiB after ({(after - before) * 100.0 / before:+.1f}%); "
              f"per process, KiB before -> after: "
              + ", ".join(f"{name} {parts_before.get(name, 0)} -> {kib}" for name, kib in parts_after.items()),
              file=sys.stderr)
        type(self).flood_memory = (before, after)
        type(self).flood_parts = (parts_before, parts_after)
        counts = flood["counts"]
        self.assertEqual(counts, {"granted_ok": 33334, "granted_wrong": 0, "refused_ok": 33333, "refused_wrong": 0,
                                  "nested_ok": 33333, "nested_wrong": 0})
        # Answered in about 0.13 s, and once in 1.04 s on a machine busy with three more suites;
        # behind the flood (as before the page kept its own queue) it waited 10 to 30 s.
        self.assertLess(answered_after, 3.0)
        # The engine lets go of its script context for messages some seconds after the last one; the
        # program once crashed then.
        time.sleep(12)
        self.assertIsNone(self.program.process.poll(), "the program ended after the flood: " + self.stderr_text()[-3000:])
        self.fixture.act(action="call", command="plugin:window|is_maximized")
        called = self.fixture.wait_for("called", 10)
        self.assertTrue(called["ok"])
        self.assertIn(called["value"], (True, False))

    @skip_under_asan
    def test_memory_returns_after_the_flood(self):
        # Our own process comes back to within 10% of its level before the flood. The web process
        # keeps pages of its script heap after the burst (it hands them back only under memory
        # pressure, or when the page goes): about 120 MB of its own, every time. The tree's PSS
        # around it moves with what else runs on the machine (shared pages are split among fewer or
        # more programs): measured +80 to +190 MB, 9 to 110% of a level before that itself ranged
        # from 128 to 172 MB. So the tree's ceiling is on its growth, and only catches a runaway.
        before, after = getattr(type(self), "flood_memory", (0, 0))
        parts_before, parts_after = getattr(type(self), "flood_parts", ({}, {}))
        self.assertGreater(before, 0)
        self.assertLess(parts_after["velmoran-chat"], parts_before["velmoran-chat"] * 1.10,
                        "the program's own memory did not come back after the flood")
        self.assertLess(after - before, 256 * 1024, "the process tree's memory did not come back after the flood")

    @skip_under_asan
    def test_a_second_flood_adds_little_and_leaving_the_page_gives_the_memory_back(self):
        # A leak on our side shows as growth per flood: a second flood of the same size in the same
        # page may add at most 20 MB to our own process (measured: under 2 MB). The engine's script
        # heap in the web process grows and shrinks with its collector's timing (the same test
        # measured the tree +2 MB once and +138 MB another time), so the tree is printed, not bounded.
        # Leaving the page brings our process back to within 10% of its level before the first flood.
        parts_before_floods = getattr(type(self), "flood_parts", ({}, {}))[0]
        self.assertIn("velmoran-chat", parts_before_floods)
        parts_first = {}
        first = memory_kib(self.program.process.pid, parts_first)
        self.fixture.drain()
        self.fixture.act(action="flood")
        flood = self.fixture.wait_for("flood", 240)
        self.assertEqual(flood["counts"]["granted_ok"] + flood["counts"]["refused_ok"] + flood["counts"]["nested_ok"],
                         100000)
        time.sleep(3)
        parts_second = {}
        second = memory_kib(self.program.process.pid, parts_second)
        self.goto_service_page()
        time.sleep(3)
        parts = {}
        memory_kib(self.program.process.pid, parts)
        print(f"second flood: tree PSS {first} -> {second} KiB ({(second - first) / 1024:+.1f} MB); per process, "
              "KiB: " + ", ".join(f"{name} {parts_first.get(name, 0)} -> {kib}" for name, kib in parts_second.items())
              + f"; our process {parts_before_floods['velmoran-chat']} KiB before the floods, "
              f"{parts['velmoran-chat']} KiB after leaving the page", file=sys.stderr)
        self.assertLess(parts_second["velmoran-chat"] - parts_first["velmoran-chat"], 20 * 1024,
                        "the second flood grew our process: a leak per flood")
        self.assertLess(parts["velmoran-chat"], parts_before_floods["velmoran-chat"] * 1.10,
                        "our process did not come back after leaving the flooded page")

    def test_a_nesting_bomb_is_refused_and_the_program_lives_on(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/bomb.html")
        bomb = self.fixture.wait_for("bomb", 30)
        self.assertFalse(bomb["handler"])
        self.assertFalse(bomb["bomb"]["ok"])
        # Serialised by the page and refused by native code, or too deep for the page to serialise.
        self.assertTrue(bomb["bomb"]["error"] == "the call's arguments are too deeply nested"
                        or bomb["bomb"]["error"].startswith("the arguments cannot be sent"), bomb["bomb"])
        self.assertTrue(bomb["after"]["ok"], bomb["after"])
        self.assertIn(bomb["after"]["value"], (True, False))
        self.assertIsNone(self.program.process.poll())

    def test_a_page_that_replaces_built_ins_gets_answers_and_never_the_key(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/theft.html")
        theft = self.fixture.wait_for("theft", 60)
        self.assertEqual(theft["results"], {"granted": 1500, "granted_wrong": 0, "refused": 1, "refused_wrong": 0})
        self.assertEqual(theft["leaks"], [])
        self.assertGreater(theft["seen"], 1500)  # the overrides were called, and saw nothing

    def test_a_foreign_page_racing_a_load_of_the_service_is_never_admitted_as_it(self):
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"/redirect?to=https://127.0.0.1:{self.port + 2}/race.html")
        page = self.fixture.wait_for("race-page", 20)
        # A page of another origin gets no bridge at all now; its calls could go nowhere.
        self.assertEqual(page, {"internals": "undefined", "handler": False})
        self.fixture.wait_for("mounted", 30)  # the service page came back
        calls = [e["data"] for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "race-call"]
        self.assertGreater(len(calls), 1)
        self.assertEqual([c for c in calls if c["ok"] or c["error"] not in (
            "Command plugin:window|is_maximized not allowed by ACL",
            "the calling document is not the page the window shows", "no bridge")], [])

    def test_a_foreign_page_asking_for_permissions_during_a_load_is_refused(self):
        self.goto_service_page()
        self.fixture.act(action="goto", url=f"/redirect?to=https://127.0.0.1:{self.port + 2}/permission.html")
        permission = self.fixture.wait_for("permission", 30)
        self.assertNotEqual(permission["notification"], "granted")
        self.assertNotEqual(permission["media"], "granted")
        type(self).mounted = self.fixture.wait_for("mounted", 30)
        dialogs = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "microphone"], capture_output=True,
                                 text=True).stdout.split()
        self.assertEqual(dialogs, [])

    def test_listeners_of_one_document_are_silent_in_the_next(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/listeners.html")
        self.assertEqual(self.fixture.wait_for("listeners", 30), {"heard": ["other"]})


class FullScreen(ProgramTestCase):
    """Only the service's top document fills the screen, after a press; the program says how to
    leave, and Esc leaves. A frame of another origin that the service lets go full screen is sent back."""

    def fullscreen(self):
        state = subprocess.run(["xprop", "-id", self.program.window, "_NET_WM_STATE"], capture_output=True,
                               text=True).stdout
        return "_NET_WM_STATE_FULLSCREEN" in state

    def test_the_service_after_a_press_and_esc_leaves(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/fullscreen.html")
        time.sleep(2.0)
        self.click(200, 200)
        self.assertEqual(self.fixture.wait_for("fullscreen", 10)["outcome"], "entered")
        wait_until(self.fullscreen, 5, "the window to fill the screen")
        self.assertIn("the program shows how to leave", self.stderr_text())
        xdotool("key", "Escape")
        wait_until(lambda: not self.fullscreen(), 5, "Esc to leave full screen")

    def test_a_foreign_top_document_is_refused_and_fills_nothing(self):
        # A page of another origin at the top (reached through the service's redirect), after a
        # press: the window stays as it is, and the page's element does not fill the view either.
        foreign = f"https://127.0.0.1:{self.port + 2}"
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/redirect?to={foreign}/fullscreen.html")
        time.sleep(2.5)
        self.click(200, 250)
        self.assertEqual(self.fixture.wait_for("fullscreen-later", 10), {"origin": foreign, "still": False})
        self.assertIn(f"refused full screen to `{foreign}/fullscreen.html`", self.stderr_text())
        self.assertFalse(self.fullscreen())
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/fullscreen.html")

    def test_a_foreign_frame_is_refused(self):
        # A frame of another origin in the service's page, and one inside a frame of the service's
        # own: sent back at once, the window leaves full screen and the frame does not stay filling
        # the view.
        for page in ("fs-host.html", "fs-host.html?nested"):
            self.fixture.drain()
            log_before = len(self.stderr_text())
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/{page}")
            self.fixture.wait_for("fs-host", 10)
            time.sleep(1.5)
            self.click(200, 250)  # inside the foreign frame's button
            self.assertEqual(self.fixture.wait_for("fullscreen-later", 10),
                             {"origin": f"https://127.0.0.1:{self.port + 2}", "still": False}, page)
            wait_until(lambda: "refused full screen to a frame of another origin" in self.stderr_text()[log_before:],
                       5, f"the frame to be sent back ({page})")
            wait_until(lambda: not self.fullscreen(), 5, "the window to leave full screen")


class HostileIntake(ProgramTestCase):
    """A page's calls cannot make the program spend memory without bound or end it, and the profile
    folder is closed to other users: the program starts with a temporary folder whose name is not
    UTF-8 and a profile folder that someone left open (0777)."""

    TEMP = b"caf\xe9-temp"

    @classmethod
    def prepare_home(cls, home):
        os.makedirs(os.path.join(os.fsencode(home), cls.TEMP))
        profile = os.path.join(home, "data", "com.velmoran.chat")
        os.makedirs(profile)
        os.chmod(profile, 0o777)

    @classmethod
    def extra_env(cls, home):
        return {"TMPDIR": os.fsdecode(os.path.join(os.fsencode(home), cls.TEMP))}

    def test_the_profile_folder_is_closed_to_others(self):
        mode = os.stat(os.path.join(self.home, "data", "com.velmoran.chat")).st_mode & 0o777
        self.assertEqual(oct(mode), oct(0o700))
        self.assertIn("was open to other users; it is closed to them now (0700)", self.stderr_text())

    def test_large_calls_listener_floods_and_a_path_that_is_not_utf8(self):
        self.peak_before = self.peak_kib()
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/intake.html")
        temp = self.fixture.wait_for("temp", 20)
        self.assertTrue(temp["ok"], temp)
        self.assertTrue(temp["value"].endswith("/caf\ufffd-temp"), temp)
        refused = self.fixture.wait_for("big-calls", 120)["refused"]
        self.assertEqual(refused, ["the call's arguments are too large"] * 16)
        listeners = self.fixture.wait_for("listeners", 60)
        self.assertEqual(listeners["accepted"], 1000)
        self.assertEqual(listeners["refused"], 1000)
        self.assertEqual(listeners["first_refusal"], "this page already has 1000 event listeners")
        self.assertEqual(listeners["emit"],
                         {"ok": False, "error": "the event's payload times its listeners in one page is more than 16 MiB"})
        self.assertIsNone(self.program.process.poll())  # alive
        self.check_peak_memory()

    def peak_kib(self):
        with open(f"/proc/{self.program.process.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))

    @skip_under_asan
    def check_peak_memory(self):
        # Sixteen 64 MiB calls once took our process from about 160 MiB to over 1 GiB. Now what they
        # and the listener flood add to its peak is small (measured: 10 MiB, to 185 MiB in a debug build).
        peak_kib = self.peak_kib()
        print(f"our process's peak resident memory: {self.peak_before // 1024} MiB before the calls, "
              f"{peak_kib // 1024} MiB after", file=sys.stderr)
        self.assertLess(peak_kib - self.peak_before, 48 * 1024)
