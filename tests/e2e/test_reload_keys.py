"""Keys the program answers itself and the web view's ground: F5 and Ctrl+R reload the window's page
(Ctrl+Shift+R without the cache), even when the page keeps the keys to itself; where a page of the
service has no background of its own the engine's white shows, not the program's dark start colour.

The tests run in the order written (load_tests) on one program.
"""
import subprocess

from accessibility import python_with_gi
from harness import ProgramTestCase, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)

PIXEL = ("import sys, gi; gi.require_version('Gdk', '3.0'); from gi.repository import Gdk; "
         "p = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), int(sys.argv[1]), int(sys.argv[2]), 1, 1); "
         "print(' '.join(str(b) for b in p.get_pixels()[:3]))")


def pixel(x, y):
    out = subprocess.run([python_with_gi(), "-c", PIXEL, str(x), str(y)], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in out.stdout.split())


class ReloadKeys(ProgramTestCase):
    def reloads_on(self, *keys):
        self.fixture.drain()
        xdotool("windowactivate", "--sync", self.program.window)
        xdotool("key", "--clearmodifiers", *keys)
        return self.fixture.wait_for("boot", 20)

    def test_f5_ctrl_r_and_ctrl_shift_r_reload_the_page(self):
        self.reloads_on("F5")
        self.assertIn("shell: reloading the window's page (a key of the user's)", self.stderr_text())
        self.reloads_on("ctrl+r")
        self.reloads_on("ctrl+shift+r")
        self.assertIn("shell: reloading the window's page without the cache", self.stderr_text())
        # A page that takes every key for itself (a stuck client, or one that binds them) still reloads.
        self.fixture.wait_for("mounted", 20)
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/keys.html")
        self.fixture.wait_for("keys-page", 20)
        self.fixture.drain()
        xdotool("windowactivate", "--sync", self.program.window)
        xdotool("key", "--clearmodifiers", "F5")
        self.fixture.wait_for("keys-page", 20)

    def test_a_page_of_the_service_without_a_background_shows_the_engine_s_white(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/blank.html")
        wait_until(lambda: "the program's title bar shows" in self.stderr_text(), 15, "the blank page")
        x, y, w, h = geometry(self.program.window)
        wait_until(lambda: pixel(x + w // 2, y + h // 2) == (255, 255, 255), 10,
                   f"white in the middle of the page (it is {pixel(x + w // 2, y + h // 2)})")
