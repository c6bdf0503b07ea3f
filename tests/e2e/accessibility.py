"""The program as a screen reader sees it: its accessibility tree on the session's accessibility bus
(read by a11y_dump.py with an interpreter that has the GObject bindings)."""
import json
import os
import subprocess
import sys

DUMP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_dump.py")


def python_with_gi():
    """An interpreter that has the GObject bindings (the system's, where this one has none)."""
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import gi"], capture_output=True).returncode == 0:
            return python
    raise AssertionError("no Python here has the GObject bindings (python3-gi)")


def tree(pid):
    """The nodes of the program's windows: dicts of role, name, description, states and depth."""
    # A reader of the tree can stumble on a node that goes away as it reads it (the bindings then
    # end the process): read it again, at most thrice.
    for attempt in range(3):
        out = subprocess.run([python_with_gi(), DUMP, str(pid)], capture_output=True, text=True, timeout=60)
        if out.returncode == 0:
            return json.loads(out.stdout or "[]")
    raise AssertionError(f"the accessibility tree could not be read (status {out.returncode}): {out.stderr[-2000:]}")


def find(nodes, role=None, name=None):
    return [n for n in nodes if (role is None or n["role"] == role) and (name is None or n["name"] == name)]
