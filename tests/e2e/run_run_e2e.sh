#!/usr/bin/env bash
# The run settings of Ulmora.exe under Wine, stored in the registry before the program starts: a run
# that stops by itself after a number of lines, one that types each line into every window with the
# picked title, and one that stops after a minute; stored while an Ulmora runs, they hold in the ones
# started after it.
# Usage: run_run_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_run_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" run-e2e "$here/ui/run_e2e.py"
