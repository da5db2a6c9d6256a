#!/usr/bin/env bash
# End-to-end tests of the 运行设置 dialog under Wine: opened from the system menu with real keys, bad
# numbers refused, good ones stored in the registry, a failed write reported, its look at two DPIs
# and the guide's picture of it. Usage: run_settings_dialog_e2e.sh BUILD_DIR. Prints PASS/FAIL per
# case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_settings_dialog_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" settings-dialog-e2e "$here/ui/settings_dialog_e2e.py"
