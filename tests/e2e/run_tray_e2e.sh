#!/usr/bin/env bash
# Ulmora.exe out of the way under Wine: its icon in the notification area (Wine's stand-alone tray
# window), a click and the icon's menu, MinimizeToTray and /tray with the lines going on, and the
# start/stop hotkey with real keys (xdotool) for one and two Ulmoras, handed over when its holder
# ends, and held by another program.
# Usage: run_tray_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_tray_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" tray-e2e "$here/ui/tray_e2e.py"
