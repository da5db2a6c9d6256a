#!/usr/bin/env bash
# Content files and the list through the real window of Ulmora.exe under Wine: a UTF-8 file through
# the dialog, files dropped on the window from an OLE drag, removing lines through List1's context
# menu and the line just sent selected in List1. Usage: run_content_e2e.sh BUILD_DIR
# (E2E_ONLY=part of a case's function name runs only those). Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_content_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" content-e2e "$here/ui/content_e2e.py"
