// The start's timeline, for the start-up benchmarks: each phase of the program's start (the display
// opened, the web context made, the window shown, the first load asked for, ...) as one line with
// the monotonic clock's time. Only builds made for the end-to-end fixture write it, and only when
// SHELL_START_TIMELINE names a file; every other build links the version that does nothing (no
// environment read, no file opened). Not a log: nothing here is for the user.
#pragma once

namespace shell::detail {

// Notes that the start reached `phase` (a string literal), once: a phase reached again is not
// written again. Thread-safe.
void start_mark(const char* phase);

}  // namespace shell::detail
