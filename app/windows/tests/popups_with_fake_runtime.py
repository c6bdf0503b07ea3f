#!/usr/bin/python3
"""Popups of velmoran-chat.exe under Wine with FakeWebView2 (see with_fake_runtime.py for the
fake): what a page's request for a new window gets. A request of the service's document with a
size and a user's gesture is held with the engine's deferral while the program makes a second web
view in the same environment, in a framed window of its own owned by the main window (centred on
it, the program's strip at its top), with no page script and no message handler; the view is handed
over, then the deferral completes. The popup's top frame goes to https only; its page's
window.close() closes it, and so do a new document of the main window and the main window's close;
at most three are open; a blank popup may be sent to its address afterwards; the popup's own
requests follow the same rule. A request without a size opens outside, one without a gesture gets
nothing, and one from a foreign frame of the service's page opens outside.

Usage: popups_with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <work folder>
Run on an X display with a window manager.
"""
import os
import re
import shutil
import subprocess
import sys
import time

CLIENT_STATE = r"HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
ORIGIN = "https://chat.velmoran.com"
IDP = "https://idp.example/authorize?client=chat"
# The requests that open outside are more than a second apart (one a second at most), and the
# lines that must be in the log come more than a second after a burst (page-caused lines are ten
# a second at most).
SCENARIO = f"""\
new_window\t{IDP}\t1\t500x600
sleep\t600
popups
popup_navigate\thttp://idp.example/plain
popup_navigate\tms-settings:privacy
popup_navigate\thttps://idp.example/consent
popup_title\tSign in to Idp
popups
popup_new_window\thttps://idp.example/help\t1\t500x600
popup_close
sleep\t1200
popups
new_window\thttps://example.com/x\t1
sleep\t1100
new_window\thttps://idp.example/a\t0\t500x600
new_window\thttps://idp.example/a\t1\t500x600\thttps://ads.example/frame
sleep\t1100
new_window\thttps://idp.example/1\t1\t500x600\t{ORIGIN}/frame
new_window\thttps://idp.example/2\t1\t500x600
new_window\thttps://idp.example/3\t1\t500x600
new_window\thttps://idp.example/4\t1\t500x600
sleep\t1200
popups
commit\t{ORIGIN}/other
sleep\t500
popups
new_window\tabout:blank\t1\t400x400
sleep\t600
popup_navigate\thttps://idp.example/last
popups
call\t{ORIGIN}/other\tclose_window\t{{}}\tvalid
"""


def winpath(env, path):
    return subprocess.run(["winepath", "-w", path], env=env, capture_output=True, text=True).stdout.strip()


