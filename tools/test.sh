#!/usr/bin/env bash
# Installs what is missing and runs every test: the native unit tests (plain and under ASan/UBSan),
# short fuzzing runs, and the end-to-end tests of the Windows program under Wine on a virtual
# display. Ends with one line "N passed, N failed".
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

echo "== packages"
ulmora_install_missing || { echo "0 passed, 1 failed"; exit 1; }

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

echo "== Windows build"
if ulmora_build_windows >build/win-build.log 2>&1; then
    for script in tests/e2e/run_*_e2e.sh; do
        [ -f "$script" ] || continue
        echo "== $script"
        run_e2e bash "$script" build/win
    done
else
    tail -n 30 build/win-build.log
    count 0 1
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
