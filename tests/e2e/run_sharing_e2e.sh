#!/usr/bin/env bash
# Sharing the computer with Ulmora.exe under Wine: a line waits while real keys are typed into
# another window, the window in front comes back after each line, and two Ulmoras with a 方案 each
# take turns so that each target gets only its own lines, whole.
# Usage: run_sharing_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_sharing_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" sharing-e2e "$here/ui/sharing_e2e.py"
