#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a while from its seeds. Usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH]. Prints PASS/FAIL
# per fuzzer with the executions done; a finding leaves its input in BUILD_DIR/findings/.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH]}
seconds=${2:-60}
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULMORA_FUZZ=ON \
        >"$build.configure.log" 2>&1 ||
    ! cmake --build "$build" -j2 --target key_string_fuzz content_reader_fuzz >"$build.build.log" 2>&1; then
    tail -n 30 "$build.build.log" 2>/dev/null || tail -n 30 "$build.configure.log"
    echo "FAIL fuzz build"
    exit 1
fi
mkdir -p "$build/findings"
status=0
for fuzzer in key_string_fuzz content_reader_fuzz; do
    seeds="$root/tests/fuzz/corpus/${fuzzer%_fuzz}"
    work="$build/corpus-run/$fuzzer"
    mkdir -p "$work"
    log="$build/$fuzzer.log"
    "$build/tests/fuzz/$fuzzer" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$fuzzer-" -print_final_stats=1 >"$log" 2>&1
    code=$?
    execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    if [ "$code" -eq 0 ]; then
        echo "PASS fuzz $fuzzer: ${execs:-?} executions in ${seconds}s, no finding"
    else
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5
        echo "FAIL fuzz $fuzzer: exit $code after ${execs:-?} executions (see $log)"
        status=1
    fi
done
exit $status
