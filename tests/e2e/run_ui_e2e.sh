#!/usr/bin/env bash
# End-to-end tests of Ulmora.exe under Wine: the real window driven with the pointer and the
# keyboard on a virtual display, a target window that logs what it receives, and a probe that reads
# the windows back. Usage: run_ui_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_ui_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_up "$build" || { echo "FAIL wine test bed"; exit 1; }
trap bed_down EXIT
export E2E_BUILD="$build" E2E_WINE="$BED_WINE" E2E_LOCPATH="$BED_LOCPATH" E2E_WINESERVER="$BED_WINESERVER"
export E2E_WORK="$BED_DIR/ui-e2e" E2E_ARTIFACTS="$build/artifacts"
rm -rf "$E2E_WORK"
mkdir -p "$E2E_WORK" "$E2E_ARTIFACTS"
python3 "$here/ui/ui_e2e.py"
