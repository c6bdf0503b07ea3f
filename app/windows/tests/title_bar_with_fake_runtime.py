#!/usr/bin/python3
"""The program's own title bar on Windows, under Wine with FakeWebView2 (see with_fake_runtime.py for
the fake; the fake runs no script, so the scenario plays what the shell's header script reports).
A page of the window's own origin that reports no header gets the bar once it has loaded: a child
window of the frame above the page, in the header's colours, 32 px high at 96 DPI, whose buttons
are named for UI Automation by their text (Minimize, Maximize, which becomes "Restore" while the
window is maximised, and Close), each a tab stop with the same tooltip. Clicks on them, made as
input, minimise, maximise and restore the window; a press beside the title moves it; Close ends
the program with status 0; the frame's top edge over the bar still sizes the window. Tab past
the page's last control reaches the first button, Tab goes from button to button and from the last
back into the page, Shift+Tab before the page's first control reaches the last; F6 moves between the page and the bar. The bar goes when the page
reports its header (not when a report lacks the script's token), comes back when the header goes,
and hides while the page holds an element in full screen. A page that shows its header never gets
it, nor does a page of another origin; a document still loading after 5 s gets it. Ctrl+Shift+R,
Shift+F5 and Ctrl+F5 reload, as F5 and Ctrl+R do. The engine's background is the header's colour
before the first document and for the program's own pages, white for the service's.

Usage: title_bar_with_fake_runtime.py <exe> <EmbeddedBrowserWebView.dll> <planted.dll> <work folder>
Run on an X display with a window manager.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from with_fake_runtime import ORIGIN, prepare, run_scenario  # noqa: E402

F6 = 117
NO_HEADER = f"""\
sleep\t700
bar
press_from\tt\t0\t1
sleep\t200
release
click_bar\tMaximize
zoomed
bar
click_bar\tRestore
zoomed
bar
click_bar\ttitle
release
tab_out
focus
tab_key
focus
tab_key
focus
tab_key
tab_out\tback
focus
tab_key\tback
focus
key_on_focus\t{F6}
key\t{F6}
focus
header\t1\tforged
bar
header\t1
bar
key\t{F6}
header\t0
bar
fullscreen\t1
bar
fullscreen\t0
bar
click_bar\tMinimize
iconic
restore
bar
click_bar\tClose
sleep\t1500
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

WITH_HEADER = f"""\
header\t1
sleep\t900
bar
key\t{F6}
commit\thttps://shell.localhost/index.html
commit\thttps://login.example.org/authorize
sleep\t5500
bar
strip
press_from\tt\t0\t1
sleep\t200
release
commit\t{ORIGIN}/
sleep\t1500
bar
sleep\t4000
bar
key\t82\tctrl+shift
key\t116\tshift
key\t116\tctrl
key\t82\tctrl
key\t82
call\t{ORIGIN}/\tclose_window\t{{}}\tvalid
"""

BUTTONS = "Minimize/tab/tip:Minimize {}/tab/tip:{} Close/tab/tip:Close"
HEADER_COLOUR = "#0f1d17"


def after(log, line, prefix):
    """The first log line starting with `prefix` after the first one equal to `line`."""
    if line not in log:
        return ""
    return next((later for later in log[log.index(line) + 1:] if later.startswith(prefix)), "")


