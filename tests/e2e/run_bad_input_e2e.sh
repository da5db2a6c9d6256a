#!/usr/bin/env bash
# Bad input through the real window of Ulmora.exe under Wine: tables of interval texts, content
# files and targets, each row with its expected result, and for every row a program that stays up,
# keeps its lines, gives its message and types into no window but the picked one.
# Usage: run_bad_input_e2e.sh BUILD_DIR (E2E_ONLY=interval|content|target runs one table).
# Prints PASS/FAIL per row.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_bad_input_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_up "$build" || { echo "FAIL wine test bed"; exit 1; }
trap bed_down EXIT
export E2E_BUILD="$build" E2E_WINE="$BED_WINE" E2E_LOCPATH="$BED_LOCPATH"
export E2E_WORK="$BED_DIR/bad-input-e2e" E2E_ARTIFACTS="$build/artifacts"
rm -rf "$E2E_WORK"
mkdir -p "$E2E_WORK" "$E2E_ARTIFACTS"
python3 "$here/ui/bad_input_e2e.py"
