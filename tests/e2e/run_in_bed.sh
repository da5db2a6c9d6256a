#!/usr/bin/env bash
# run_in_bed.sh BUILD_DIR [--cp 936|1252] PROGRAM.exe [ARGS...]: runs one Windows program under
# Wine on a fresh virtual display with the prefix cached under BUILD_DIR (code page 936 unless told
# otherwise), then tears the bed down. Exits with the program's exit code. For benchmarks and
# manual checks.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine_bed.sh"

build=${1:?usage: run_in_bed.sh BUILD_DIR [--cp 936|1252] PROGRAM.exe [ARGS...]}
shift
cp=936
if [ "${1:-}" = --cp ]; then
    cp=${2:?--cp needs 936 or 1252}
    shift 2
fi
case "$cp" in 936 | 1252) ;; *) echo "run_in_bed: code page must be 936 or 1252" >&2; exit 2 ;; esac
[ $# -gt 0 ] || { echo "run_in_bed: no program given" >&2; exit 2; }

trap bed_down EXIT
bed_up "$build" || exit 2
"bed_wine$cp" "$@"