def main():
    built_exe, dll, planted, work = sys.argv[1:5]
    exe, env, log_path, scenario_path, _ = prepare(built_exe, dll, planted, work)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    program, log = run_scenario(exe, env, log_path, scenario_path, NO_HEADER, "title-bar: page without the header",
                                quiet=("served ", "resource ", "setting "))
    # Closed from the bar's Close button: the program ends as when the page closes the window.
    expect(program.returncode == 0 and log[-1:] == ["close"] and "click_bar Close" in log,
           f"Close on the bar: exit status {program.returncode} (stderr: {program.stderr.strip()[-300:]}), last lines {log[-3:]}")
    scripts = [line for line in log if line.startswith("script")]
    own = f' in ["{ORIGIN}","https://shell.localhost"]'
    expect(f"script header top-frame{own}" in scripts,
           f"the header script is not registered for the top frame of the window's own origins: {scripts}")
    bars = [line for line in log if line.startswith("bar ")]
    shown = re.compile(r"bar shown height 32 ground (#[0-9a-f]{6}) buttons (.*) page 32,768")
    first = shown.fullmatch(bars[0]) if bars else None
    expect(first is not None and first.group(2) == BUTTONS.format("Maximize", "Maximize"),
           f"no bar above a page without the header, 32 px high with its three named tab-stop buttons over a page below it: {bars[:1]}")
    expect(first is not None and first.group(1) == HEADER_COLOUR,
           f"the bar is not painted in the header's colour {HEADER_COLOUR}: {bars[:1]}")
    # The frame's top sizing strip stays above the bar.
    expect(after(log, "press from t 0,1", "system size") == "system size 12",
           f"a press at the window's top edge over the bar: {after(log, 'press from t 0,1', 'system')!r}")
    # Maximize maximises and becomes Restore (text and tooltip); Restore restores.
    expect(after(log, "click_bar Maximize", "zoomed") == "zoomed 1" and len(bars) > 1 and f" {BUTTONS.format('Restore', 'Restore')} " in bars[1],
           f"Maximize: {after(log, 'click_bar Maximize', 'zoomed')}, then {bars[1:2]}")
    expect(after(log, "click_bar Restore", "zoomed") == "zoomed 0" and len(bars) > 2 and f" {BUTTONS.format('Maximize', 'Maximize')} " in bars[2],
           f"Restore: {after(log, 'click_bar Restore', 'zoomed')}, then {bars[2:3]}")
    expect(after(log, "click_bar title", "system move") == "system move at the cursor",
           f"a press on the bar does not move the window from the cursor: {after(log, 'click_bar title', 'system move')}")
    # The keyboard: Tab into the bar and through it, back into the page; Shift+Tab the other way.
    focus = [line for line in log if line.startswith(("focus on ", "tab out ", "focus first", "focus last"))]
    expected_focus = ["tab out handled, focus Button", "focus on Button Minimize", "focus on Button Maximize",
                      "focus on Button Close", "focus first control", "tab out handled, focus Button",
                      "focus on Button Close", "focus on Button Maximize"]
    expect(focus[:len(expected_focus)] == expected_focus, f"Tab through the bar: {focus[:len(expected_focus) + 2]}")
    f6 = log.index(f"key {F6} on the focus") if f"key {F6} on the focus" in log else -1
    expect(f6 >= 0 and log[f6 + 1] == "focus", f"F6 on the bar does not give the page the focus: {log[f6:f6 + 2]}")
    expect(f"key {F6} handled by the program" in log and after(log, f"key {F6} handled by the program", "focus on") == "focus on Button Minimize",
           f"F6 in the page does not bring the focus to the bar: {after(log, f'key {F6} handled by the program', 'focus on')!r}")
    # The header's report: a forged one changes nothing; the script's hides the bar, and its
    # next report (the header gone) brings it back.
    expect(len(bars) > 4 and shown.fullmatch(bars[3]) and bars[4].startswith("bar hidden ") and bars[4].endswith(" page 0,800")
           and shown.fullmatch(bars[5] if len(bars) > 5 else ""),
           f"the bar with a forged report, the header shown, the header gone: {bars[3:6]}")
    expect("dropped a report of the page's header that the shell's script did not send" in program.stderr,
           "the forged report was not dropped with a line")
    expect(f"key {F6} left to the engine" in log, "F6 taken while the bar is hidden")
    expect(len(bars) > 7 and bars[6].startswith("bar hidden ") and bars[6].endswith(" page 0,800") and shown.fullmatch(bars[7]),
           f"full screen: the bar does not hide and come back: {bars[6:8]}")
    expect(after(log, "click_bar Minimize", "iconic") == "iconic 1", f"Minimize: {after(log, 'click_bar Minimize', 'iconic')}")
    expect(len(bars) > 8 and shown.fullmatch(bars[8]), f"the bar after the window is restored: {bars[8:9]}")
    backgrounds = [line for line in log if line.startswith("default background")]
    expect(backgrounds[:2] == [f"default background {HEADER_COLOUR} alpha 255", "default background #ffffff alpha 255"],
           f"the engine's background before the first document, then for the service's: {backgrounds}")

    program, log = run_scenario(exe, env, log_path, scenario_path, WITH_HEADER, "title-bar: page with the header",
                                quiet=("served ", "resource ", "setting "))
    expect(program.returncode == 0, f"with the header: exit status {program.returncode} (stderr: {program.stderr.strip()[-300:]})")
    bars = [line for line in log if line.startswith("bar ")]
    expect(len(bars) == 4 and all(b.startswith(("bar hidden ", "bar none ")) for b in bars[:3]) and bars[0].endswith(" page 0,800"),
           f"a page with its header, a foreign page, and one not loaded yet: no bar ({bars[:3]})")
    expect(len(bars) == 4 and re.fullmatch(r"bar shown height 32 .* page 32,768", bars[3]),
           f"a document still loading after 5 s without the header gets no bar: {bars[3:]}")
    expect(f"key {F6} left to the engine" in log, "F6 taken with no bar")
    expect(any(line.startswith("strip shown text https://login.example.org") for line in log), "no strip over the foreign page")
    # The frame's top sizing strip stays above the origin strip too.
    expect(after(log, "press from t 0,1", "system size") == "system size 12",
           f"a press at the window's top edge over the strip: {after(log, 'press from t 0,1', 'system')!r}")
    backgrounds = [line for line in log if line.startswith("default background")]
    expect(backgrounds[:4] == [f"default background {HEADER_COLOUR} alpha 255", "default background #ffffff alpha 255",
                               f"default background {HEADER_COLOUR} alpha 255", "default background #ffffff alpha 255"],
           f"the engine's background for the service's page, the program's own and a foreign one: {backgrounds[:4]}")
    keys = [line for line in log if line.startswith("key ")]
    expect(keys[1:] == ["key 82 with ctrl+shift handled by the program", "key 116 with shift handled by the program",
                        "key 116 with ctrl handled by the program", "key 82 with ctrl handled by the program",
                        "key 82 left to the engine"] and log.count("reload") == 4,
           f"the reload keys: {keys[1:]}, {log.count('reload')} reloads")

    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
