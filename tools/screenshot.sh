#!/usr/bin/env bash
# Makes the guide's pictures (docs/ulmora-window.png, docs/pick-preview.png, docs/run-settings.png)
# from the running program under Wine on a virtual display. Builds the program first when build/win
# has none.
# Usage: bash tools/screenshot.sh [OUT-DIR]   (default: docs)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ULMORA_ROOT"
out=$(realpath -m "${1:-docs}")
if [ ! -f build/win/ui/Ulmora.exe ]; then
    ulmora_install_missing || exit 1
    ulmora_build_windows >build/win-build.log 2>&1 || { tail -n 30 build/win-build.log; exit 1; }
fi
. tests/e2e/wine_bed.sh
bed_python "$ULMORA_ROOT/build/win" screenshot tools/screenshot.py "$out"
