#!/bin/sh
# Usage: drop_prefix_after.sh <wine prefix folder> <command> [args...]
# Runs a Wine test, then ends its prefix's wineserver and, when the test passed, removes the prefix:
# each prefix is some 700 MB, and the Windows suite's would otherwise add up to several GB on the
# machine that runs it. The rest of the test's work folder (its logs) stays; so does the prefix of a
# test that failed, for a look at what the program left in it.
prefix=$1
shift
"$@"
rc=$?
WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
if [ $rc -eq 0 ]; then
  rm -rf "$prefix"
fi
exit $rc
