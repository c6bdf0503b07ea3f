"""Saving what the user asks for, and what a stranger may not: the context menu's "Download Linked
File" and "Save Image" save to the download folder as the user's own downloads, under the usual
name rules (a launcher's name made text); a download that a stranger's frame starts on its own is
refused and the user is told; a stranger's burst of eight, half of them without a Referer, is one
question that names the frame's origin, and nothing past the second is kept before the answer. The
program starts although a FIFO sits where its log file goes.
"""
import os
import stat
import subprocess
import time

from harness import ProgramTestCase, context_menu, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

QUESTION = "^Save several files\\?$"


def questions():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", QUESTION], capture_output=True,
                          text=True).stdout.split()


class Saving(ProgramTestCase):
    @classmethod
    def prepare_home(cls, home):
        # A FIFO at the log file's path: opened for writing, it would hold the start until someone
        # reads it.
        folder = os.path.join(home, "state", "com.velmoran.chat")
        os.makedirs(folder, mode=0o700)
        cls.log_path = os.path.join(folder, "velmoran-chat.log")
        os.mkfifo(cls.log_path, 0o600)

    def setUp(self):
        self.downloads = os.path.join(self.home, "Downloads")

    def listing(self):
        return sorted(name for name in os.listdir(self.downloads) if not name.startswith("."))

    def held(self):
        return [name for name in os.listdir(self.downloads) if name.startswith(".") and name.endswith(".part")]

    def open_saving_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/saving.html")
        return self.fixture.wait_for("saving-page", 20)

    def choose_from_menu(self, box, item):
        """Opens the context menu on `box` and picks `item` by keyboard (arrow keys and Return)."""
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + int(box["x"] + box["w"] / 2)), str(wy + int(box["y"] + box["h"] / 2)))
        time.sleep(0.1)
        xdotool("click", "3")
        offered = wait_until(lambda: context_menu(self.program.process.pid), 10, "the context menu")
        self.assertIn(item, offered)
        items = [label for label in offered if label != "-"]
        xdotool("key", *(["Down"] * (items.index(item) + 1)), "Return")
        wait_until(lambda: context_menu(self.program.process.pid) is None, 10, "the menu to close")

    def test_the_program_starts_beside_a_fifo_at_its_log_path(self):
        # The window is up (the harness waited for it and the page's first report); the log is stderr
        # only, told in one line, and the FIFO is left as it was.
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.log_path).st_mode))
        lines = [line for line in self.stderr_text().splitlines() if "no log file" in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("is not a regular file", lines[0])

    def test_the_context_menu_saves_an_attachment_and_a_picture(self):
        before = self.listing()
        page = self.open_saving_page()
        # "Download Linked File" on the attachment: saved, its launcher's name made text.
        self.choose_from_menu(page["attachment"], "Download Linked File")
        wait_until(lambda: "invoice.desktop.txt" in self.listing(), 15, "the attachment in the download folder")
        with open(os.path.join(self.downloads, "invoice.desktop.txt")) as f:
            self.assertEqual(f.read(), "attached")
        # "Save Image" on the picture.
        self.choose_from_menu(page["picture"], "Save Image")
        wait_until(lambda: "saving-picture.svg" in self.listing(), 15, "the picture in the download folder")
        self.assertEqual(sorted(set(self.listing()) - set(before)), ["invoice.desktop.txt", "saving-picture.svg"])
        told = wait_until(lambda: [n for n in self.bus.notifications()
                                   if "saving-picture.svg" in n["body"]], 10, "the saved files told")
        self.assertIn(self.downloads, told[-1]["body"])
        refused = [line for line in self.stderr_text().splitlines() if "cancelled a download" in line]
        self.assertFalse([line for line in refused if "invoice" in line or "picture" in line], refused)

    def test_a_strangers_download_is_refused_and_told(self):
        self.open_saving_page()
        self.fixture.wait_for("frame-unasked", 20)
        refused = wait_until(lambda: self.bus.notifications("Download refused"), 10, "the refusal told")
        self.assertIn(f"https://127.0.0.1:{self.port + 2} tried to save a file without a click", refused[-1]["body"])
        self.assertNotIn("unasked.txt", self.listing())

    def test_a_strangers_burst_is_one_question_that_names_it(self):
        before = self.listing()
        page = self.open_saving_page()
        self.fixture.wait_for("frame-unasked", 20)
        frame = page["frame"]
        self.fixture.drain()
        self.click(frame["x"] + 100, frame["y"] + 40)
        self.fixture.wait_for("frame-burst", 15)
        # Eight downloads: the first two saved, the six after them written but held for the answer,
        # all under one question, whatever Referer each carried.
        new = lambda: sorted(set(self.listing()) - set(before))  # noqa: E731
        try:
            wait_until(lambda: len(new()) >= 2 and len(new()) + len(self.held()) >= 8, 20,
                       "the burst's eight downloads")
        except AssertionError:
            raise AssertionError(f"saved {new()}, held {self.held()}")
        shown = wait_until(questions, 10, "the question about several files")
        self.assertEqual(new(), ["burst-1.txt", "burst-2.txt"], self.held())
        self.assertEqual(len(self.held()), 6, self.held())
        self.assertEqual(len(shown), 1, "more than one question")
        asked = [line for line in self.stderr_text().splitlines() if "may save several files" in line]
        self.assertEqual(len(asked), 1, asked)
        self.assertIn(f"asked whether https://127.0.0.1:{self.port + 2} and a document that does not say its origin",
                      asked[0])
        self.assertNotIn("This page", asked[0])
        # A yes keeps them all.
        subprocess.run(["xdotool", "windowactivate", "--sync", shown[0]], check=False, capture_output=True)
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", "alt+a")
        wait_until(lambda: not questions(), 10, "the question to close")
        wait_until(lambda: len(new()) == 8, 15, "the burst saved after the yes")
        self.assertEqual(self.held(), [])
