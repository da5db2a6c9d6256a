#!/usr/bin/env bash
# End-to-end tests of the three deliveries of a line under Wine: typing that a Chinese input method
# leaves alone, keys for programs that read them, pasting with the clipboard put back, and the
# choice kept in the system menu across a restart. Usage: run_delivery_e2e.sh BUILD_DIR. Prints
# PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_delivery_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" delivery-e2e "$here/ui/delivery_e2e.py"
