#!/usr/bin/env bash
# What the user sees besides the window's own controls, under Wine: the preview while the magnifier
# is dragged, the notice when the sending stops by itself, and the guide's picture of the window.
# Usage: run_feedback_e2e.sh BUILD_DIR. Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_feedback_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" feedback-e2e "$here/ui/feedback_e2e.py"
