"""Spelling and media: a misspelled word corrected from the engine's context menu, and voice
messages and videos (Opus, AAC, H.264, VP9, made at test time with gst-launch-1.0) playing to
their end.
"""
import os
import subprocess
import tempfile
import time

from harness import ProgramTestCase, geometry, wait_until, xdotool
from harness import load_tests  # noqa: F401 (unittest calls it: the tests run in the order written)


class MediaAndSpelling(ProgramTestCase):
    def test_misspelled_words_get_corrections(self):
        self.fixture.drain()
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/spelling.html")
        self.fixture.wait_for("spelling-ready", 15)
        self.click(300, 120)  # into the field
        xdotool("type", "--delay", "50", "recieve ")
        wait_until(lambda: any((e.get("data") or {}).get("value") == "recieve " for e in self.fixture.events), 10,
                   "the typed word")
        time.sleep(0.5)
        self.fixture.drain()
        # The engine's context menu on the word offers corrections first: the first one replaces it.
        wx, wy, _, _ = geometry(self.program.window)
        xdotool("mousemove", str(wx + 50), str(wy + 95))
        xdotool("click", "3")
        time.sleep(1.0)
        xdotool("key", "Down", "Return")
        self.assertEqual(self.fixture.wait_for("typed", 10)["value"].strip(), "receive")

    def test_voice_messages_and_videos_play(self):
        clips = tempfile.mkdtemp(prefix="velmoran-clips-", dir=self.home)
        audio = "audiotestsrc num-buffers=50 ! audioconvert ! "
        video = "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=30/1 ! videoconvert ! "
        made = {
            "voice.ogg": audio + "opusenc ! oggmux",
            "voice.m4a": audio + "avenc_aac ! mp4mux faststart=true",
            "video.mp4": video + "x264enc ! video/x-h264,profile=baseline ! mp4mux faststart=true",
            "video.webm": video + "vp9enc deadline=1 ! webmmux",
        }
        for name, pipeline in made.items():
            subprocess.run(["gst-launch-1.0", "-q", *pipeline.split(), "!", "filesink",
                            "location=" + os.path.join(clips, name)], check=True, timeout=60)
        self.fixture.clips = clips
        self.fixture.drain()
        query = "&".join("clip=" + name for name in made)
        self.fixture.act(action="goto", url=f"https://127.0.0.1:{self.port}/media.html?{query}")
        self.assertEqual(self.fixture.wait_for("played", 40), {name: "ended" for name in made})
