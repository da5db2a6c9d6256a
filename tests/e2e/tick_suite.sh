#!/usr/bin/env bash
# tick_suite.sh BUILD_DIR [SCENARIO...]: real ticks under Wine against e2e_target windows (run_suite.sh
# tick runs it).
#
# BUILD_DIR is a MinGW build tree holding tests/e2e/e2e_target.exe and e2e_tick_driver.exe. Each
# scenario starts its own target windows, lets the driver run ticks, closes the windows and then
# compares the targets' logs (what really arrived) with the expectation written here. A second
# window, "其他窗口", is put in front before every tick: it is a window the user never picked, so its
# log must stay empty. Prints one PASS/FAIL line per scenario; exits non-zero if any failed. Naming
# scenarios (the function names without scenario_) runs only those.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine_bed.sh"

build=${1:?usage: tick_suite.sh BUILD_DIR [SCENARIO...]}
shift
build=$(cd "$build" && pwd) || exit 2
bin="$build/tests/e2e"
[ -f "$bin/e2e_target.exe" ] || bin=$(dirname "$(find "$build" -name e2e_target.exe -print -quit 2>/dev/null || echo "$bin/x")")
for exe in e2e_target.exe e2e_tick_driver.exe e2e_text_check.exe; do
    [ -f "$bin/$exe" ] || { echo "tick_suite: $bin/$exe is missing; build the e2e targets first" >&2; exit 2; }
done

bed_init "$build" || exit 2
bed_prefix_begin
trap bed_down EXIT
bed_locale && bed_display_start && bed_prefix_wait || { echo "FAIL wine bed: could not start"; exit 1; }

passed=0
failed=0
work=""
problems=()

CHINESE_TITLE='目标窗口'
ASCII_TITLE='Ulmora e2e target'
OTHER_TITLE='其他窗口'

# The mixed line: Chinese, full-width comma, ASCII, +a (shift: A), {(} and {)} (the parentheses
# themselves) and ~ (Enter) in the middle, so one tick gives two log lines.
MIXED='你好，world! +a{(}x{)}~第二段'
MIXED_LOG=('你好，world! A(x)' '第二段')

problem() { problems+=("$*"); }

# scenario_begin NAME: a fresh directory for the scenario's files.
scenario_begin() {
    work="$BED_DIR/run/$1"
    rm -rf "$work"
    mkdir -p "$work"
    problems=()
    SCENARIO=$1
    scenario_started=$(date +%s.%N)
}

