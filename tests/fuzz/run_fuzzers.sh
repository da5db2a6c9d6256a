#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a while from its seeds, all at once. Usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH]. Prints PASS/FAIL
# per fuzzer with the executions done; a finding leaves its input in BUILD_DIR/findings/.
set -u
fuzzers="key_string_fuzz content_reader_fuzz scheme_reader_fuzz"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS_EACH]}
seconds=${2:-60}
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULMORA_FUZZ=ON \
        >"$build.configure.log" 2>&1 ||
    ! cmake --build "$build" -j2 --target $fuzzers >"$build.build.log" 2>&1; then
    tail -n 30 "$build.build.log" 2>/dev/null || tail -n 30 "$build.configure.log"
    echo "FAIL fuzz build"
    exit 1
fi
mkdir -p "$build/findings"
# The fuzzers run side by side, sharing the cores; each reports once all are done.
run_one() {
    local fuzzer=$1 seeds work log code execs
    seeds="$root/tests/fuzz/corpus/${fuzzer%_fuzz}"
    work="$build/corpus-run/$fuzzer"
    mkdir -p "$work"
    log="$build/$fuzzer.log"
    "$build/tests/fuzz/$fuzzer" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$fuzzer-" -print_final_stats=1 >"$log" 2>&1
    code=$?
    execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    if [ "$code" -eq 0 ]; then
        echo "PASS fuzz $fuzzer: ${execs:-?} executions in ${seconds}s, no finding" >"$log.result"
    else
        { grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5
          echo "FAIL fuzz $fuzzer: exit $code after ${execs:-?} executions (see $log)"; } >"$log.result"
    fi
}
for fuzzer in $fuzzers; do
    rm -f "$build/$fuzzer.log.result"
    run_one "$fuzzer" &
done
wait
status=0
for fuzzer in $fuzzers; do
    if [ -f "$build/$fuzzer.log.result" ]; then
        cat "$build/$fuzzer.log.result"
        grep -q '^PASS ' "$build/$fuzzer.log.result" || status=1
    else
        echo "FAIL fuzz $fuzzer: no result"
        status=1
    fi
done
exit $status
