#!/usr/bin/env bash
# A pause between keys (KeyDelay) under Wine: the gaps a target measures in every delivery, a target
# that drops characters coming too close together, a slow line stopped part way by F10 or a click,
# and ticks that come while a slow line is typed. Usage: run_pace_e2e.sh BUILD_DIR. Prints PASS/FAIL
# per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_pace_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" pace-e2e "$here/ui/pace_e2e.py"
