#!/usr/bin/env bash
# Builds Ulmora.exe and starts it under Wine on the current display. Without a display it runs a
# scripted demonstration on a virtual display instead, prints what the demo window received and
# saves a screenshot.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ULMORA_ROOT"
ulmora_install_missing || exit 1
ulmora_build_windows >build-win.log 2>&1 || { tail -n 30 build-win.log; exit 1; }
rm -f build-win.log
exe="$ULMORA_ROOT/build/win/ui/Ulmora.exe"
echo "Built $exe"

. tests/e2e/wine_bed.sh
if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
    # The prefix of the tests, with the Chinese fonts mapped and code page 936.
    real_display=$DISPLAY
    bed_init build/win && bed_prefix_begin && bed_locale && bed_prefix_wait || exit 1
    export DISPLAY=$real_display
    bed_wine936 "$exe"
    "$BED_WINESERVER" -w
else
    echo "No display: running the demonstration on a virtual display."
    E2E_ARTIFACTS="$ULMORA_ROOT/build/demo" bed_python "$ULMORA_ROOT/build/win" demo tools/demo.py
fi
