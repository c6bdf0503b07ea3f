#!/usr/bin/python3
"""velmoran-chat.exe under Wine with FakeWebView2 (see with_fake_runtime.py), where the fake does
as the documented runtime does and the program has to answer for it:
- the runtime keeps a permission's answer in the profile unless told not to: the user's "No" to
  the microphone in one run is asked again in the next, and nothing is kept;
- a failed load with no HTTP status leaves the engine's blank error document (its own error page
  is off): whatever the failure, the program's page takes its place, saying why generically, and
  the start address is tried again;
- processes of the engine that keep ending: the program's page says so, and the start address is
  tried after 2 s, then 4 s, never a blank window; a browser process that ends twice in a row
  gets a new web view all the same;
- Alt+Space, which the engine keeps from the window, opens the system menu; Tab goes from the
  page to the strip's button and back; the browser's keys are off but F5 reloads; swipe
  navigation and general autofill off, the reputation check on;
- a new window's web view the runtime refuses: no popup is left, the request is answered;
- the context menu is the chat client's (as on Linux): the engine's menu edited by the same rule;
- downloads follow the Linux rules as far as the runtime tells who started them, and the user is
  asked for the others; the runtime's flyout keeps away from the window controls.

Usage: recovery_with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <planted.dll> <work folder>
Run on an X display with a window manager.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from with_fake_runtime import ORIGIN, prepare, run_scenario  # noqa: E402

CLOSE = f"call\t{ORIGIN}/\tclose_window\t{{}}\tvalid\n"
IDP = "https://idp.example/authorize?client=chat"
PAGE = r"https://shell\.localhost/offline-[0-9a-f]{32}\?url=https%3A%2F%2Fchat\.velmoran\.com%2F&reason="


def main():
    built_exe, dll, planted, work = sys.argv[1:5]
    exe, env, log_path, scenario_path, opened_path = prepare(built_exe, dll, planted, work)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    def run(name, scenario, timeout=90, **extra):
        done, lines = run_scenario(exe, dict(env, **extra), log_path, scenario_path, scenario,
                                   f"recovery: {name} run", timeout=timeout, settle=True)
        for line in done.stderr.splitlines():
            print("  !", line[:200])
        return done.returncode, done.stderr, lines

    # The microphone, asked in two runs on one profile: "No" in the first, "Yes" in the second.
    asked = f"permission\t{ORIGIN}/\t1\nsleep\t800\nanswer\tANSWER\nsleep\t500\n{CLOSE}"
    status, _, first = run("microphone, no", asked.replace("ANSWER", "no"))
    expect(status == 0 and f"permission {ORIGIN}/ 1 state 2" in first, f"the first run's No: exit status {status}")
    status, _, second = run("microphone, next run", asked.replace("ANSWER", "yes"))
    expect(status == 0 and f"permission {ORIGIN}/ 1 state 1" in second
           and not any("from the profile" in line for line in second),
           f"the next run was not asked anew: {[l for l in second if l.startswith('permission')]}")
    expect(not any("kept in the profile" in line for line in first + second),
           f"an answer was kept in the profile: {[l for l in first + second if 'kept in the profile' in l]}")

    # Failures with no HTTP status that are neither a download's abort nor a cancel: an unknown
    # error, a server's invalid answer, credentials asked for (each a try of the one before).
    status, stderr, log = run("failures without a status", "fail\t16\nsleep\t400\ndocument\nsleep\t2200\n"
                              "fail\t0\nsleep\t400\ndocument\nsleep\t4200\nfail\t17\nsleep\t400\ndocument\n" + CLOSE,
                              FAKE_WEBVIEW2_NETWORK="down")
    documents = [line for line in log if line.startswith("document ")]
    expect(status == 0 and len(documents) == 3
           and all(re.fullmatch(f"document {PAGE}network page", line) for line in documents),
           f"after failures without a status the window shows {documents}, not the program's page each time")
    delays = [int(m[1]) for m in re.finditer(r"tried again in (\d+) s", stderr)]
    expect(delays[:3] == [2, 4, 8], f"the tries after failures without a status: {delays}")

    # The main renderer ends, and again at once after the reload; then once more soon after the
    # try of the start address.
    status, stderr, log = run("renderer ending", "crash\t1\nsleep\t300\ncrash\t1\nsleep\t500\ndocument\nsleep\t2600\n"
                              "document\ncrash\t1\nsleep\t500\ndocument\n" + CLOSE)
    documents = [line for line in log if line.startswith("document ")]
    delays = [int(m[1]) for m in re.finditer(r"tried again in (\d+) s", stderr)]
    expect(status == 0 and len(documents) == 3 and re.fullmatch(f"document {PAGE}crashed page", documents[0])
           and documents[1] == f"document {ORIGIN}/ page" and re.fullmatch(f"document {PAGE}crashed page", documents[2])
           and delays == [2, 4],
           f"a renderer that keeps ending: the window shows {documents}, tries after {delays} s")

    # The browser process ends twice in a row: a third web view all the same, with the program's page.
    status, _, log = run("browser process ending", "crash\t0\n---\ncrash\t0\n---\ndocument\n" + CLOSE, timeout=60)
    environments = [line for line in log if line.startswith("create environment")]
    documents = [line for line in log if line.startswith("document ")]
    expect(status == 0 and len(environments) == 3 and len(documents) == 1
           and re.fullmatch(f"document {PAGE}crashed page", documents[0]),
           f"a browser process that keeps ending: exit status {status}, {len(environments)} environments, "
           f"the window shows {documents}")

    # The runtime refuses to start making the web view at once (its handler never called): tried
    # once more, as a failure that comes through the handler is, and the program goes on.
    status, _, log = run("controller refused at once", CLOSE, timeout=60, FAKE_WEBVIEW2_FAIL="controller-call:1")
    expect(status == 0 and log.count("create controller") == 2,
           f"a web view refused at once: exit status {status}, {log.count('create controller')} tries")

    # The runtime's override of the profile folder (as its vendor's loader honours it) stands over
    # the program's own.
    status, _, log = run("profile folder override", CLOSE, WEBVIEW2_USER_DATA_FOLDER=r"C:\profiles\chat")
    environments = [line for line in log if line.startswith("create environment")]
    expect(status == 0 and environments[:1] == ["create environment check 1 type 0 folder C:\\profiles\\chat options 0"],
           f"WEBVIEW2_USER_DATA_FOLDER: {environments}")

    # Alt+Space with the focus in the page; Tab past the page's last control while the strip shows
    # (a foreign sign-in page), and Tab again on the strip's button.
    status, _, log = run("keys", f"alt_space\nsleep\t300\nkey\t116\nsleep\t300\ncommit\thttps://login.example.org/authorize\nsleep\t300\n"
                         f"tab_out\nsleep\t200\ntab_key\nsleep\t300\n{CLOSE}")
    expect(status == 0 and "alt+space handled by the program" in log and "system menu by keyboard" in log,
           f"Alt+Space: {[l for l in log if 'alt' in l or 'menu' in l]}")
    # The browser's own keys are off, F5 reloads as the program's key; no swipe navigation, no
    # general autofill, the reputation check on.
    f5 = log.index("key 116 handled by the program") if "key 116 handled by the program" in log else 0
    expect(f5 > 0 and log[f5 - 1] == "reload",
           f"F5: {[l for l in log if l.startswith('key') or l == 'reload']}")
    for setting in ("AreBrowserAcceleratorKeysEnabled 0", "IsSwipeNavigationEnabled 0", "IsGeneralAutofillEnabled 0",
                    "IsReputationCheckingRequired 1"):
        expect(f"setting {setting}" in log, f"the web view's settings lack {setting}: {[l for l in log if l.startswith('setting')]}")
    tab = log.index("tab key on Button") if "tab key on Button" in log else len(log)
    expect("tab out handled, focus Button" in log and "focus first control" in log[tab:],
           f"Tab to the strip's button and back into the page: {[l for l in log if 'tab' in l or 'focus' in l]}")

    # The runtime refuses the web view made for a new window.
    status, _, log = run("refused new window", f"new_window\t{IDP}\t1\t500x600\nsleep\t1500\npopups\n{CLOSE}",
                         FAKE_WEBVIEW2_FAIL="new-window:1")
    expect(status == 0 and any(line.startswith(f"new_window {IDP} refused") for line in log)
           and f"new_window {IDP} handled 1" in log and f"deferral complete new_window {IDP}" in log
           and "popups 0" in log,
           f"a refused new window: {[l for l in log if l.startswith('new_window') or l.startswith('popup')]}")

    # The context menu, as the chat client's (the developer tools are off in this build): on the
    # page nothing (no empty menu); on a link the program's "Open Link in Browser" in place of the
    # engine's link items (picked: the system's handler opens it), saving and copying the link; on
    # an image saving and copying it; in a text field the spelling suggestions, editing and emoji;
    # never navigation, Save as, Print, sharing or capture.
    status, _, log = run("context menu", "context_menu\tpage\ncontext_menu\tlink\thttps://example.com/doc\n"
                         "context_pick\tOpen Link in &Browser\nsleep\t500\ncontext_menu\timage\n"
                         f"context_menu\teditable\nsleep\t1000\n{CLOSE}")
    menus = [line for line in log if line.startswith("context menu ")]
    expect("setting AreDevToolsEnabled 0" in log, "the developer tools are on in this build: the menus below assume not")
    expect(status == 0 and menus == [
        "context menu page: none (handled by the program)",
        "context menu link: custom:Open Link in &Browser,other,saveLinkAs,copyLinkToClipboard",
        "context menu image: saveImageAs,copyImage,copyImageLocation",
        "context menu editable: spellCheck,spellCheck,other,undo,redo,other,cut,copy,paste,pasteAndMatchStyle,"
        "selectAll,other,emoji",
    ], f"the context menus: {menus}")
    opened = open(opened_path).read().split() if os.path.exists(opened_path) else []
    expect(opened == ["https://example.com/doc"], f"Open Link in Browser opened {opened}")

    # Downloads: the service's link with the user's gesture is saved (under a new name when the
    # name is taken, by our rules when the suggested one is not safe), one too large for the disk's
    # reserve is not; a frame's download without a gesture waits for the user (who says no here),
    # so does a foreign page's blob (yes); the service's own blob is saved once the user lets its
    # document save several files (the third of the document's downloads within 10 s asks, as on
    # Linux; the one too large for the disk was never counted). The runtime's flyout opens at the
    # bottom right, away from the window controls.
    status, _, log = run("downloads", "".join(line + "\n" for line in [
        f"download_link\t{ORIGIN}/files/report.pdf\treport.pdf\t1", "sleep\t300",
        f"download_link\t{ORIGIN}/files/report.pdf\treport.pdf\t1", "sleep\t300",
        f"download_link\t{ORIGIN}/files/huge.iso\thuge.iso\t1\t10000000000000000", "sleep\t300",
        "download_frame\thttps://cdn.example/tool.exe\ttool.exe\t0", "sleep\t800", "answer\tno\tDownload", "sleep\t500",
        f"download_blob\tblob:{ORIGIN}/0b1c\tnotes.txt", "sleep\t800", "answer\tyes\tSave several files?",
        "sleep\t500",
        "download_blob\tblob:https://evil.example/1\tx.txt", "sleep\t800", "answer\tyes\tDownload", "sleep\t500",
        f"download_link\t{ORIGIN}/files/run\t...run.bat. \t1", "sleep\t300",
    ]) + CLOSE)
    downloads = [line for line in log if line.startswith("download ") and not line.endswith(" begins")]
    expect(status == 0 and downloads == [
        "download flyout corner 3", "download flyout margin 16,16",
        f"download {ORIGIN}/files/report.pdf saved as report.pdf flyout bottom right",
        f"download {ORIGIN}/files/report.pdf saved as report (1).pdf flyout bottom right",
        f"download {ORIGIN}/files/huge.iso cancelled, nothing saved",
        "download https://cdn.example/tool.exe deferred", "download https://cdn.example/tool.exe cancelled, nothing saved",
        f"download blob:{ORIGIN}/0b1c deferred", f"download blob:{ORIGIN}/0b1c saved as notes.txt flyout bottom right",
        "download blob:https://evil.example/1 deferred",
        "download blob:https://evil.example/1 saved as x.txt flyout bottom right",
        f"download {ORIGIN}/files/run saved as run.bat flyout bottom right",
    ], "downloads:\n     " + "\n     ".join(downloads))

    for failure in failures:
        print("recovery: FAILED:", failure)
    print("recovery:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
