#!/usr/bin/env bash
# The test command's Wine suites (every suite of tests/e2e/run_suite.sh), two at a time in lanes that
# cannot disturb each other: each lane has its own Wine prefix (so its own wineserver, registry, windows,
# clipboard and hotkeys) and every suite starts its own virtual display. The lanes take the suites
# from one queue, the longest first (suite_seconds.txt), so that they end close together; a suite
# missing from that table counts as a long one and goes early. A suite marked "alone" in
# run_suite.sh's table runs while the other lane waits: its cases race the start of a program
# against a timer, which the other lane's load can tip.
#
#   wine_lanes.sh prepare BUILD_DIR          the lanes' prefixes and locales, made while the program
#                                            still compiles (the second lane's is a copy of the first)
#   wine_lanes.sh run BUILD_DIR COUNTS_FILE  runs the suites; prints each one's output with its own
#                                            time once it has ended, and leaves "PASSED FAILED" in
#                                            COUNTS_FILE
#
# Lane 1 uses BUILD_DIR/wine-bed, the bed a suite run by hand uses; lane N uses BUILD_DIR/wine-bed-N.
# ULMORA_WINE_LANES sets the number of lanes (2). Taking the Wine locks is the caller's part (the
# test command holds them around "run").
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
command=${1:?usage: wine_lanes.sh prepare|run BUILD_DIR [COUNTS_FILE]}
build=${2:?usage: wine_lanes.sh prepare|run BUILD_DIR [COUNTS_FILE]}
lanes=${ULMORA_WINE_LANES:-2}
# What a suite missing from the table is taken to last: long enough that it starts early.
unknown_seconds=150

lane_bed() {
    if [ "$1" = 1 ]; then echo "$build/wine-bed"; else echo "$build/wine-bed-$1"; fi
}

prepare() {
    local k ok=0
    # Each bed in a shell of its own: bed_init exports its settings and holds its lock.
    (. "$here/wine_bed.sh" && ULMORA_WINE_BED=$(lane_bed 1) bed_prepare "$build") || ok=1
    for ((k = 2; k <= lanes; k++)); do
        (. "$here/wine_bed.sh" && ULMORA_WINE_BED=$(lane_bed "$k") bed_prepare "$build" "$(lane_bed 1)") || ok=1
    done
    return $ok
}

# The suites in the order they are taken: by the seconds in the table, the longest first, a suite
# missing from it as one of unknown_seconds; ties by name.
queue_order() {
    local name lane_rule rest seconds
    bash "$here/run_suite.sh" --list | while read -r name lane_rule rest; do
        seconds=$(awk -v n="$name" '$1 == n { print $2; exit }' "$here/suite_seconds.txt" 2>/dev/null)
        printf '%s %s\n' "${seconds:-$unknown_seconds}" "$name"
    done | sort -k1,1nr -k2,2 | cut -d' ' -f2
}

# runs_alone NAME: true for a suite that run_suite.sh's table marks "alone".
runs_alone() {
    bash "$here/run_suite.sh" --list | awk -v n="$1" '$1 == n && $2 == "alone" { found = 1 } END { exit !found }'
}

# take: the next suite of the queue, or false when none is left.
take() {
    local fd name
    exec {fd}>"$state/queue.lock"
    flock "$fd"
    name=$(head -n 1 "$state/queue")
    [ -z "$name" ] || sed -i 1d "$state/queue"
    exec {fd}>&-
    [ -n "$name" ] && echo "$name"
}

# show FILE: prints a finished suite's block whole, never mixed with the other lane's.
show() {
    local fd
    exec {fd}>"$state/print.lock"
    flock "$fd"
    cat "$1"
    exec {fd}>&-
}

lane() {
    local k=$1 name log asked started waited status seconds p f share
    export ULMORA_WINE_BED
    ULMORA_WINE_BED=$(lane_bed "$k")
    while name=$(take); do
        log=$state/$name.log
        export E2E_CASE_TIMES=$state/$name.times
        rm -f "$E2E_CASE_TIMES"
        # Every suite holds the lanes' lock shared, a suite that runs alone holds it exclusively.
        # -o: the programs the suite starts do not hold it.
        share=-s
        runs_alone "$name" && share=-x
        asked=$(date +%s.%N)
        rm -f "$state/$name.started"
        flock -o "$share" "$state/alone.lock" bash -c 'date +%s.%N >"$1" && exec bash "$2" "$3" "$4"' - \
            "$state/$name.started" "$here/run_suite.sh" "$name" "$build" >"$log" 2>&1 </dev/null
        status=$?
        started=$(cat "$state/$name.started" 2>/dev/null || echo "$asked")
        seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
        waited=$(awk -v a="$asked" -v b="$started" 'BEGIN { printf "%.0f", b - a }')
        p=$(grep -c '^PASS ' "$log")
        f=$(grep -c '^FAIL ' "$log")
        if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
            echo "FAIL $name ended with status $status" >>"$log"
            f=1
        fi
        echo "$p $f $seconds $k" >"$state/$name.counts"
        {
            echo "== the $name suite (tests/e2e/run_suite.sh $name)"
            cat "$log"
            if [ "$waited" -gt 0 ]; then
                echo "($seconds s, lane $k, after $waited s waiting for the other lane)"
            else
                echo "($seconds s, lane $k)"
            fi
        } >"$state/$name.block"
        show "$state/$name.block"
    done
}

run() {
    local counts=${1:?usage: wine_lanes.sh run BUILD_DIR COUNTS_FILE} k started
    state=$build/wine-lanes
    rm -rf "$state"
    mkdir -p "$state"
    queue_order >"$state/queue"
    # A suite script of the old kind, left by a merge, is no suite of the queue.
    local leftover
    for leftover in "$here"/run_*_e2e.sh; do
        [ -f "$leftover" ] && echo "note: $(basename "$leftover") is not run: the suites are those of tests/e2e/run_suite.sh"
    done
    started=$(date +%s)
    local pids=()
    for ((k = 1; k <= lanes; k++)); do
        lane "$k" &
        pids+=($!)
    done
    wait "${pids[@]}"

    local passed=0 failed=0 name p f seconds lane_no
    local -A busy=()
    for name in $(queue_order); do
        if read -r p f seconds lane_no <"$state/$name.counts" 2>/dev/null; then
            passed=$((passed + p))
            failed=$((failed + f))
            busy[$lane_no]=$((${busy[$lane_no]:-0} + seconds))
        else
            echo "FAIL $name: it left no result"
            failed=$((failed + 1))
        fi
    done
    echo "== the Wine suites: $(($(date +%s) - started)) s in all; each lane ran suites for$(
        for ((k = 1; k <= lanes; k++)); do printf ' %s s' "${busy[$k]:-0}"; done)"
    # Where the time goes: the slowest cases of every suite together.
    if compgen -G "$state/*.times" >/dev/null; then
        echo "the slowest cases (seconds):"
        local times suite
        for times in "$state"/*.times; do
            suite=$(basename "$times" .times)
            awk -v s="$suite" '{ t = $1; sub(/^[^ ]+ /, ""); printf "  %6s  %s: %s\n", t, s, $0 }' "$times"
        done | sort -k1,1nr | head -n 10 | cut -c1-150
    fi
    echo "$passed $failed" >"$counts"
}

cd "$root" || exit 2
case $command in
    prepare) prepare ;;
    run) run "${3:-}" ;;
    *) echo "usage: wine_lanes.sh prepare|run BUILD_DIR [COUNTS_FILE]" >&2; exit 2 ;;
esac
