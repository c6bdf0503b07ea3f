"""Downloads: into the user's download folder beside what is there, numbered, a hostile name made
harmless, a broken-off transfer leaving nothing behind, each one told on the desktop (notifications,
the launcher entry's progress) and "Open folder" opening it.
"""
import os
import time

from harness import ProgramTestCase, opened, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class Downloads(ProgramTestCase):
    def test_downloads_never_lose_a_file_and_the_desktop_tells_of_each(self):
        self.goto_service_page()
        downloads = os.path.join(self.home, "Downloads")
        listing = lambda: sorted(name for name in os.listdir(downloads) if not name.startswith("."))
        port = self.port
        for body, want in (("first", "report (1).txt"), ("second", "report (2).txt")):
            self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=report.txt&body={body}")
            wait_until(lambda: want in listing(), 15, f"{want} in the download folder")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download?name=../../.bashrc%07&body=hostile")
        wait_until(lambda: len(listing()) == 4, 15, "the download with a hostile name")
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{port}/download-broken")
        time.sleep(4)
        self.assertEqual([name for name in os.listdir(downloads) if name.startswith(".")], [],
                         "a temporary file was left behind")
        names = listing()
        self.assertEqual(names[1:], ["report (1).txt", "report (2).txt", "report.txt"], names)
        hostile = names[0]
        self.assertIn("bashrc", hostile)
        self.assertFalse(hostile.startswith(".") or any(ord(c) < 32 for c in hostile), hostile)
        self.assertFalse(os.path.exists(os.path.join(self.home, ".bashrc")))
        contents = {name: open(os.path.join(downloads, name)).read() for name in names}
        self.assertEqual(contents["report.txt"], "the user's own report\n")
        self.assertEqual((contents["report (1).txt"], contents["report (2).txt"], contents[hostile]),
                         ("first", "second", "hostile"))
        self.fixture.act(action="call", command="plugin:window|title")  # the page is still there
        self.assertEqual(self.fixture.wait_for("called", 10), {"ok": True, "value": "Velmoran Chat"})
        # The user was told of each one, on the desktop: three saved, with an action that opens the
        # folder, and one that failed, with why; the launcher entry showed the progress and hid it.
        finished = wait_until(lambda: len(self.bus.notifications("Download finished")) >= 3 and
                              self.bus.notifications("Download finished"), 10, "a notification per saved download")
        self.assertEqual(sorted(n["body"].split(" is in ")[0] for n in finished),
                         sorted(["report (1).txt", "report (2).txt", hostile]))
        for n in finished:
            self.assertEqual((n["app"], n["hints"]["desktop-entry"]), ("Velmoran", "com.velmoran.chat"))
            self.assertIn("open-folder", n["actions"])
        failed = wait_until(lambda: self.bus.notifications("Download failed"), 10, "the failed download's notice")
        self.assertEqual(len(failed), 1, failed)
        self.assertIn("broken.bin failed: the server broke off", failed[0]["body"])
        progress = self.bus.launcher()
        self.assertTrue(any(p["progress-visible"] for p in progress), progress)
        self.assertFalse(progress[-1]["progress-visible"], progress[-1])
        self.bus.invoke(finished[0]["id"], "open-folder")
        wait_until(lambda: {downloads, "file://" + downloads} & set(opened(self.home)), 10,
                   "the download folder to open")
