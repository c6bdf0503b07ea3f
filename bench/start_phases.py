"""What bench/window-start and bench/all-day share to tell where a start's time goes: the core sets
of --cpus, the program pinned to one of them, and the phases of one start, each in milliseconds from
exec:

  - the phases the program writes itself (velmoran-chat's builds for the fixture, and the floor
    program, append "<phase>\\t<monotonic microseconds>" lines to the file SHELL_START_TIMELINE names);
  - the engine's processes, from their start times in /proc (in clock ticks: 10 ms steps);
  - what the fixture sees: the first TLS connection accepted, the first request, the page's first
    frame (the page reports the time of the first task after its first animation frame) and its
    load event (a page that boots a client after it: "booted"), by the page's own clock, and when
    the page's report of its load arrived;
  - and below them, not times but CPU ms: what each process had run ("CPU program", "CPU web
    process", ...) when the page's report of its load arrived (clock ticks: 10 ms steps).
"""
import os
import statistics
import time

# The engine's helper processes by their command name, as the timeline calls them.
ENGINE_PROCESSES = {"WebKitNetworkPr": "network process", "WebKitWebProces": "web process"}

# The phases in the order a start usually reaches them; those a program does not have are left out.
ORDER = ["entered", "shell runs", "display open", "web context made", "network process", "web view made",
         "web process", "window shown", "load asked", "setup done", "main loop runs", "load started",
         "TLS accepted", "first request", "load committed", "first frame", "load finished", "load event", "booted", "load"]

# For a page's <head>: the first task after its first animation frame reports when it ran.
FIRST_FRAME_SCRIPT = (b"<script>requestAnimationFrame(function(){setTimeout(function(){"
                      b"fetch('/frame',{method:'POST',body:String(performance.timeOrigin+performance.now())});"
                      b"},0);});</script>")

_TICK = os.sysconf("SC_CLK_TCK")


def parse_cpus(text):
    """'1,2,4' -> [1, 2, 4]: numbers of cores, each at most as many as this process may use."""
    allowed = len(os.sched_getaffinity(0))
    counts = [int(x) for x in text.split(",") if x.strip()]
    for n in counts:
        if n < 1 or n > allowed:
            raise SystemExit(f"--cpus: {n} cores asked for, {allowed} available")
    return counts


def pinned(command, cpus):
    """The command run on the first `cpus` cores this process may use (taskset execs it: same pid),
    or as it is when cpus is None."""
    if cpus is None:
        return command
    cores = sorted(os.sched_getaffinity(0))[:cpus]
    return ["taskset", "-c", ",".join(str(c) for c in cores), *command]


class Clock:
    """Converts the clocks the phases come in to the bench's monotonic clock."""

    def __init__(self):
        wall, mono, boot = time.time(), time.monotonic(), time.clock_gettime(time.CLOCK_BOOTTIME)
        self.wall_offset = wall - mono
        self.boot_offset = boot - mono

    def from_wall_ms(self, ms):
        return ms / 1000.0 - self.wall_offset

    def from_ticks(self, ticks):
        return ticks / _TICK - self.boot_offset


def tree(pid):
    """pid and every process below it."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        stat = process_stat(name)
        if stat is not None:
            children.setdefault(int(stat[1][1]), []).append(int(name))
    pids, i = [pid], 0
    while i < len(pids):
        pids.extend(children.get(pids[i], []))
        i += 1
    return pids


def process_stat(pid):
    """(command name, the fields after it) from /proc/PID/stat, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    return text[text.index("(") + 1:text.rindex(")")], text.rsplit(")", 1)[1].split()


def engine_process_starts(pid, clock):
    """{"network process": t, "web process": t} of the tree under pid (the first of each kind)."""
    found = {}
    for p in tree(pid):
        stat = process_stat(p)
        phase = stat and ENGINE_PROCESSES.get(stat[0][:15])
        if phase is None:
            continue
        start = clock.from_ticks(int(stat[1][19]))
        found[phase] = min(found.get(phase, start), start)
    return found


def cpu_by_process(pid):
    """{"CPU <kind>": ms}: the run time so far of the program's own process and of the engine's
    network and web processes (their threads' user and system time, in clock ticks: 10 ms steps)."""
    found = {}
    for p in tree(pid):
        stat = process_stat(p)
        if stat is None:
            continue
        name, fields = stat
        kind = "program" if p == pid else ENGINE_PROCESSES.get(name[:15], "other processes")
        phase = f"CPU {kind}"
        found[phase] = found.get(phase, 0.0) + (int(fields[11]) + int(fields[12])) * 1000.0 / _TICK
    return found


def read_marks(path):
    """The phases the program wrote: {phase: monotonic s} (the first line of each)."""
    marks = {}
    try:
        with open(path) as f:
            for line in f:
                phase, _, micros = line.rstrip("\n").rpartition("\t")
                if phase and micros.isdigit():
                    marks.setdefault(phase, int(micros) / 1e6)
    except OSError:
        pass
    return marks


class Seen:
    """What the fixture saw of one start: set from the server's threads, read after the load."""

    def __init__(self):
        self.times = {}

    def reset(self):
        self.times = {}

    def note(self, phase, at=None):
        self.times.setdefault(phase, time.monotonic() if at is None else at)


def phases(begin, pid, marks_path, seen, clock, cpu=None):
    """One start's phases in ms from exec (begin, monotonic s); with cpu (cpu_by_process's, taken
    when the page reported its load), the CPU ms of each process up to then beside them."""
    every = dict(read_marks(marks_path))
    every.update(engine_process_starts(pid, clock))
    every.update(seen.times)
    out = {phase: (t - begin) * 1000.0 for phase, t in every.items()}
    out.update(cpu or {})
    return out


def print_timeline(title, table):
    """table: {program: [phases of each round]}; the medians of each phase, in ORDER."""
    names = list(table)
    present = [p for p in ORDER if any(p in r for rows in table.values() for r in rows)]
    extra = sorted({p for rows in table.values() for r in rows for p in r} - set(ORDER))
    print(f"\n{title}: ms from exec, medians of the rounds ('-': not a phase of that program)")
    print(f"  {'phase':20}" + "".join(f"{n[:18]:>19}" for n in names))
    for phase in present + extra:
        cells = []
        for n in names:
            values = [r[phase] for r in table[n] if phase in r]
            cells.append(f"{statistics.median(values):19.0f}" if values else f"{'-':>19}")
        print(f"  {phase:20}" + "".join(cells))
