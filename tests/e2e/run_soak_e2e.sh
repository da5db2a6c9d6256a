#!/usr/bin/env bash
# Short soak of Ulmora.exe under Wine: a few hundred ticks at the shortest interval against a
# logging target; every line must arrive in order and the process's handles, GDI and USER objects
# and private memory must not grow after the first 100 ticks. The long soak is bench/soak.sh.
# Usage: run_soak_e2e.sh BUILD_DIR. Prints the figures and PASS/FAIL per check.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_soak_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" soak-e2e "$here/ui/soak.py" --ticks "${SOAK_TICKS:-500}" --baseline 100