scenario_end() {
    # How long it took, for the test command's list of the slowest cases.
    [ -z "${E2E_CASE_TIMES:-}" ] ||
        awk -v a="$scenario_started" -v b="$(date +%s.%N)" -v n="$SCENARIO" 'BEGIN { printf "%.1f %s\n", b - a, n }' \
            >>"$E2E_CASE_TIMES"
    if [ ${#problems[@]} -eq 0 ]; then
        echo "PASS $SCENARIO"
        passed=$((passed + 1))
    else
        echo "FAIL $SCENARIO"
        printf '    %s\n' "${problems[@]}"
        failed=$((failed + 1))
    fi
}

# start_target CODEPAGE NAME TITLE [TARGET OPTIONS...]: starts e2e_target with that title, logging to
# $work/NAME.log, and waits for its ready marker. NAME's process id goes into PID_<NAME>.
start_target() {
    local cp=$1 name=$2 title=$3
    shift 3
    printf '%s' "$title" >"$work/$name.title"
    local try i
    for try in 1 2; do
        "bed_start$cp" "$bin/e2e_target.exe" --title-file "$(bed_winpath "$work/$name.title")" \
            --log "$(bed_winpath "$work/$name.log")" --ready "$(bed_winpath "$work/$name.ready")" "$@" \
            2>>"$work/$name.err"
        printf -v "PID_$name" '%s' "$BED_LAST_PID"
        for i in $(seq 400); do
            [ -e "$work/$name.ready" ] && return 0
            kill -0 "$BED_LAST_PID" 2>/dev/null || break
            sleep 0.05
        done
        [ -e "$work/$name.ready" ] && return 0
        # Where the layout randomisation cannot be turned off (wine_bed.sh, BED_FIXED), Wine now and
        # then ends a target at its start (code 1, no window): a target that is gone without its
        # window is started once more.
        kill -0 "$BED_LAST_PID" 2>/dev/null && break
        wait "$BED_LAST_PID" 2>/dev/null
        echo "$name ended at its start with $?; started again" >>"$work/$name.err"
    done
    problem "$name window did not come up"
}

# drive CODEPAGE ARGS...: runs the tick driver, report in $work/driver.out.
drive() {
    local cp=$1
    shift
    "bed_wine$cp" "$bin/e2e_tick_driver.exe" run "$@" >"$work/driver.out" 2>"$work/driver.err" ||
        problem "driver failed: $(cat "$work/driver.err")"
}

lines_file() {
    printf '%s\n' "$@" >"$work/lines"
    bed_winpath "$work/lines"
}

title_file() {
    printf '%s' "$1" >"$work/title"
    bed_winpath "$work/title"
}

count_lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }

# settle NAME COUNT: called once the driver has ended, so nothing more is sent: waits until NAME has
# logged at least COUNT lines and has read every key that reached it (the target answers that
# itself: its edit is empty and nothing waits in its queue), so everything sent, and anything that
# should not have been, is in its log before the window is closed.
settle() {
    local name=$1 want=$2 hwnd
    hwnd=$(sed -n 's/^hwnd=\([0-9]*\) .*/\1/p' "$work/$name.ready" 2>/dev/null)
    bed_wine936 "$bin/e2e_tick_driver.exe" quiet --hwnd "${hwnd:-0}" --lines "$want" --timeout 20000 \
        >"$work/$name.quiet" 2>&1 || problem "$name did not settle with $want lines: $(tr '\n' ' ' <"$work/$name.quiet")"
}

# close_target CODEPAGE NAME: closes the window as a user would (text left in the edit is logged
# as PENDING:) and waits for the process to end.
close_target() {
    local cp=$1 name=$2 pid_var="PID_$2"
    local pid=${!pid_var}
    if kill -0 "$pid" 2>/dev/null; then
        local hwnd
        hwnd=$(sed -n 's/^hwnd=\([0-9]*\) .*/\1/p' "$work/$name.ready" 2>/dev/null)
        "bed_wine$cp" "$bin/e2e_tick_driver.exe" close --hwnd "${hwnd:-0}" || problem "$name window did not close"
    fi
    bed_wait_pid "$pid" 10
    local rc=$?
    [ "$rc" = 0 ] || problem "$name exited with $rc"
}

# expect_log NAME LINES...: NAME's log holds exactly these lines (no file counts as no line).
expect_log() {
    local name=$1
    shift
    local log="$work/$name.log"
    if [ $# -eq 0 ]; then
        : >"$work/$name.expected"
    else
        printf '%s\n' "$@" >"$work/$name.expected"
    fi
    [ -f "$log" ] || : >"$log"
    if ! cmp -s "$work/$name.expected" "$log"; then
        problem "$name received other text than expected:"
        while IFS= read -r line; do problem "  $line"; done < <(diff "$work/$name.expected" "$log" | head -20)
    fi
}

# expect_report PATTERN: a line of the driver's report matches this extended regular expression.
expect_report() {
    grep -Eq -- "$1" "$work/driver.out" || problem "driver report lacks /$1/: $(tr '\n' '|' <"$work/driver.out")"
}

# ---- scenarios --------------------------------------------------------------------------------

# Sequential mode, code page 936, Chinese title: every line arrives exactly and in order, each
# followed by Enter; after the last line one tick sends nothing; the other window gets nothing.
scenario_sequential() {
    local cp=$1 title=$2
    scenario_begin "sequential-cp$cp"
    start_target "$cp" target "$title"
    start_target "$cp" other "$OTHER_TITLE" --pos 300 400
    drive "$cp" --lines-file "$(lines_file "$MIXED" '{{}全角：“引号”😀{}}' '' '100%' 'abc{BS 2}d{LEFT}e')" \
        --title-file "$(title_file "$title")" --front-file "$(bed_winpath "$work/other.title")" \
        --mode 1 --ticks 7
    settle target 8
    close_target "$cp" target
    close_target "$cp" other
    # "" is the empty line (only its Enter arrives); "100%" is malformed and goes out literally;
    # {BS 2} and {LEFT} edit the line before its Enter. Tick 6 is the empty tick, tick 7 starts again.
    expect_log target "${MIXED_LOG[@]}" '{全角：“引号”😀}' '' '100%' 'aed' "${MIXED_LOG[@]}"
    expect_log other
    expect_report '^tick 6: find=1$'
    expect_report '^final: ticks=7 check1=1 timer=1 position=1$'
    scenario_end
}

# The target closes between two ticks: the next tick unticks the box, stops the timer and types
# nothing, not even into the window that is now in front.
scenario_target_closed() {
    scenario_begin "target-closed-cp936"
    start_target 936 target "$CHINESE_TITLE"
    start_target 936 other "$OTHER_TITLE" --pos 300 400
    drive 936 --lines-file "$(lines_file "$MIXED" 'never sent')" --title-file "$(title_file "$CHINESE_TITLE")" \
        --front-file "$(bed_winpath "$work/other.title")" --mode 3 --ticks 5 --close-after 1
    bed_wait_pid "$PID_target" 10 || problem "target still running after it was closed"
    settle other 0
    close_target 936 other
    expect_log target "${MIXED_LOG[@]}"
    expect_log other
    expect_report '^closed target: yes$'
    expect_report '^tick 2: find=0 untick disable$'
    expect_report '^final: ticks=2 check1=0 timer=0 '
    scenario_end
}

# The target stops pumping messages for 3 s after its first line: the ticks go on, the keys wait in
# its queue and arrive whole and in order once it runs again; none go to the window in front.
scenario_hung_target() {
    scenario_begin "hung-target-cp936"
    start_target 936 target "$CHINESE_TITLE" --hang-after-first 3
    start_target 936 other "$OTHER_TITLE" --pos 300 400
    drive 936 --lines-file "$(lines_file '第一行' 'line two' '第三行')" --title-file "$(title_file "$CHINESE_TITLE")" \
        --front-file "$(bed_winpath "$work/other.title")" --mode 1 --ticks 5
    settle target 4
    close_target 936 target
    close_target 936 other
    expect_log target '第一行' 'line two' '第三行' '第一行'
    expect_log other
    scenario_end
}

# Random mode: every tick sends one of the loaded lines, whole.
scenario_random() {
    scenario_begin "random-cp936"
    start_target 936 target "$CHINESE_TITLE"
    drive 936 --lines-file "$(lines_file '第一行' 'second' '第三 line')" --title-file "$(title_file "$CHINESE_TITLE")" \
        --mode 2 --ticks 4
    settle target 4
    close_target 936 target
    [ "$(count_lines "$work/target.log")" = 4 ] || problem "expected 4 lines, got $(count_lines "$work/target.log")"
    local line
    while IFS= read -r line; do
        case "$line" in '第一行' | 'second' | '第三 line') ;; *) problem "unexpected line: $line" ;; esac
    done <"$work/target.log"
    scenario_end
}

