"""Prints the accessibility tree of the running program, as a screen reader reads it, one JSON list
of nodes (role, name, description, states, depth), in document order. Run by accessibility.py with
an interpreter that has the GObject bindings; argument: the process id."""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

pid = int(sys.argv[1])
nodes = []


def walk(node, depth):
    if node is None or len(nodes) > 4000 or depth > 60:
        return
    try:
        states = node.get_state_set()
        nodes.append({
            "role": node.get_role_name(), "name": node.get_name() or "", "description": node.get_description() or "",
            "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()), "depth": depth,
        })
        count = node.get_child_count()
    except Exception:  # a node that went away while being read
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        walk(child, depth + 1)


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is not None and app.get_process_id() == pid:
            walk(app, 0)
    except Exception:
        continue
print(json.dumps(nodes))
