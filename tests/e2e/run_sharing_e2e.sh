#!/usr/bin/env bash
# Sharing the computer with Ulmora.exe under Wine: a line waits while real keys are typed into
# another window, the window in front comes back after each line, and two Ulmoras with a 方案 each
# take turns so that each target gets only its own lines, whole.
# Usage: run_sharing_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
#
# The two Ulmoras start with /start at 1.2 and 1.3 s intervals: the second one's window, coming up
# while the first types its first line, would take the rest of that line. Started beside another
# suite, on a loaded machine, the second start has taken longer than that interval.
# wine lanes: alone
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_sharing_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" sharing-e2e "$here/ui/sharing_e2e.py"