# A minimised target is restored and typed into.
scenario_minimized() {
    scenario_begin "minimized-target-cp936"
    start_target 936 target "$CHINESE_TITLE" --minimized
    drive 936 --lines-file "$(lines_file "$MIXED")" --title-file "$(title_file "$CHINESE_TITLE")" --mode 3 --ticks 1
    settle target 2
    close_target 936 target
    expect_log target "${MIXED_LOG[@]}"
    expect_report '^tick 1: find=1 activate=1 '
    scenario_end
}

# The lookup finds the title but no visible window has it: activation fails, nothing is typed
# (not into the window in front either) and the sending keeps running.
scenario_hidden() {
    scenario_begin "hidden-target-cp936"
    start_target 936 target "$CHINESE_TITLE" --hidden
    start_target 936 other "$OTHER_TITLE" --pos 300 400
    drive 936 --lines-file "$(lines_file "$MIXED")" --title-file "$(title_file "$CHINESE_TITLE")" \
        --front-file "$(bed_winpath "$work/other.title")" --mode 3 --ticks 2
    settle other 0
    close_target 936 target
    close_target 936 other
    expect_log target
    expect_log other
    expect_report '^tick 2: find=1 activate=0$'
    expect_report '^final: ticks=2 check1=1 timer=1 '
    scenario_end
}

