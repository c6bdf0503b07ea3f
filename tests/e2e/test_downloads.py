"""Downloads: into the user's download folder beside what is there, numbered, a hostile name made
harmless, a broken-off transfer leaving nothing behind, told on the desktop (one notification for a
burst, the launcher entry's progress) and "Open folder" opening it. Only the service's own page or a
user's press saves anything: a stranger's frame saves nothing on its own; a page's third download
within 10 s asks the user once, and a no cancels the rest; a running download shows one notification,
updated in place, whose Cancel stops it and removes it; a body that never ends is stopped and removed
before the disk keeps less than 1 GiB free.
"""
import os
import subprocess
import sys
import tempfile
import time

from harness import ProgramTestCase, opened, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

QUESTION = "^Save several files\\?$"


def questions():
    """The program's questions about several files on screen."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", QUESTION], capture_output=True,
                          text=True).stdout.split()


class Downloads(ProgramTestCase):
    def setUp(self):
        self.downloads = os.path.join(self.home, "Downloads")

    def listing(self, hidden=False):
        return sorted(name for name in os.listdir(self.downloads) if hidden or not name.startswith("."))

    def hidden_files(self):
        return [name for name in os.listdir(self.downloads) if name.startswith(".")]

    def answer(self, allow):
        """The user answers the question about several files (it must be on screen, once)."""
        shown = wait_until(questions, 10, "the question about several files")
        self.assertEqual(len(shown), 1, "more than one question")
        subprocess.run(["xdotool", "windowactivate", "--sync", shown[0]], check=False, capture_output=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+a" if allow else "alt+d"], check=True)
        wait_until(lambda: not questions(), 10, "the question to close")

    def saved_notices(self):
        return [n for n in self.bus.notifications()
                if n["summary"] == "Download finished" or n["summary"].endswith(" files saved")]

    def test_downloads_never_lose_a_file_and_the_desktop_tells_of_them(self):
        self.goto_service_page()
        port = self.port
        for body, want in (("first", "report (1).txt"), ("second", "report (2).txt")):
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=report.txt&body={body}")
            wait_until(lambda: want in self.listing(), 15, f"{want} in the download folder")
        self.goto_service_page()  # a new document: its downloads are counted afresh
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=../../.bashrc%07&body=hostile")
        wait_until(lambda: len(self.listing()) == 4, 15, "the download with a hostile name")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download-broken")
        time.sleep(4)
        self.assertEqual(self.hidden_files(), [], "a temporary file was left behind")
        names = self.listing()
        self.assertEqual(names[1:], ["report (1).txt", "report (2).txt", "report.txt"], names)
        hostile = names[0]
        self.assertIn("bashrc", hostile)
        self.assertFalse(hostile.startswith(".") or any(ord(c) < 32 for c in hostile), hostile)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".bashrc")))
        contents = {name: open(os.path.join(self.downloads, name)).read() for name in names}
        self.assertEqual(contents["report.txt"], "the user's own report\n")
        self.assertEqual((contents["report (1).txt"], contents["report (2).txt"], contents[hostile]),
                         ("first", "second", "hostile"))
        self.fixture.act(action="call", command="plugin:window|title")  # the page is still there
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"})
        # The user was told on the desktop: the three saved within seconds in one notification,
        # updated in place, with an action that opens the folder; the one that failed, with why; the
        # launcher entry showed the progress and hid it. No question was asked.
        saved = wait_until(lambda: [n for n in self.saved_notices() if n["summary"] == "3 files saved"] and
                           self.saved_notices(), 10, "one notification for the three saved files")
        self.assertEqual({n["id"] for n in saved}, {saved[0]["id"]}, saved)
        self.assertEqual(saved[0]["body"], "report (1).txt is in " + self.downloads)
        self.assertEqual(saved[-1]["body"], f"{hostile}, report (2).txt, report (1).txt are in {self.downloads}")
        for n in saved:
            self.assertEqual((n["app"], n["hints"]["desktop-entry"]), ("Velmoran", "com.velmoran.chat"))
            self.assertIn("open-folder", n["actions"])
        failed = wait_until(lambda: self.bus.notifications("Download failed"), 10, "the failed download's notice")
        self.assertEqual(len(failed), 1, failed)
        self.assertIn("broken.bin failed: the server broke off", failed[0]["body"])
        progress = self.bus.launcher()
        self.assertTrue(any(p["progress-visible"] for p in progress), progress)
        self.assertFalse(progress[-1]["progress-visible"], progress[-1])
        self.assertEqual(questions(), [])
        self.bus.invoke(saved[-1]["id"], "open-folder")
        wait_until(lambda: {self.downloads, "file://" + self.downloads} & set(opened(self.home)), 10,
                   "the download folder to open")

    def test_a_strangers_frame_saves_nothing_without_a_press(self):
        before = self.listing(hidden=True)
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/downloads.html")
        page = self.fixture.wait_for("downloads-page", 20)
        self.fixture.wait_for("frame-tried", 20)
        time.sleep(2)
        # A link, a blob, a data address, the service's own address, no Referer, a nested frame, a
        # form, and a flood of 200: nothing saved, nothing half-written, no question.
        self.assertEqual(self.listing(hidden=True), before)
        self.assertEqual(questions(), [])
        # One line each, at a bounded rate: the flood does not flood the log.
        refused = [line for line in self.stderr_text().splitlines() if "cancelled a download" in line]
        self.assertGreater(len(refused), 0)
        self.assertLess(len(refused), 60, refused[-3:])
        # A press in the frame saves its file.
        frame = page["frame"]
        self.click(frame["x"] + 100, frame["y"] + 40)
        wait_until(lambda: "pressed.txt" in self.listing(), 15, "the file the user asked for")
        with open(os.path.join(self.downloads, "pressed.txt")) as f:
            self.assertEqual(f.read(), "pressed")
        self.assertEqual(sorted(set(self.listing()) - set(before)), ["pressed.txt"])

    def test_a_burst_asks_once_and_no_cancels_the_rest(self):
        before = self.listing()
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/downloads.html")
        self.fixture.wait_for("downloads-page", 20)
        self.fixture.act(action="downloads", names=["burst-a.txt", "burst-b.txt", "burst-c.txt", "burst-d.txt",
                                                    "burst-e.txt"])
        wait_until(questions, 10, "the question at the third download")
        time.sleep(1.5)  # the fourth and fifth come while it is open: no second question
        self.answer(allow=False)
        time.sleep(1)
        self.assertEqual(sorted(set(self.listing()) - set(before)), ["burst-a.txt", "burst-b.txt"])
        self.assertEqual(self.hidden_files(), [])
        # The rest of that page's downloads are cancelled without asking again.
        self.fixture.act(action="downloads", names=["burst-f.txt", "burst-g.txt"])
        time.sleep(2)
        self.assertEqual(questions(), [])
        self.assertEqual(sorted(set(self.listing()) - set(before)), ["burst-a.txt", "burst-b.txt"])
        self.assertIn("the user did not let it save several files", self.stderr_text())
        # In another document, a yes lets the whole burst through; the names reach the desktop as text.
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/downloads.html")
        self.fixture.wait_for("downloads-page", 20)
        self.fixture.act(action="downloads", names=["yes-1.txt", "yes-2.txt", "Tom & Jerry.txt", "yes-4.txt"])
        self.answer(allow=True)
        try:
            wait_until(lambda: {"yes-1.txt", "yes-2.txt", "Tom & Jerry.txt", "yes-4.txt"} <= set(self.listing()),
                       15, "the allowed burst")
        except AssertionError:
            raise AssertionError(f"not all saved: {self.listing(hidden=True)}")
        told = wait_until(lambda: [n for n in self.saved_notices() if "Tom &amp; Jerry.txt" in n["body"]],
                          10, "the saved names in the notification's markup, escaped")
        self.assertNotIn("Tom & Jerry", told[-1]["body"])

    def test_a_running_download_is_cancelled_from_its_notification(self):
        self.goto_service_page()
        before = self.listing(hidden=True)
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/download-endless")
        running = wait_until(lambda: [n for n in self.bus.notifications("Downloading endless.bin")
                                      if len(n["body"]) > 0][1:], 15, "the download's notification, updated")
        # Updated in place: one notification, not one per step.
        self.assertEqual({n["id"] for n in running}, {running[0]["id"]}, running)
        self.assertIn("cancel", running[0]["actions"])
        self.assertTrue(any(name.startswith(".endless.bin") for name in self.listing(hidden=True)))
        self.fixture.drain()
        self.bus.invoke(running[0]["id"], "cancel")
        self.fixture.wait_for("endless-ended", 15)  # the server saw the connection go
        wait_until(lambda: self.listing(hidden=True) == before, 10, "nothing left on disk")
        wait_until(lambda: running[0]["id"] in self.bus.records("closed"), 10, "the notification to close")

    def test_a_body_that_never_ends_stops_before_the_disk_keeps_less_than_one_gibibyte(self):
        # The download folder on a small file system of its own: 1100 MiB, so the 1 GiB it keeps free
        # is reached after a short write. The body comes at 32 MiB a second, a fast link's rate (the
        # program keeps two seconds of the transfer on top of the reserve, for what the engine writes
        # while the program's loop is busy; over loopback, unpaced, a busy two-core machine let a
        # second and more of it through).
        undo = self.small_file_system_at_downloads()
        try:
            self.goto_service_page()
            self.fixture.drain()
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/download-endless?fast=1&rate=32")
            lowest = [os.statvfs(self.downloads).f_bavail * os.statvfs(self.downloads).f_frsize]
            deadline = time.monotonic() + 60
            stopped = []
            while time.monotonic() < deadline and not stopped:
                disk = os.statvfs(self.downloads)
                lowest[0] = min(lowest[0], disk.f_bavail * disk.f_frsize)
                stopped = self.bus.notifications("Download stopped")
                time.sleep(0.02)
            self.assertTrue(stopped, "no notice that the download was stopped")
            self.assertIn("endless.bin was stopped and removed", stopped[0]["body"])
            self.assertIn("less than 1 GiB free", stopped[0]["body"])
            self.assertGreaterEqual(lowest[0], 1 << 30, "the disk kept less than 1 GiB free")
            self.fixture.wait_for("endless-ended", 15)
            wait_until(lambda: self.listing(hidden=True) == [], 10, "nothing left on the small file system")
            self.assertEqual(self.bus.notifications("Download failed")[1:], [])  # told once, as stopped
        finally:
            undo()

    def small_file_system_at_downloads(self):
        """Puts a 1100 MiB file system at the download folder; returns what takes it away again.
        Where mount is not allowed, the file system is mounted in a user and mount namespace of its
        own, kept by a process that waits there, and the download folder becomes a link to it through
        that process's root. Skips, saying why, when neither can be done."""
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1100M", "tmpfs", self.downloads],
                                 capture_output=True, text=True)
        if mounted.returncode == 0:
            def unmount():
                if subprocess.run(["umount", self.downloads], capture_output=True).returncode != 0:
                    subprocess.run(["umount", "-l", self.downloads], capture_output=True)
            return unmount
        point = tempfile.mkdtemp(prefix="velmoran-small-")
        keeper = subprocess.Popen(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                                   f'mount -t tmpfs -o size=1100M tmpfs "{point}" && echo mounted && exec sleep 600'],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if keeper.stdout.readline().strip() != "mounted":
            keeper.kill()
            why = keeper.communicate()[1].strip()
            os.rmdir(point)
            message = (f"cannot mount a small file system here: mount said {mounted.stderr.strip()!r}, "
                       f"and in a user and mount namespace (unshare) {why!r}")
            print(f"\nskipped: {message}", file=sys.stderr)
            self.skipTest(message)
        aside = self.downloads + ".aside"
        os.rename(self.downloads, aside)
        os.symlink(f"/proc/{keeper.pid}/root{point}", self.downloads)

        def take_away():
            os.unlink(self.downloads)
            os.rename(aside, self.downloads)
            keeper.kill()
            keeper.wait()
            os.rmdir(point)
        return take_away
