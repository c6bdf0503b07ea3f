#!/usr/bin/python3
"""The workflow for a hosted Windows runner (.github/workflows/windows-real-runtime.yml) and its
runner (app/windows/real-runtime/), checked here where neither Windows nor the real runtime is:
- the workflow parses; its Linux job builds as this tree does (scripts/setup --windows, the
  host-tools and windows-e2e presets) and uploads the bundle that its Windows job downloads and
  runs in; the Windows job runs every scenario of the runner, one step each, each even after a
  failure, and no scenario the runner lacks;
- the windows-e2e preset builds for the fixture's origin (the e2e port), where the bundle takes the
  executable from;
- every scenario repeats Wine tests that exist (and the named run of each is in its script), or is
  marked as one only the real runtime shows, with why; the fixture's pages take every action the
  scenarios send them and report everything they wait for;
- run.py compiles and lists its scenarios with nothing of Windows; uia.ps1 is balanced (braces,
  parentheses, brackets outside strings and comments) and has every action and parameter run.py
  uses (pwsh parses it too, where installed);
- the bundle made from an executable is complete and lists the same scenarios.

Usage: real_runtime_workflow.py <source tree> <an executable to bundle> <work folder>
"""
import json
import os
import py_compile
import re
import shutil
import subprocess
import sys

import yaml

RUNNER = "app/windows/real-runtime/run.py"
BUNDLE = "app/windows/real-runtime/bundle"
UIA = "app/windows/real-runtime/uia.ps1"


