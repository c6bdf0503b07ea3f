#!/usr/bin/env python3
"""End-to-end tests of velmoran-chat on Linux: the real program in a real window (Xvfb + openbox),
loading a real HTTPS page from a fixture server on loopback, driven with xdotool.

The tests live in modules by what a user meets (test_*.py beside this file, over harness.py); each
module starts a program of its own. This runner sets the options and runs the modules named, or
all of them. Run under a display with a window manager and a session bus, e.g.
  dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" tests/e2e/with_wm.sh \
      python3 tests/e2e/run_e2e.py --app build/e2e/app/velmoran-chat --bus-stub build/e2e/tests/e2e/desktop_bus_stub \
      --cert build/e2e/fixture/cert.pem --key build/e2e/fixture/key.pem [test_downloads ...] [-k close]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--bus-stub", required=True, help="the stub of the desktop's notification service")
    parser.add_argument("--port", type=int, default=48443)
    parser.add_argument("--artifacts", default=tempfile.gettempdir(), help="where failed tests leave screenshots")
    parser.add_argument("-k", dest="patterns", action="append", default=[],
                        help="only the tests whose names hold this (as unittest's -k)")
    parser.add_argument("tests", nargs="*",
                        help="modules (test_downloads), classes or tests to run, as unittest names them; all when none")
    harness.ARGS = parser.parse_args()
    # A runtime folder of this run's own, for this process, the programs it starts and the services
    # the session bus starts for them: the accessibility bus puts its socket there, where runs side
    # by side would otherwise share (and take away) one in the home.
    runtime = tempfile.mkdtemp(prefix="velmoran-e2e-runtime-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    subprocess.run(["dbus-update-activation-environment", "XDG_RUNTIME_DIR"], check=False, capture_output=True)
    loader = unittest.TestLoader()
    loader.testNamePatterns = [p if "*" in p else f"*{p}*" for p in harness.ARGS.patterns] or None
    if harness.ARGS.tests:
        suite = loader.loadTestsFromNames(harness.ARGS.tests)
    else:
        suite = loader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    skipped = len(result.skipped)
    known = len(result.expectedFailures)
    passed = max(0, result.testsRun - failed - skipped - known)
    print(f"e2e: {passed} passed, {failed} failed, {skipped} skipped, {known} known to fail")
    shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
