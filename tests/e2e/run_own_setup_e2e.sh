#!/usr/bin/env bash
# Each Ulmora its own setup, with two Ulmoras at once: the run settings and a 方案 of one leave the
# other alone, Ctrl+S writes back to the 方案 a window came from, and 最近的方案 in the system menu.
# Usage: run_own_setup_e2e.sh BUILD_DIR (E2E_ONLY=part of a case's function name runs only those).
# Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_own_setup_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" own-setup-e2e "$here/ui/own_setup_e2e.py"
