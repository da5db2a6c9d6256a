#!/usr/bin/env bash
# Installs what is missing and runs every test: the native unit tests (plain and under ASan/UBSan),
# short fuzzing runs, and the end-to-end tests of the Windows program under Wine on a virtual
# display. Ends with one line "N passed, N failed".
#
# The Wine suites spend most of their time waiting for windows, so the native side (its two builds
# and their tests, then the fuzzers) runs in the background beside the Windows build and the
# suites; its output is kept and printed after theirs. The Windows build and the Wine prefix come
# first, as every suite needs them.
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

# Runs in a shell of its own: prints its sections, and leaves its counts in the file $1.
native_side() {
    local counts=$1
    echo "== native unit tests"
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build build/native -j2 >/dev/null \
        && run_ctest build/native || count 0 1

    echo "== native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DULMORA_SANITIZE=ON >/dev/null \
        && cmake --build build/sanitize -j2 >/dev/null && run_ctest build/sanitize || count 0 1

    if [ -f tests/fuzz/run_fuzzers.sh ]; then
        echo "== short fuzzing runs"
        run_e2e bash tests/fuzz/run_fuzzers.sh build/fuzz "${ULMORA_FUZZ_SECONDS:-60}"
    fi
    echo "$passed $failed" >"$counts"
}

# Wine suites run one at a time on the whole machine, whoever starts them: two at once would type
# into each other's windows and slow each other down. Every Wine run takes the same lock file
# (ULMORA_WINE_LOCK); on a machine of its own nobody else holds it.
wine_lock=${ULMORA_WINE_LOCK:-/tmp/ulmora-wine.lock}
lock_waited=0

# run_wine_suite SCRIPT: the suite, once it holds the lock; then how long it ran and waited for it.
# flock -o: the programs the suite starts do not hold the lock, so none left behind blocks the next.
run_wine_suite() {
    local asked taken ran waited
    asked=$(date +%s)
    rm -f build/wine-lock.taken
    run_e2e flock -o "$wine_lock" bash -c 'date +%s >build/wine-lock.taken && exec bash "$@"' - "$1" build/win
    taken=$(cat build/wine-lock.taken 2>/dev/null || echo "$asked")
    ran=$(($(date +%s) - taken))
    waited=$((taken - asked))
    lock_waited=$((lock_waited + waited))
    if [ "$waited" -gt 0 ]; then echo "($ran s, after $waited s waiting for the Wine lock)"; else echo "($ran s)"; fi
}

native_pid=""
bed_pid=""
stop_background() {
    # Each background part is a process group of its own (set -m below): stop it whole.
    [ -z "$native_pid" ] || kill -- -"$native_pid" 2>/dev/null
    [ -z "$bed_pid" ] || kill -- -"$bed_pid" 2>/dev/null
}
trap stop_background EXIT
trap 'exit 130' INT TERM

echo "== packages"
ulmora_install_missing || { echo "0 passed, 1 failed"; exit 1; }
mkdir -p build
rm -f build/test-native.counts

# Background parts get process groups of their own, so that an interrupted run stops them whole.
set -m
# Niced: the compilers and fuzzers take what the Windows build and the Wine suites leave, so that
# the suites run about as on an idle machine.
(renice -n 19 -p "$BASHPID" >/dev/null && native_side build/test-native.counts) </dev/null >build/test-native.log 2>&1 &
native_pid=$!
# The prefix and the locale, while the program compiles (wineboot needs no display).
bash -c '. tests/e2e/wine_bed.sh && bed_prepare build/win' </dev/null >build/wine-bed-prepare.log 2>&1 &
bed_pid=$!
set +m

echo "== Windows build"
if ulmora_build_windows >build/win-build.log 2>&1; then
    wait "$bed_pid" || { echo "The Wine prefix could not be prepared:"; tail -n 30 build/wine-bed-prepare.log; }
    bed_pid=""
    for script in tests/e2e/run_*_e2e.sh; do
        [ -f "$script" ] || continue
        echo "== $script"
        run_wine_suite "$script"
    done
else
    tail -n 30 build/win-build.log
    count 0 1
fi

wait "$native_pid"
native_pid=""
cat build/test-native.log
if read -r p f <build/test-native.counts 2>/dev/null; then
    count "$p" "$f"
else
    echo "the native side ended without its counts"
    count 0 1
fi

[ "$lock_waited" -eq 0 ] || echo "(waited $lock_waited s in all for Wine runs of others to end)"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
