"""The start: the timeline that the start-up benchmarks read (bench/start_phases.py), which a build
for the fixture writes, each phase once and in the order the start takes them, to the file
SHELL_START_TIMELINE names; and on a machine without a GPU, the engine started without its DMA-BUF
renderer (seen in the environment its web process was given).
"""
import glob
import os

from harness import ProgramTestCase, wait_until
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


def read_timeline(path):
    rows = []
    with open(path) as f:
        for line in f:
            phase, micros = line.rstrip("\n").split("\t")
            rows.append((phase, int(micros)))
    return rows


class StartTimeline(ProgramTestCase):
    @classmethod
    def extra_env(cls, home):
        return {"SHELL_START_TIMELINE": os.path.join(home, "timeline")}

    def test_the_phases_come_once_each_in_the_order_of_the_start(self):
        path = os.path.join(self.home, "timeline")
        wait_until(lambda: "load finished" in dict(read_timeline(path)), 20, "the first load's end in the timeline")
        rows = read_timeline(path)
        phases = [phase for phase, _ in rows]
        self.assertEqual(len(phases), len(set(phases)), rows)  # a phase reached again is not written again
        times = [t for _, t in rows]
        self.assertEqual(times, sorted(times), rows)
        expected = ["entered", "shell runs", "display open", "web context made", "web view made", "window shown",
                    "load asked", "setup done", "main loop runs", "load started", "load committed", "load finished"]
        self.assertEqual([p for p in phases if p in expected], expected, rows)

    def test_without_a_gpu_the_engine_starts_without_its_dma_buf_renderer(self):
        if glob.glob("/dev/dri/renderD*"):
            self.skipTest("this machine has a GPU render node: the engine keeps its renderer")
        web = []
        for name in os.listdir("/proc"):
            try:
                with open(f"/proc/{name}/stat") as f:
                    stat = f.read()
                if "(WebKitWebProces" in stat and int(stat.rsplit(")", 1)[1].split()[1]) == self.program.process.pid:
                    with open(f"/proc/{name}/environ", "rb") as f:
                        web.append(f.read().split(b"\0"))
            except (OSError, ValueError):
                continue
        self.assertTrue(web, "no web process of the program's")
        self.assertIn(b"WEBKIT_DISABLE_DMABUF_RENDERER=1", [v for v in web[0] if v.startswith(b"WEBKIT_")])
