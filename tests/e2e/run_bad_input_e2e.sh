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
bed_python "$build" bad-input-e2e "$here/ui/bad_input_e2e.py"