def main():
    source, exe, work = sys.argv[1:4]
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)
        return condition

    def read(path):
        with open(os.path.join(source, path), encoding="utf-8") as f:
            return f.read()

    # The runner and its scenarios.
    py_compile.compile(os.path.join(source, RUNNER), cfile=os.path.join(work, "run.pyc"), doraise=True)
    listed = subprocess.run([sys.executable, os.path.join(source, RUNNER), "--list"], capture_output=True, text=True)
    expect(listed.returncode == 0, f"run.py --list: exit status {listed.returncode}: {listed.stderr[-800:]}")
    scenarios = json.loads(listed.stdout) if listed.returncode == 0 else []
    names = [s["name"] for s in scenarios]
    expect(len(names) >= 6 and len(set(names)) == len(names), f"the runner's scenarios: {names}")

    wine_tests = read("app/windows/tests/CMakeLists.txt")
    tests = {}
    for match in re.finditer(r"add_test\(NAME (Windows\.\w+)\s+COMMAND(.*?)\)\n", wine_tests, re.S):
        script = re.search(r"CMAKE_CURRENT_SOURCE_DIR\}/(\w+\.py)", match[2])
        tests[match[1]] = script[1] if script else None
    for s in scenarios:
        expect(bool(s["wine"]) != bool(s["real_runtime_only"]),
               f"{s['name']}: neither the Wine tests it repeats nor why only the real runtime shows it (or both)")
        for entry in s["wine"]:
            test, _, run = entry.partition(": ")
            if not expect(test in tests, f"{s['name']}: no Wine test {test} in app/windows/tests/CMakeLists.txt"):
                continue
            if run:
                script = tests[test] and read(f"app/windows/tests/{tests[test]}")
                expect(bool(script) and (f'"{run}"' in script or f"{run} run" in script),
                       f"{s['name']}: {test} has no run \"{run}\" ({tests[test]})")

    # What the scenarios ask of the fixture's pages (remote actions) and wait for (their reports)
    # is in the pages.
    runner = read(RUNNER)
    fixture = os.path.join(source, "tests", "e2e", "fixture")
    pages = "".join(open(os.path.join(fixture, name), encoding="utf-8").read() for name in sorted(os.listdir(fixture))
                    if name.endswith((".html", ".js")))
    for action in sorted(set(re.findall(r'act\(action="([\w-]+)"', runner))):
        expect(f"next.action === '{action}'" in pages, f"no fixture page takes the action {action!r}")
    waited = set(re.findall(r'(?:wait_for|reports)\("([\w-]+)"', runner)) | set(re.findall(r'e\.get\("name"\) == "([\w-]+)"', runner))
    for name in sorted(waited):
        expect(f"report('{name}'" in pages or f"name: '{name}'" in pages, f"no fixture page reports {name!r}")

    # The workflow.
    workflow = yaml.safe_load(read(".github/workflows/windows-real-runtime.yml"))
    triggers = workflow.get("on", workflow.get(True)) or {}  # YAML 1.1 reads a bare `on` as true
    expect("workflow_dispatch" in triggers, f"the workflow cannot be started by hand: {triggers}")
    jobs = workflow.get("jobs", {})
    build, windows = jobs.get("build", {}), jobs.get("scenarios", {})
    expect(build.get("runs-on") == "ubuntu-latest" and str(build.get("container", "debian")).startswith("debian"),
           f"the build job's machine: {build.get('runs-on')}, {build.get('container')}")
    expect(windows.get("runs-on") == "windows-latest" and "build" in ([windows.get("needs")] if
                                                                      isinstance(windows.get("needs"), str)
                                                                      else windows.get("needs") or []),
           f"the scenarios' job: {windows.get('runs-on')}, needs {windows.get('needs')}")
    steps = build.get("steps", [])
    commands = [step.get("run", "") for step in steps]
    order = ["scripts/setup --windows", "cmake --preset host-tools", "cmake --build --preset host-tools",
             "cmake --preset windows-e2e", "cmake --build --preset windows-e2e", BUNDLE + " "]
    at = [next((i for i, c in enumerate(commands) if want in c), -1) for want in order]
    expect(-1 not in at and at == sorted(at), f"the build job does not {order} in that order: {commands}")
    bundled = next((re.search(re.escape(BUNDLE) + r" (\S+) (\S+)", c) for c in commands if BUNDLE + " " in c), None)
    uploads = [step for step in steps if str(step.get("uses", "")).startswith("actions/upload-artifact@")]
    artifact = uploads[0]["with"] if uploads else {}
    expect(bundled is not None and bundled[1] == "build/windows-e2e/app/velmoran-chat.exe"
           and artifact.get("path") == bundled[2],
           f"the bundle is not made from the windows-e2e executable and uploaded: {bundled and bundled.groups()}, {artifact}")
    downloads = [step for step in windows.get("steps", []) if str(step.get("uses", "")).startswith("actions/download-artifact@")]
    fetched = downloads[0]["with"] if downloads else {}
    folder = windows.get("defaults", {}).get("run", {}).get("working-directory")
    expect(bool(artifact) and fetched.get("name") == artifact.get("name") and fetched.get("path") == folder,
           f"the Windows job does not run in the bundle it downloads: {fetched}, working directory {folder}")
    runs = [step for step in windows.get("steps", []) if RUNNER in step.get("run", "")]
    expect(any("--check-bundle" in step["run"] for step in runs), "the Windows job does not check the bundle")
    ran = []
    for step in runs:
        scenario = re.search(r"--scenario (\w+)", step["run"])
        if not scenario:
            continue
        ran.append(scenario[1])
        expect(step.get("name") == scenario[1], f"the step for {scenario[1]} is named {step.get('name')!r}")
        expect("--exe velmoran-chat.exe" in step["run"], f"{scenario[1]}: not the bundle's executable: {step['run']}")
        expect(str(step.get("if", "")).replace(" ", "") == "${{!cancelled()}}",
               f"{scenario[1]}: not run after an earlier scenario's failure (if: {step.get('if')})")
    expect(ran == names, f"the workflow runs {ran}, the runner has {names}")

    # The preset the bundle's executable comes from: the fixture's origin.
    presets = json.loads(read("CMakePresets.json"))
    configure = {p["name"]: p for p in presets["configurePresets"]}
    e2e = configure.get("windows-e2e", {})
    port = re.search(r"set\(E2E_PORT (\d+)\)", read("CMakeLists.txt"))
    runner_port = re.search(r"^PORT = (\d+)", read(RUNNER), re.M)
    expect(e2e.get("inherits") == "windows" and port is not None and runner_port is not None
           and port[1] == runner_port[1]
           and e2e.get("cacheVariables", {}).get("VELMORAN_SERVICE_ORIGIN") == f"https://127.0.0.1:{port[1]}",
           f"the windows-e2e preset does not build for the fixture's origin: {e2e}")
    expect(any(p.get("configurePreset") == "windows-e2e" for p in presets["buildPresets"]),
           "no build preset windows-e2e")

    # uia.ps1: balanced, and has what run.py asks of it.
    script = read(UIA)
    problem = unbalanced(script)
    expect(problem is None, f"uia.ps1: {problem}")
    allowed = re.search(r"ValidateSet\(([^)]*)\)", script)
    actions = re.findall(r"'(\w+)'", allowed[1]) if allowed else []
    cases = re.findall(r"^  '(\w+)' \{", script, re.M)
    expect(actions and sorted(actions) == sorted(cases), f"uia.ps1: actions {actions}, cases {cases}")
    asked = set(re.findall(r'self\.call\("(\w+)"', runner))
    expect(asked and asked <= set(actions), f"run.py asks uia.ps1 for {sorted(asked)}, it has {actions}")
    block = re.search(r"^param\((.*?)^\)", script, re.M | re.S)
    parameters = set(re.findall(r"\[(?:string|long|int)\]\$(\w+)", block[1])) if block else set()
    # What run.py gives the script: the arguments after its path (powershell.exe's own come before).
    call = runner.split("def call(self", 1)[1].split("done = subprocess.run", 1)[0]
    passed = set(re.findall(r'"-(\w+)"', call.split("UIA_SCRIPT", 1)[-1]))
    expect(passed and passed <= parameters, f"run.py passes {sorted(passed)}, uia.ps1 takes {sorted(parameters)}")
    pwsh = shutil.which("pwsh")
    if pwsh:
        parsed = subprocess.run([pwsh, "-NoProfile", "-Command",
                                 "$e = $null; [System.Management.Automation.Language.Parser]::ParseFile("
                                 f"'{os.path.join(source, UIA)}', [ref]$null, [ref]$e) | Out-Null; $e.Count"],
                                capture_output=True, text=True)
        expect(parsed.stdout.strip() == "0", f"pwsh finds errors in uia.ps1: {parsed.stdout} {parsed.stderr}")
    else:
        print("real-runtime: pwsh is not installed here: uia.ps1 is checked for balance only")

    # The bundle, from this executable: complete, and the same scenarios from inside it.
    out = os.path.join(work, "bundle")
    made = subprocess.run([os.path.join(source, BUNDLE), exe, out], capture_output=True, text=True)
    expect(made.returncode == 0, f"the bundle: exit status {made.returncode}: {made.stdout[-500:]} {made.stderr[-500:]}")
    if made.returncode == 0:
        inside = subprocess.run([sys.executable, os.path.join(out, RUNNER), "--list"], capture_output=True, text=True)
        expect(inside.returncode == 0 and [s["name"] for s in json.loads(inside.stdout or "[]")] == names,
               f"the bundle's runner: {inside.returncode} {inside.stderr[-500:]}")
        expect(os.path.exists(os.path.join(out, "velmoran-chat.exe")), "the bundle has no velmoran-chat.exe")

    for failure in failures:
        print("real-runtime: FAILED:", failure)
    print(f"real-runtime: {len(names)} scenarios,", "passed" if not failures else "failed")
    return 1 if failures else 0


