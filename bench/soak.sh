#!/usr/bin/env bash
# Soak benchmark: Ulmora.exe under Wine sends at the shortest interval (0.01 s; a Win32 timer fires
# at most every 10 ms) in sequential mode into a logging target for TICKS ticks (10,000 unless
# told), then prints the tick rate and the process's handle count, GDI and USER objects and private
# memory after the first 100 ticks, half way and at the end, and checks that none grew and that
# every line arrived in order. About two minutes for 10,000 ticks.
#
# How to run (Debian 12 with the packages of tools/setup.sh): make the Windows build first
# (`bash tools/run.sh` makes one in build/win, or
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
#   cmake --build build/win -j2), then
#   bash bench/soak.sh [BUILD_DIR [TICKS]]      # build/win and 10,000 ticks unless told
#
# Under Wine some system figures are not implemented; the table names the real count that stands
# in for each (see tests/e2e/ui/soak.py). A shortened run is part of the test command:
# tests/e2e/run_suite.sh soak. Exits 0 when every check passed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win}
[ -f "$build/ui/Ulmora.exe" ] || { echo "soak: no Windows build in $build (see the header of $0)" >&2; exit 2; }
build=$(cd "$build" && pwd)
ticks=${2:-10000}
. "$root/tests/e2e/wine_bed.sh"
bed_python "$build" soak-bench "$root/tests/e2e/ui/soak.py" --ticks "$ticks" --baseline 100
