#!/usr/bin/env bash
# End-to-end tests of the choice of the target under Wine: the picked window among look-alikes, a title
# that changes while sending, and the 目标窗口 dialog driven with real keys. Usage:
# run_target_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_target_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" target-e2e "$here/ui/target_e2e.py"
