#!/usr/bin/env bash
# The Wine suites, each known by its name: each runs the real programs under Wine on a virtual
# display of its own, in the Wine prefix of BUILD_DIR (a MinGW build tree in which the CMake target
# e2e_programs is built), and prints one PASS/FAIL line per case.
#
#   run_suite.sh SUITE BUILD_DIR [ARGS...]   runs one suite; ARGS go to it (the tick suite takes the
#                                            names of its scenarios); E2E_ONLY=part of a case's
#                                            function name runs only those cases of a Python suite
#   run_suite.sh --list                      the suites, one a line: name, "alone" or "shared", what
#                                            it covers
#
# SUITE is a name of the table below; "ui_e2e" and "run_ui_e2e.sh" name the suite "ui" too.
# Run by hand beside the test command, take its lock: flock /tmp/ulmora-wine.lock bash ... .
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# NAME  LANE  WHAT IT COVERS. LANE "alone": the test command runs the suite while its other lane
# waits (tests/e2e/wine_lanes.sh). Each suite NAME is tests/e2e/ui/NAME_e2e.py unless its function
# below (suite_NAME) says otherwise.
suite_table() {
    cat <<'EOF'
ui               shared  the main window driven with the pointer and the keyboard: a target window that logs what it receives, and a probe that reads the windows back
bad_input        shared  tables of interval texts, content files and targets, each row with its result, a program that stays up and types only into the picked window (E2E_ONLY=interval|content|target runs one table)
content          shared  content files through the dialog and dropped from an OLE drag, removing lines through List1's menu, the line just sent selected
delivery         shared  the foreground deliveries: typing a Chinese input method leaves alone, keys for programs that read them, pasting with the clipboard put back and only the target reading it (two clipboard histories of its own, WordPad, the console that takes no paste), the choice kept across a restart
background       shared  后台发送: lines posted into the edit box of a target picked by dragging onto it, another window in front, the target minimised
feedback         shared  the preview while the magnifier is dragged, the notice when the sending stops by itself, the guide's picture of the window
own_setup        shared  two Ulmoras at once: the run settings and a 方案 of one leave the other alone, Ctrl+S back to the 方案, 最近的方案
pace             shared  KeyDelay: the gaps a target measures, a target that drops characters too close together, a slow line stopped by F10 or a click
run              shared  the stored run settings: a stop after a number of lines, every window with the title, a stop after a minute, settings stored while an Ulmora runs
scheme           shared  方案 files and the command line: opened with and without /start, saved and opened again, bad files, a content file, a dropped 方案
session          shared  the screen locked and unlocked (lines held, then going on; 后台发送 going on), a wake, 现在发送一行 stopped and while sending
settings_dialog  shared  the 运行设置 dialog with real keys: bad numbers refused, good ones stored, a failed write, its look at two DPIs, the guide's picture of it
sharing          alone   a line waits while real keys are typed elsewhere, the front comes back, two Ulmoras take turns (their starts race a 1.2 s timer, which the other lane's load can tip)
soak             shared  a few hundred ticks at the shortest interval: every line in order, no handles, GDI or USER objects or memory gained after the first 100 (SOAK_TICKS)
stop_key         shared  F10 at the keyboard while sending, F10 typed by the program, F10 after the stop, a click on 自动喊话 at the shortest interval
schedule         shared  定时: the dialog with real keys, a start a few seconds ahead (the first line at its time, not before), a stop time, 每天
target           shared  the picked window among look-alikes, a title that changes while sending, the 目标窗口 dialog with real keys
record           shared  发送记录: the rows of real ticks in its list and in a CSV saved through the dialog with real keys, the newest row kept in view, a failed save
tray             shared  the notification icon, its menu, MinimizeToTray and /tray, the start/stop hotkey for one and two Ulmoras, handed over and held by another program
cut              shared  a box that keeps the first 20 characters of a message: with MaxLength every line arrives whole across its messages, without it cut short; F10 between two messages ends the line; the tip counts the long lines
wine_programs    shared  the Notepad and WordPad that Wine ships as targets, with the person's window in front: 200-character lines and caret keys arrive whole in every foreground delivery; a target that stops reading keeps the front, with a notice
tick             shared  real ticks of the engine from a C++ driver against logging targets, another window in front that must get nothing (tests/e2e/tick_suite.sh)
chat             shared  the format of a message: a game's chat that opens on Enter and loses quick keys (one window and two with a title), a chat program that sends on Ctrl+Enter, each with and without its format; the 发送格式 dialog with real keys
release          shared  the download: release.sh --check builds Ulmora.exe again and packs it; the archive's names, hashes and texts, the same program and archive, its sample files under Wine
EOF
}

# A Python suite: the bed up, the suite, the bed down (wine_bed.sh).
python_suite() {
    local name=$1
    shift
    . "$here/wine_bed.sh"
    bed_python "$build" "${name//_/-}-e2e" "$here/ui/${name}_e2e.py" "$@"
}

suite_soak() {
    . "$here/wine_bed.sh"
    bed_python "$build" soak-e2e "$here/ui/soak.py" --ticks "${SOAK_TICKS:-500}" --baseline 100 "$@"
}

# A shell suite of its own, with its C++ driver: it takes the bed up and down itself.
suite_tick() { exec bash "$here/tick_suite.sh" "$build" "$@"; }

# The second build of the program (tools/release.sh --check) first, then release_e2e.py reads what
# it packed. The test command runs that build beside the other suites, as it needs no Wine: it then
# names in E2E_RELEASE_CHECK the log that release.sh --check writes, and the file that gets its exit
# code and its seconds once it has ended; the suite waits for that file instead of building.
suite_release() {
    local root log code seconds started zip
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
    E2E_RELEASE_ZIP=$zip E2E_ROOT=$root bed_python "$build" release-e2e "$here/ui/release_e2e.py" "$@"
}

usage() {
    echo "usage: run_suite.sh SUITE BUILD_DIR [ARGS...] | run_suite.sh --list" >&2
    echo "suites: $(suite_table | cut -d' ' -f1 | tr '\n' ' ')" >&2
    exit 2
}

if [ "${1:-}" = --list ]; then
    suite_table | awk '{ name = $1; lane = $2; $1 = ""; $2 = ""; sub(/^ +/, ""); printf "%s %s %s\n", name, lane, $0 }'
    exit 0
fi
[ $# -ge 2 ] || usage
name=$(basename "$1")
name=${name#run_}
name=${name%.sh}
name=${name%_e2e}
shift
suite_table | awk -v n="$name" '$1 == n { found = 1 } END { exit !found }' || {
    echo "run_suite.sh: no suite $name" >&2
    usage
}
build=$(cd "$1" && pwd) || exit 2
shift
if declare -F "suite_$name" >/dev/null; then
    "suite_$name" "$@"
else
    python_suite "$name" "$@"
fi
