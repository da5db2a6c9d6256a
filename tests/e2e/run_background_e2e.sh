#!/usr/bin/env bash
# 后台发送 under Wine: lines posted into the edit box of a target picked by dragging onto the box,
# while another window stays in front and takes the person's own keys, and while the target is
# minimised. Usage: run_background_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_background_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" background-e2e "$here/ui/background_e2e.py"