# Before the first pick there is no target: the first tick stops, the window in front gets nothing.
scenario_no_pick() {
    scenario_begin "no-pick-cp936"
    start_target 936 other "$OTHER_TITLE"
    drive 936 --lines-file "$(lines_file "$MIXED")" --no-title --front-file "$(bed_winpath "$work/other.title")" \
        --mode 3 --ticks 3
    settle other 0
    close_target 936 other
    expect_log other
    expect_report '^tick 1: untick disable$'
    expect_report '^final: ticks=1 check1=0 timer=0 '
    scenario_end
}

# The picked text belongs to a control inside a window, not to a top-level window: the first tick
# stops and nothing is typed.
scenario_child_text() {
    scenario_begin "child-text-cp936"
    start_target 936 target "$CHINESE_TITLE" --child-text-file "$(title_file '子控件文本')"
    drive 936 --lines-file "$(lines_file "$MIXED")" --title-file "$(title_file '子控件文本')" --mode 3 --ticks 3
    settle target 0
    close_target 936 target
    expect_log target
    expect_report '^tick 1: find=0 untick disable$'
    scenario_end
}

# A window without a title, picked: an empty title names no window (many unrelated windows have
# none), so the first tick stops and neither the untitled window nor the one in front gets a key.
scenario_empty_title() {
    scenario_begin "empty-title-cp936"
    start_target 936 target ""
    start_target 936 other "$OTHER_TITLE" --pos 300 400
    drive 936 --lines-file "$(lines_file "$MIXED")" --title-file "$(title_file "")" \
        --front-file "$(bed_winpath "$work/other.title")" --mode 3 --ticks 2
    settle other 0
    close_target 936 target
    close_target 936 other
    expect_log target
    expect_log other
    expect_report '^tick 1: untick disable$'
    expect_report '^final: ticks=1 check1=0 timer=0 '
    scenario_end
}

# ToAnsi/FromAnsi in the code page Wine runs with.
scenario_text_conversions() {
    local cp
    for cp in 936 1252; do
        scenario_begin "text-conversions-cp$cp"
        "bed_wine$cp" "$bin/e2e_text_check.exe" >"$work/check.out" 2>&1 ||
            problem "$(grep -v '^code page\|^invalid byte' "$work/check.out" | tr '\n' '|')"
        scenario_end
    done
}

# A title with characters the code page lacks (Chinese under 1252, an emoji under 936): the lookup
# finds it all the same, by the title as the window has it, and every tick types its line there.
scenario_outside_code_page() {
    local cp=$1 title=$2
    scenario_begin "outside-code-page-cp$cp"
    start_target "$cp" target "$title"
    drive "$cp" --lines-file "$(lines_file "$MIXED")" --title-file "$(title_file "$title")" --mode 3 --ticks 2
    settle target 4
    close_target "$cp" target
    expect_log target "${MIXED_LOG[@]}" "${MIXED_LOG[@]}"
    expect_report '^tick 1: find=1 activate=1 '
    expect_report '^final: ticks=2 check1=1 timer=1 '
    scenario_end
}

# Each entry: a scenario function and its arguments.
all_scenarios=(
    "sequential 936 $CHINESE_TITLE"
    "sequential 1252 $ASCII_TITLE"
    "target_closed"
    "hung_target"
    "random"
    "minimized"
    "hidden"
    "no_pick"
    "child_text"
    "empty_title"
    "outside_code_page 1252 $CHINESE_TITLE"
    "outside_code_page 936 🎮开黑群 - 微信"
    "text_conversions"
)

started=$(date +%s.%N)
for entry in "${all_scenarios[@]}"; do
    read -r name args <<<"$entry"
    if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
    if [ -n "$args" ]; then
        read -r cp title <<<"$args"
        "scenario_$name" "$cp" "$title"
    else
        "scenario_$name"
    fi
done
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

echo "tick e2e: $passed passed, $failed failed (${elapsed} s of scenarios)"
[ "$failed" -eq 0 ]
