#!/usr/bin/python3
"""What a page of velmoran-chat.exe may start beyond its own document, under Wine with FakeWebView2
(see with_fake_runtime.py for the fake):

- script dialogs: the service's alert, confirm and prompt show as the program's own box, titled
  "<origin> says", owned by the main window and not modal to it (the window stays usable); OK,
  Cancel and the prompt's text reach the page; the third within 10 s offers "Stop this page's
  dialogs", and once taken the page's later dialogs are dismissed without a box; another origin's
  dialog is dismissed without a box (its question before leaving lets the user leave); the
  runtime's own dialogs are turned off only once it took the program's handler;
- other programs' schemes: the runtime's launch and question are always cancelled; a mail link the
  user pressed in the service's document opens in the system's handler (reduced to what writes a
  message); one from another origin, one without a press, and other schemes open nothing; an older
  runtime that does not ask refuses them at the navigation;
- drag regions: the page's drag regions move the window only in the window's own pages: the
  runtime's setting goes off for a foreign page (a sign-in page that a redirect led to, shown with
  the strip) as its navigation starts, and on again for the service's;
- download bursts: the third download of one document within 10 s asks once whether it may save
  several files, the downloads that come while the question is open wait for it, and a no cancels
  them all.

Usage: page_boundary_with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <planted.dll> <work folder>
Run on an X display with a window manager.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from with_fake_runtime import ORIGIN, prepare, run_scenario  # noqa: E402

SAYS = f"{ORIGIN} says"

# Boxes are answered 600 ms after they are raised (the box is shown from the message loop).
DIALOGS = f"""\
dialog\t{ORIGIN}/\t0\tHello there
sleep\t600
dialog_box\t{SAYS}\tOK
sleep\t400
dialog\t{ORIGIN}/\t1\tSure?
sleep\t600
dialog_box\t{SAYS}\tCancel
sleep\t400
dialog\t{ORIGIN}/\t2\tYour name?\tAnn
sleep\t600
dialog_box\t{SAYS}\tOK\tBo
sleep\t400
dialog\thttps://evil.example/\t1\tFrom a frame
dialog\thttps://evil.example/\t3\tStay?
dialog\tabout:blank\t0\tOpaque
dialog\t{ORIGIN}/\t1\tFourth
sleep\t600
dialog_box\t{SAYS}\tStop this page's dialogs
sleep\t400
dialog\t{ORIGIN}/\t0\tFifth
sleep\t600
dialog_box\t{SAYS}
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

