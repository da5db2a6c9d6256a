#!/usr/bin/env bash
# The download, checked as the person who downloads it and the one who rebuilds it would:
# tools/release.sh --check builds Ulmora.exe a second time, from a copy of the working files in
# build/win-repro, and packs the archive (marked not for release); release_e2e.py unpacks it, reads
# its names, hashes and texts, compares its program with the one the other suites ran, and loads its
# sample content under Wine. Usage: run_release_e2e.sh BUILD_DIR (E2E_ONLY=part of a case's
# function name runs only those). Prints PASS/FAIL per case.
#
# The test command runs the second build beside the other suites, as it needs no Wine: it then
# names in E2E_RELEASE_CHECK the log that release.sh --check writes, and the file that gets its exit
# code and its seconds once it has ended; this suite waits for that file instead of building.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_release_e2e.sh BUILD_DIR}" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -n "${E2E_RELEASE_CHECK:-}" ]; then
    log=$E2E_RELEASE_CHECK.log
    for _ in $(seq 1800); do
        [ -s "$E2E_RELEASE_CHECK.status" ] && break
        sleep 1
    done
    read -r code seconds <"$E2E_RELEASE_CHECK.status" 2>/dev/null || code=timeout
else
    log=$build/release-check.log
    started=$(date +%s)
    bash "$root/tools/release.sh" --check >"$log" 2>&1
    code=$?
    seconds=$(($(date +%s) - started))
fi
if [ "$code" = 0 ]; then
    zip=$(sed -n 's/^archive: //p' "$log")
    echo "PASS release.sh --check builds Ulmora.exe again in build/win-repro and packs it ($seconds s)"
else
    tail -n 30 "$log"
    echo "FAIL release.sh --check: the second build or the packing failed (see $log)"
    exit 1
fi
. "$here/wine_bed.sh"
E2E_RELEASE_ZIP=$zip E2E_ROOT=$root bed_python "$build" release-e2e "$here/ui/release_e2e.py"