def unbalanced(text):
    """Where a PowerShell script's braces, parentheses or brackets do not pair up outside its strings
    and comments (here-strings are not used in ours), or None."""
    closing = {")": "(", "}": "{", "]": "["}
    stack = []
    i, line = 0, 1
    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
        elif text.startswith("<#", i):
            end = text.find("#>", i + 2)
            if end < 0:
                return f"a block comment from line {line} never ends"
            line += text.count("\n", i, end)
            i = end + 2
            continue
        elif c == "#":
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            continue
        elif c == "'":
            j = i + 1
            while j < len(text) and not (text[j] == "'" and text[j + 1:j + 2] != "'"):
                j += 2 if text[j] == "'" else 1
            if j >= len(text):
                return f"a string from line {line} never ends"
            line += text.count("\n", i, j)
            i = j + 1
            continue
        elif c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "`" else 1
            if j >= len(text):
                return f"a string from line {line} never ends"
            line += text.count("\n", i, j)
            i = j + 1
            continue
        elif c == "`":
            i += 2
            continue
        elif c in "({[":
            stack.append((c, line))
        elif c in ")}]":
            if not stack or stack[-1][0] != closing[c]:
                return f"an unmatched {c!r} on line {line}"
            stack.pop()
        i += 1
    return f"{stack[-1][0]!r} from line {stack[-1][1]} is never closed" if stack else None


if __name__ == "__main__":
    sys.exit(main())