EXTERNAL = f"""\
external\tmailto:a@example.com?attach=C:/secret.txt&subject=Hi\t{ORIGIN}\t1
sleep\t1100
external\tmailto:b@example.com\thttps://evil.example\t1
external\tmailto:c@example.com\thttps://evil.example\t0
external\tmailto:d@example.com\t{ORIGIN}\t0
external\tms-settings:privacy\t{ORIGIN}\t1
sleep\t1100
navigate_start\ttel:+15551234\t1\t0
sleep\t600
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

# Five downloads of the service's document in a row: the third asks, the fourth comes while the
# question is open, the answer is no; a sixth after the answer is cancelled at once.
BURST = "".join(f"download_link\t{ORIGIN}/files/{n}.pdf\t{n}.pdf\t1\nsleep\t200\n" for n in range(1, 3)) + \
    f"download_link\t{ORIGIN}/files/3.pdf\t3.pdf\t1\nsleep\t600\n" \
    f"download_link\t{ORIGIN}/files/4.pdf\t4.pdf\t1\nsleep\t300\n" \
    "answer\tno\tSave several files?\nsleep\t500\n" \
    f"download_link\t{ORIGIN}/files/5.pdf\t5.pdf\t1\nsleep\t300\n" \
    f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n"

# A foreign frame's burst at the user's presses, allowed; then another origin's download that no
# press started: the yes did not name that origin, so it is asked about on its own.
FRAME = "https://a.example"
YES_THEN_STRANGER = "".join(f"download_frame\t{FRAME}/f/{n}.pdf\t{n}.pdf\t1\nsleep\t200\n" for n in range(1, 4)) + \
    "sleep\t400\nanswer\tyes\tSave several files?\nsleep\t500\n" \
    "download_blob\tblob:https://b.example/0d2f\tstranger.exe\nsleep\t600\n" \
    "answer\tno\tDownload\nsleep\t500\n" \
    f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n"


def main():
    built_exe, dll, planted, work = sys.argv[1:5]
    exe, env, log_path, scenario_path, opened_path = prepare(built_exe, dll, planted, work)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    def run(name, scenario, **extra):
        done, lines = run_scenario(exe, dict(env, **extra), log_path, scenario_path, scenario,
                                   f"page-boundary: {name} run", quiet=("script", "setting", "served", "resource"))
        expect(done.returncode == 0, f"{name}: exit status {done.returncode} (stderr: {done.stderr[-600:]})")
        return done, lines

    # Script dialogs.
    done, log = run("dialogs", DIALOGS)
    told = [line for line in log if line.startswith("dialog") or line.startswith("setting AreDefaultScriptDialogs")]
    box = f"dialog box {SAYS} owner main main enabled 1 text "
    want = [
        "setting AreDefaultScriptDialogsEnabled 0",
        f"dialog 1 kind 0 from {ORIGIN}/",
        box + f"Hello there | From {ORIGIN} buttons OK",
        "dialog 1 deferred, accepted",
        f"dialog 2 kind 1 from {ORIGIN}/",
        box + f"Sure? | From {ORIGIN} buttons Cancel,OK",
        "dialog 2 deferred, dismissed",
        f"dialog 3 kind 2 from {ORIGIN}/",
        box + f"Your name? | From {ORIGIN} | [Ann] buttons Stop this page's dialogs,Cancel,OK",
        "dialog 3 deferred, accepted text Bo",
        "dialog 4 kind 1 from https://evil.example/", "dialog 4 dismissed",
        "dialog 5 kind 3 from https://evil.example/", "dialog 5 accepted",
        "dialog 6 kind 0 from about:blank", "dialog 6 dismissed",
        f"dialog 7 kind 1 from {ORIGIN}/",
        box + f"Fourth | From {ORIGIN} buttons Stop this page's dialogs,Cancel,OK",
        "dialog 7 deferred, dismissed",
        f"dialog 8 kind 0 from {ORIGIN}/", "dialog 8 dismissed",
        f"dialog box {SAYS} none",
    ]
    expect(told == want, "dialogs:\n     " + "\n     ".join(told) + "\n   expected\n     " + "\n     ".join(want))
    refused = [line for line in done.stderr.splitlines() if line.startswith("shell: dismissed")]
    expect(len(refused) == 3 and all("under https://chat.velmoran.com" in line for line in refused),
           f"dialogs: the log lines for the refused ones: {refused}")

    # A runtime that does not take the handler keeps its own dialogs.
    done, log = run("dialogs, handler refused", f"dialog\t{ORIGIN}/\t0\tHi\nsleep\t400\n"
                    f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n", FAKE_WEBVIEW2_FAIL="script-dialog:1")
    expect("setting AreDefaultScriptDialogsEnabled 0" not in log and "dialog 1 shown by the runtime" in log
           and "did not take the program's handler for script dialogs" in done.stderr,
           f"handler refused: {[line for line in log if 'ialog' in line]}, stderr {done.stderr[-400:]}")

    # Other programs' schemes.
    done, log = run("external schemes", EXTERNAL)
    told = [line for line in log if line.startswith("external")]
    want = ["external mailto:a@example.com?attach=C:/secret.txt&subject=Hi cancelled",
            "external mailto:b@example.com cancelled",
            "external mailto:c@example.com blocked by the runtime (no event)",
            "external mailto:d@example.com cancelled",
            "external ms-settings:privacy cancelled",
            "external tel:+15551234 cancelled"]
    expect(told == want, f"external schemes:\n     {told}\n   expected\n     {want}")
    opened = open(opened_path).read().split() if os.path.exists(opened_path) else []
    expect(opened == ["mailto:a@example.com?subject=Hi"], f"opened outside: {opened}")
    refused = [line for line in done.stderr.splitlines() if line.startswith("shell: refused to open")]
    expect(len(refused) == 4, f"external schemes: the refusals' log lines: {refused}")

    # An older runtime (no ICoreWebView2_18): the navigation itself is refused, nothing asks.
    done, log = run("external schemes, older runtime", f"navigate_start\tmailto:a@example.com\t1\t0\n"
                    f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n", FAKE_WEBVIEW2_INTERFACES="base")
    expect("navigation mailto:a@example.com cancel 1" in log and not any(l.startswith("external") for l in log),
           f"older runtime: {[line for line in log if 'mailto' in line]}")

    # Drag regions as caption only for the window's own pages.
    done, log = run("drag regions", f"navigate_start\thttps://login.example.org/authorize\t0\t1\n"
                    f"navigate_start\t{ORIGIN}/\t0\t1\ncall\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n")
    told = [line for line in log if "NonClient" in line or line.startswith("navigation ")]
    first = next((i for i, line in enumerate(told) if line.startswith("navigation https://login")), len(told))
    expect(told[first - 1:first + 3] == ["setting IsNonClientRegionSupportEnabled 0",
                                         "navigation https://login.example.org/authorize cancel 0",
                                         "setting IsNonClientRegionSupportEnabled 1",
                                         f"navigation {ORIGIN}/ cancel 0"],
           f"drag regions for a foreign page and back: {told}")

    # Download bursts.
    done, log = run("download burst", BURST)
    told = [line for line in log if line.startswith("download ") and not line.endswith(" begins")
            and "flyout" not in line.split(" saved")[0]]
    want = [f"download {ORIGIN}/files/1.pdf saved as 1.pdf flyout bottom right",
            f"download {ORIGIN}/files/2.pdf saved as 2.pdf flyout bottom right",
            f"download {ORIGIN}/files/3.pdf deferred",
            f"download {ORIGIN}/files/4.pdf deferred",
            "answer no",
            f"download {ORIGIN}/files/3.pdf cancelled, nothing saved",
            f"download {ORIGIN}/files/4.pdf cancelled, nothing saved",
            f"download {ORIGIN}/files/5.pdf cancelled, nothing saved"]
    told = [line for line in log if (line.startswith("download ") and not line.endswith(" begins")
                                     and not line.startswith("download flyout")) or line.startswith("answer")]
    expect(told == want, "download burst:\n     " + "\n     ".join(told) + "\n   expected\n     " + "\n     ".join(want))

    done, log = run("a yes to one origin's burst, then another origin's download", YES_THEN_STRANGER)
    told = [line for line in log if (line.startswith("download ") and not line.endswith(" begins")
                                     and not line.startswith("download flyout")) or line.startswith("answer")]
    stranger = [line for line in told if "stranger.exe" in line or "b.example" in line]
    expect(any(line.endswith("deferred") for line in stranger) and
           any("cancelled, nothing saved" in line for line in stranger) and
           not any(" saved as " in line for line in stranger),
           "a download of an origin the yes did not name, started by no press, is asked about on its own:\n     " +
           "\n     ".join(told))

    for failure in failures:
        print("page-boundary: FAILED:", failure)
    print("page-boundary:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
