#!/usr/bin/env bash
# End-to-end tests of Ulmora.exe under Wine: the real window driven with the pointer and the
# keyboard on a virtual display, a target window that logs what it receives, and a probe that reads
# the windows back. Usage: run_ui_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_ui_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" ui-e2e "$here/ui/ui_e2e.py"
