#!/usr/bin/env bash
# Stopping the sending of Ulmora.exe under Wine: F10 pressed at the keyboard (real X key events from
# xdotool) while the sending runs, F10 typed by the program itself, F10 once the sending has
# stopped, and a person's click on 自动喊话 at the shortest interval.
# Usage: run_stop_key_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_stop_key_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" stop-key-e2e "$here/ui/stop_key_e2e.py"
