"""Files in: a file dropped from another program and an image pasted from the clipboard reach the
service's page as files (name, type, size and bytes), as a browser gives them; a folder and a file
over the limit stay out and the user is told; a drop on a frame of another origin, or on a page of
another origin, gives nothing to anyone; a paste of text is still the engine's.
"""
import hashlib
import os
import struct
import subprocess
import time
import zlib

import harness
from harness import ProgramTestCase, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


def png(width, height, rgb):
    """A small PNG of one colour."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class FilesIn(ProgramTestCase):
    def setUp(self):
        self.folder = os.path.join(self.home, "files")
        os.makedirs(self.folder, exist_ok=True)

    def open_files_page(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/files.html")
        self.page = self.fixture.wait_for("mounted", 20)
        time.sleep(0.3)  # the frame of another origin loads beside it
        self.fixture.drain()

    def file(self, name, body):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(body)
        return path

    def drag(self, to_x, to_y, *paths):
        """Drags `paths` from another program's window onto the page's point (to_x, to_y)."""
        source = subprocess.Popen([os.path.join(os.path.dirname(harness.ARGS.bus_stub), "drag_source"), *paths],
                                  stdout=subprocess.PIPE, text=True, env=dict(os.environ, NO_AT_BRIDGE="1"))
        try:
            self.assertEqual(source.stdout.readline().strip(), "ready")
            window = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^drag-source$"],
                                                       capture_output=True, text=True).stdout.split(), 10,
                                "the drag source's window")[0]
            sx, sy, sw, sh = geometry(window)
            wx, wy, _, _ = geometry(self.program.window)
            xdotool("mousemove", "--sync", str(sx + sw // 2), str(sy + sh // 2))
            xdotool("mousedown", "1")
            for step in range(1, 6):  # past the drag threshold, in the source
                xdotool("mousemove", "--sync", str(sx + sw // 2 + 4 * step), str(sy + sh // 2 + 4 * step))
                time.sleep(0.05)
            for step in range(1, 11):  # across to the point, as a hand does
                fx = sx + sw // 2 + (wx + to_x - sx - sw // 2) * step // 10
                fy = sy + sh // 2 + (wy + to_y - sy - sh // 2) * step // 10
                xdotool("mousemove", "--sync", str(int(fx)), str(int(fy)))
                time.sleep(0.05)
            time.sleep(0.3)
            xdotool("mouseup", "1")
            self.assertEqual(source.stdout.readline().strip(), "ended")
        finally:
            source.kill()
            source.wait()

    def centre(self, name):
        r = self.page[name]
        return r["x"] + r["w"] / 2, r["y"] + r["h"] / 2

    def test_a_dropped_file_reaches_the_page_with_its_name_type_and_bytes(self):
        self.open_files_page()
        self.assertEqual(self.page["helper"], "undefined")  # the program's script world is not the page's
        body = b"minutes of the meeting\n" * 100
        other = bytes(range(256)) * 40
        paths = [self.file("notes.txt", body), self.file("photo.png", png(3, 2, (200, 10, 10))),
                 self.file("data.bin", other)]
        x, y = self.centre("zone")
        self.drag(x, y, *paths)
        dropped = self.fixture.wait_for("dropped", 15)
        self.assertEqual(dropped["target"], "zone")
        self.assertAlmostEqual(dropped["x"], x, delta=3)
        self.assertEqual(dropped["files"], [
            {"name": "notes.txt", "type": "text/plain", "size": len(body), "sha256": hashlib.sha256(body).hexdigest()},
            {"name": "photo.png", "type": "image/png", "size": len(png(3, 2, (200, 10, 10))),
             "sha256": hashlib.sha256(png(3, 2, (200, 10, 10))).hexdigest()},
            {"name": "data.bin", "type": "", "size": len(other), "sha256": hashlib.sha256(other).hexdigest()},
        ])
        self.assertEqual(dropped["uris"], "")
        self.assertEqual(self.bus.notifications("A file was not added"), [])

    def test_a_folder_and_a_file_over_the_limit_stay_out_and_the_user_is_told(self):
        self.open_files_page()
        folder = os.path.join(self.folder, "Pictures")
        os.makedirs(folder, exist_ok=True)
        big = os.path.join(self.folder, "big.bin")
        with open(big, "wb") as f:
            f.truncate(100 * 1024 * 1024 + 1)  # sparse: one byte over 100 MiB
        small = self.file("small.txt", b"fits\n")
        # A link to the folder is the folder.
        link = os.path.join(self.folder, "link-to-pictures")
        if not os.path.islink(link):
            os.symlink(folder, link)
        x, y = self.centre("zone")
        self.drag(x, y, folder, big, small, link)
        dropped = self.fixture.wait_for("dropped", 15)
        self.assertEqual([f["name"] for f in dropped["files"]], ["small.txt"])
        told = wait_until(lambda: self.bus.notifications("3 files were not added"), 10, "the notice")[-1]
        self.assertEqual(told["body"], "Pictures: a folder cannot be added\nbig.bin: larger than 100 MiB\n"
                                       "link-to-pictures: a folder cannot be added")
        self.fixture.drain()
        # Only what stays out: the page gets no drop at all, the user is told.
        self.drag(x, y, big)
        wait_until(lambda: self.bus.notifications("A file was not added"), 10, "the notice of the one file")
        time.sleep(1.0)
        self.assertEqual([e for e in self.fixture.events[self.fixture.seen:] if e.get("name") == "dropped"], [])

    def test_a_drop_on_a_frame_of_another_origin_gives_nothing(self):
        self.open_files_page()
        path = self.file("secret.txt", b"not for strangers\n")
        x, y = self.centre("frame")
        self.drag(x, y, path)
        time.sleep(1.5)
        names = [e.get("name") for e in self.fixture.events[self.fixture.seen:]]
        self.assertNotIn("frame-dropped", names)
        self.assertNotIn("dropped", names)
        self.assertIn("files were not given to the page: the drop point is in a frame", self.stderr_text())

    def test_a_pasted_image_reaches_the_page_and_pasted_text_stays_the_engines(self):
        self.open_files_page()
        image = png(4, 4, (10, 200, 10))
        path = self.file("clip.png", image)
        x, y = self.centre("text")
        self.click(x, y)
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", path])
        clip.wait()
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", "ctrl+v")
        pasted = self.fixture.wait_for("pasted", 10)
        self.assertEqual(pasted, {"target": "text", "files": [
            {"name": "image.png", "type": "image/png", "size": len(image), "sha256": hashlib.sha256(image).hexdigest()}]})
        self.fixture.drain()
        # Text on the clipboard: the engine pastes it into the field, with the page's own paste event.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"hello from the clipboard", check=True)
        time.sleep(0.3)
        xdotool("key", "--clearmodifiers", "ctrl+v")
        self.assertEqual(self.fixture.wait_for("pasted", 10), {"target": "text", "files": []})
        self.assertEqual(self.fixture.wait_for("typed", 10), {"value": "hello from the clipboard"})

    def test_a_drop_on_a_page_of_another_origin_does_nothing(self):
        # Last: the window is left on the other origin's page.
        self.open_files_page()
        path = self.file("secret.txt", b"not for strangers\n")
        # Nothing happens: no file: address is opened, the page gets nothing.
        # (Through the service's open redirect, as a sign-in goes: the window shows that page under its strip.)
        self.fixture.act(action="goto",
                         url=f"https://127.0.0.1:{self.port}/redirect?to=https://127.0.0.1:{self.port + 2}/files.html")
        self.fixture.wait_for("mounted", 20)
        self.fixture.drain()
        logged = len(self.stderr_text())
        self.drag(400, 300, path)
        time.sleep(1.5)
        names = [e.get("name") for e in self.fixture.events[self.fixture.seen:]]
        self.assertNotIn("dropped", names)
        self.assertNotIn("file:", self.stderr_text()[logged:])
        self.assertEqual(self.program.process.poll(), None)

