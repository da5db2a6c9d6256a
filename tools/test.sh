#!/usr/bin/env bash
# Installs what is missing and runs every test: the native unit tests (plain and under ASan/UBSan),
# short fuzzing runs, and the end-to-end tests of the Windows program under Wine on a virtual
# display. Ends with one line "N passed, N failed".
#
# The critical path is the Windows build of what the Wine suites run, then the suites themselves,
# two at a time (tests/e2e/wine_lanes.sh). Everything else runs niced in the background beside
# them, so that the suites run about as on an idle machine: the native side (its two builds and
# their tests, then the fuzzers), the Wine prefixes while the program compiles, and once it has
# compiled the release check's second build of the program and the benchmarks. The background
# parts' output is kept and printed after the suites'.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ULMORA_ROOT"

passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); }

# ctest's own summary: "X% tests passed, F tests failed out of T".
run_ctest() {
    local dir=$1 log
    log=$(ctest --test-dir "$dir" --output-on-failure -j2 2>&1)
    echo "$log" | tail -n 25
    local line total fails
    line=$(echo "$log" | grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' | tail -n 1)
    if [ -z "$line" ]; then
        count 0 1
        return
    fi
    fails=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/')
    total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
    count $((total - fails)) "$fails"
}

# End-to-end scripts print "PASS name" or "FAIL name" per case.
run_e2e() {
    local log
    log=$("$@" 2>&1)
    local status=$?
    echo "$log"
    local p f
    p=$(echo "$log" | grep -c '^PASS ')
    f=$(echo "$log" | grep -c '^FAIL ')
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
    count "$p" "$f"
}

# Runs in a shell of its own: prints its sections, each with its own time, and leaves its counts in
# the file $1. The sanitizers' build is clang's with the fuzzers in it, so that the code under test is
# compiled once for both: its unit tests, the fuzzers' seeds (ctest replays them) and the fuzzing runs.
native_side() {
    local counts=$1 t
    t=$(date +%s)
    echo "== native unit tests"
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build/native -j2 >/dev/null \
        && run_ctest build/native || count 0 1
    echo "($(($(date +%s) - t)) s)"

    t=$(date +%s)
    echo "== native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    CC=clang CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULMORA_SANITIZE=ON \
        -DULMORA_FUZZ=ON >/dev/null && cmake --build build/sanitize -j2 >/dev/null && run_ctest build/sanitize || count 0 1
    echo "($(($(date +%s) - t)) s)"

    if [ -f tests/fuzz/run_fuzzers.sh ]; then
        t=$(date +%s)
        echo "== short fuzzing runs"
        run_e2e bash tests/fuzz/run_fuzzers.sh build/sanitize "${ULMORA_FUZZ_SECONDS:-60}"
        echo "($(($(date +%s) - t)) s)"
    fi
    echo "$passed $failed" >"$counts"
}

# The Wine suites hold the Wine locks, whoever starts them, so that no other Wine run shares the
# machine with them: a suite run by hand takes the first (flock /tmp/ulmora-wine.lock ...), and the
# test command takes it and one more per further lane (/tmp/ulmora-wine-2.lock) for as long as its
# lanes run. flock -o: the programs the suites start do not hold the locks, so none left behind
# blocks the next run.
wine_lock=${ULMORA_WINE_LOCK:-/tmp/ulmora-wine.lock}
wine_lanes=${ULMORA_WINE_LANES:-2}
export ULMORA_WINE_LANES=$wine_lanes

run_wine_lanes() {
    local locked=() k asked waited
    for ((k = 1; k <= wine_lanes; k++)); do
        if [ "$k" = 1 ]; then locked+=(flock -o "$wine_lock"); else locked+=(flock -o "/tmp/ulmora-wine-$k.lock"); fi
    done
    asked=$(date +%s)
    rm -f build/wine-lanes.taken build/wine-lanes.counts
    "${locked[@]}" bash -c 'date +%s >build/wine-lanes.taken && exec bash tests/e2e/wine_lanes.sh run build/win build/wine-lanes.counts'
    waited=$(($(cat build/wine-lanes.taken 2>/dev/null || echo "$asked") - asked))
    [ "$waited" -eq 0 ] || echo "(the suites waited $waited s for the Wine runs of others to end)"
    if read -r p f <build/wine-lanes.counts 2>/dev/null; then
        count "$p" "$f"
    else
        echo "the Wine suites ended without their counts"
        count 0 1
    fi
}

# The rest of the Windows side, in a shell of its own once the suites' programs are built: the
# release check's second build of the program, which the release suite waits for, then the
# benchmarks. Leaves its counts in the file $1.
windows_rest() {
    local counts=$1 started
    started=$(date +%s)
    bash tools/release.sh --check >build/win/release-check.log 2>&1
    echo "$? $(($(date +%s) - started))" >build/win/release-check.status
    echo "== the benchmarks (Windows build)"
    if ulmora_build_windows >build/win-rest-build.log 2>&1; then
        echo "built in $(($(date +%s) - started)) s with the release check's build"
        echo "0 0" >"$counts"
    else
        tail -n 30 build/win-rest-build.log
        echo "0 1" >"$counts"
    fi
}

native_pid=""
bed_pid=""
rest_pid=""
stop_background() {
    # Each background part is a process group of its own (set -m below): stop it whole.
    local pid
    for pid in "$native_pid" "$bed_pid" "$rest_pid"; do
        [ -z "$pid" ] || kill -- -"$pid" 2>/dev/null
    done
}
trap stop_background EXIT
trap 'exit 130' INT TERM

# background_counts FILE LOG: adds the counts a background part left, or one failure without them.
background_counts() {
    if read -r p f <"$1" 2>/dev/null; then
        count "$p" "$f"
    else
        echo "$2 ended without its counts"
        count 0 1
    fi
}

started=$(date +%s)
echo "== packages"
ulmora_install_missing || { echo "0 passed, 1 failed"; exit 1; }
mkdir -p build
rm -f build/test-native.counts build/win-rest.counts build/win/release-check.status

# Background parts get process groups of their own, so that an interrupted run stops them whole.
# Niced: the compilers and fuzzers take what the Windows build and the Wine suites leave.
set -m
(renice -n 19 -p "$BASHPID" >/dev/null && native_side build/test-native.counts) </dev/null >build/test-native.log 2>&1 &
native_pid=$!
# The lanes' prefixes and the locale, while the program compiles (wineboot needs no display).
bash tests/e2e/wine_lanes.sh prepare build/win </dev/null >build/wine-bed-prepare.log 2>&1 &
bed_pid=$!
set +m

echo "== Windows build"
built=$(date +%s)
if ulmora_build_windows e2e_programs >build/win-build.log 2>&1; then
    echo "(the program and the test programs: $(($(date +%s) - built)) s)"
    set -m
    (renice -n 19 -p "$BASHPID" >/dev/null && windows_rest build/win-rest.counts) </dev/null >build/win-rest.log 2>&1 &
    rest_pid=$!
    set +m
    export E2E_RELEASE_CHECK=$ULMORA_ROOT/build/win/release-check
    wait "$bed_pid" || { echo "The Wine prefixes could not be prepared:"; tail -n 30 build/wine-bed-prepare.log; }
    bed_pid=""
    run_wine_lanes
    # Nothing timing-sensitive is left: what still runs in the background needs no longer give way
    # (raising a priority needs root; without it they stay niced).
    renice -n 0 -g "$native_pid" "$rest_pid" >/dev/null 2>&1
    wait "$rest_pid"
    rest_pid=""
    cat build/win-rest.log
    background_counts build/win-rest.counts "the rest of the Windows build"
else
    tail -n 30 build/win-build.log
    count 0 1
fi

wait "$native_pid"
native_pid=""
cat build/test-native.log
background_counts build/test-native.counts "the native side"

echo "(the test command: $(($(date +%s) - started)) s)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