def main():
    built_exe, dll, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    exe = os.path.join(work, "velmoran-chat.exe")
    shutil.copy(built_exe, exe)
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
    subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=120)
    version_folder = os.path.join(work, "runtime", "120.0.2210.91")
    os.makedirs(os.path.join(version_folder, "EBWebView", "x64"))
    shutil.copy(dll, os.path.join(version_folder, "EBWebView", "x64", "EmbeddedBrowserWebView.dll"))
    subprocess.run(["wine", "reg", "add", CLIENT_STATE, "/v", "EBWebView", "/t", "REG_SZ", "/d",
                    winpath(env, version_folder), "/f", "/reg:32"], env=env, capture_output=True, timeout=60)
    # The system's default handler for web addresses: records what it was asked to open.
    opened_path = os.path.join(work, "opened.txt")
    for scheme in ("http", "https", "mailto"):
        subprocess.run(["wine", "reg", "add", rf"HKLM\Software\Classes\{scheme}\shell\open\command", "/ve", "/t",
                        "REG_SZ", "/d", f'C:\\windows\\system32\\cmd.exe /c echo %1>>{winpath(env, opened_path)}',
                        "/f"], env=env, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    log_path = os.path.join(work, "fake.log")
    scenario_path = os.path.join(work, "scenario.tsv")
    with open(scenario_path, "w") as f:
        f.write(SCENARIO)
    env.update(FAKE_WEBVIEW2_LOG=winpath(env, log_path), FAKE_WEBVIEW2_SCENARIO=winpath(env, scenario_path))

    started = time.monotonic()
    program = subprocess.run(["wine", exe], env=env, capture_output=True, text=True, timeout=120)
    print(f"popups: the program ran {time.monotonic() - started:.1f} s, exit status {program.returncode}")
    log = open(log_path).read().splitlines() if os.path.exists(log_path) else []
    for line in log:
        print("  |", line[:220])

    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    def index(line, start=0):
        return log.index(line, start) if line in log[start:] else -1

    expect(program.returncode == 0, f"exit status {program.returncode}, not 0 (stderr: {program.stderr.strip()})")

    # The sign-in popup: deferred, a second web view made, handed over, then the deferral completes;
    # the view has no script and no message handler, lives in a framed top-level window owned by the
    # main window, and then loads the provider's page.
    deferred = index(f"new_window {IDP} deferred")
    created = index("create controller", deferred + 1) if deferred >= 0 else -1
    handed = index(f"new_window {IDP} new view scripts 0 message handler 0 close handler 1 window caption 1 "
                   "child 0 owner main", created + 1) if created >= 0 else -1
    completed = index(f"deferral complete new_window {IDP}", handed + 1) if handed >= 0 else -1
    expect(min(deferred, created, handed, completed) >= 0,
           f"the popup was not made through the deferral in order (deferred {deferred}, controller {created}, "
           f"handed over {handed}, completed {completed}): "
           f"{[l for l in log if l.startswith('new_window') or l.startswith('deferral')][:6]}")
    expect(f"new_window {IDP} handled 1" not in log, "the sign-in popup's request was handled as refused")
    expect(index("bounds 500x600", handed) > 0, "the popup's page did not get the size asked for")
    expect("setting IsWebMessageEnabled 0" in log, "the popup's web view takes web messages")
    expect(index(f"navigation {IDP} cancel 0", handed) > 0 and index(f"commit {IDP}", handed) > 0,
           "the popup's view did not load the address asked for")
    popups = [i for i, line in enumerate(log) if line.startswith("popups ")]
    counts = [log[i] for i in popups]
    expect(counts == ["popups 1", "popups 1", "popups 0", "popups 3", "popups 0", "popups 1"],
           f"popup windows open at each look: {counts}")
    first = log[popups[0] + 1] if popups else ""
    shape = re.fullmatch(r"popup title (.*) caption 1 thickframe 1 owner main size (\d+)x(\d+) centred 1 "
                         r"strip shown text https://idp\.example button 0 icon 16x16", first)
    expect(shape is not None and 500 <= int(shape[2]) <= 560 and 636 <= int(shape[3]) <= 720,
           f"the popup's window (framed, owned by the main window, the strip and the frame around the page, "
           f"centred on it, the origin in the program's strip, no button, the program's icon): {first!r}")
    titled = log[popups[1] + 1] if len(popups) > 1 else ""
    expect(titled.startswith("popup title Sign in to Idp caption 1"), f"the popup's title: {titled!r}")
    for url, cancel in (("http://idp.example/plain", 1), ("ms-settings:privacy", 1),
                        ("https://idp.example/consent", 0)):
        expect(f"navigation {url} cancel {cancel}" in log,
               f"the popup's navigation to {url} was not " + ("cancelled" if cancel else "let through"))
    # The popup's own request is judged alike: its document is not the service's, so outside.
    expect("new_window https://idp.example/help handled 1" in log
           and "new_window https://idp.example/help deferred" not in log,
           "the popup's own request for a sized window was not handed outside")
    expect("close" in log[index("popup_close"):popups[2]] if len(popups) > 2 else False,
           "the popup's web view was not closed when its page closed it")

    # Without popup features, outside; without a gesture, nothing; a foreign frame's, outside.
    expect("new_window https://example.com/x handled 1" in log, "the request without features was not handled")
    expect(log.count("new_window https://idp.example/a handled 1") == 2,
           "the requests without a gesture and from a foreign frame were not handled")
    expect("new_window https://idp.example/a deferred" not in log, "a popup for a foreign frame or without a gesture")
    # A frame of the service's own origin counts as the service; at most three at once.
    for n in (1, 2, 3):
        expect(f"new_window https://idp.example/{n} deferred" in log, f"popup {n} of three was not made")
    expect("new_window https://idp.example/4 handled 1" in log and "new_window https://idp.example/4 deferred" not in log,
           "a fourth popup was not refused")
    opened = open(opened_path).read().split() if os.path.exists(opened_path) else []
    expect(opened == ["https://idp.example/help", "https://example.com/x", "https://idp.example/a"],
           f"opened outside: {opened}, not the popup's own request, the one without features and the foreign frame's")
    # The reservation: a blank popup of the service's, sent to the provider's page afterwards.
    expect("new_window about:blank deferred" in log and "navigation about:blank cancel 0" in log
           and "navigation https://idp.example/last cancel 0" in log,
           "a blank popup was not made, or not let go to the address set afterwards")
    last = log[popups[-1] + 1] if popups else ""
    expect(re.search(r" size 4\d\dx4\d\d .*strip shown text https://idp\.example ", last) is not None,
           f"the reserved popup's window: {last!r}")
    # The main window's close closes the popup, then its own web view.
    closing = next((i for i, line in enumerate(log) if line.startswith("call ") and " close_window " in line), len(log))
    closes = [line for line in log[closing:] if line == "close"]
    expect(len(closes) == 2 and log[-1] == "close", f"the popup and the main web view not closed at the end: {closes}")
    expect("opened a popup window" in program.stderr and "closed a popup window (its page closed it)" in program.stderr
           and "closed a popup window (the document that opened it went away)" in program.stderr,
           "the program's log does not tell the popups' opening and closing")

    if failures:
        print("popups: the program's stderr:\n" + program.stderr[-3000:])
    for failure in failures:
        print("popups: FAILED:", failure)
    print("popups:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
