# Wine test bed: a virtual display, a cached Wine prefix and the two ANSI code pages the program
# meets (936 and 1252). Source it from bash; every function is prefixed bed_.
#
#   . tests/e2e/wine_bed.sh
#   bed_init build/win          # state lives under build/win/wine-bed
#   bed_prefix_begin            # may run while the build still compiles
#   bed_display_start
#   bed_prefix_wait
#   bed_wine936 prog.exe args   # or bed_wine1252, bed_start936 / bed_start1252 (background)
#   bed_down                    # stops what the bed started, by process id
#   bed_prepare build/win       # or only the prefix and the locale, ahead of the runs
#
# Needs the Debian packages: wine wine64 xvfb xdotool x11-xkb-utils fonts-wqy-microhei locales
# (imagemagick for bed_screenshot only).

BED_DIR=""
BED_PIDS=()          # programs started through bed_start*, stopped by bed_down
BED_XVFB_PID=""
BED_PREFIX_PID=""
BED_SERVER_UP=0

bed_log() { printf 'bed: %s\n' "$*" >&2; }

# bed_init BUILD_DIR: fixes where the prefix, the locale and the scratch home live, and exports the
# Wine environment for every later call. They live in BUILD_DIR/wine-bed, or in ULMORA_WINE_BED when
# that is set (the test command's second lane has a bed of its own).
bed_init() {
    local build=${1:?bed_init needs the build directory}
    local dir=${ULMORA_WINE_BED:-$build/wine-bed}
    mkdir -p "$dir" || return 1
    BED_DIR=$(cd "$dir" && pwd)
    # One run per bed at a time: two runs would share one wineserver and its windows, type into each
    # other's targets and stop each other's server. The lock goes with this shell; the programs it
    # starts do not inherit it, so a leftover server cannot hold it.
    exec {BED_LOCK_FD}>"$BED_DIR/lock"
    if ! flock -n "$BED_LOCK_FD"; then
        bed_log "another run uses $BED_DIR; waiting for it"
        flock "$BED_LOCK_FD" || return 1
    fi
    mkdir -p "$BED_DIR/home" "$BED_DIR/tmp"
    export WINEPREFIX="$BED_DIR/prefix"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko prompts, no menu entries written into a home directory.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # A scratch home keeps the real one clean; Wine also puts its own files under it.
    export HOME="$BED_DIR/home"
    export XDG_CACHE_HOME="$BED_DIR/home/.cache" XDG_CONFIG_HOME="$BED_DIR/home/.config"
    export XDG_DATA_HOME="$BED_DIR/home/.local/share" XDG_RUNTIME_DIR="$BED_DIR/tmp"
    chmod 700 "$BED_DIR/tmp"
    if [ -x /usr/bin/wine ]; then BED_WINE=/usr/bin/wine; else BED_WINE=/usr/lib/wine/wine64; fi
    # Debian's Wine starts without a preloader, so the C heap of every Wine process starts where the
    # kernel's layout randomisation puts it, anywhere in the gigabyte above the loader (0x7d000000).
    # About one start in two thousand it covers the page Wine needs for the shared user data
    # (0x7ffe0000), and Wine ends the program at once with code 1 ("failed to map the shared user
    # data"). Without randomisation the heap starts right after the loader, far below that page;
    # the programs of the bed run so, and what they start inherits it. A system that does not allow
    # it runs them randomised.
    BED_FIXED=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then BED_FIXED=(setarch "$(uname -m)" -R); fi
    if command -v wineserver >/dev/null; then BED_WINESERVER=wineserver; else BED_WINESERVER=/usr/lib/wine/wineserver; fi
}

# Linux path -> Windows path through the Z: drive that Wine maps to the root.
bed_winpath() {
    local p
    p=$(realpath -m -- "$1")
    printf 'Z:%s' "${p//\//\\}"
}

# ---- display ----------------------------------------------------------------------------------

# Starts Xvfb on a display number the X server picks itself (-displayfd), waits until it answers and
# applies the keymap fix. Exports DISPLAY.
bed_display_start() {
    local fifo="$BED_DIR/tmp/displayfd.$$" n=""
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    # -noreset: by default an X server starts afresh whenever its last client leaves. Between the
    # short-lived clients below that drops the keymap fix again, and a client connecting meanwhile
    # is refused (seen with a core kept busy).
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$BED_DIR/xvfb.log" 2>&1 {BED_LOCK_FD}>&- &
    BED_XVFB_PID=$!
    # The server writes its number once it accepts connections.
    read -r -t 10 n <"$fifo"
    rm -f "$fifo"
    if [ -z "$n" ]; then
        bed_log "Xvfb did not start (see $BED_DIR/xvfb.log)"
        return 1
    fi
    export DISPLAY=":$n"
    local i
    for i in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && break
        sleep 0.1
    done
    xdotool getdisplaygeometry >/dev/null 2>&1 || { bed_log "display $DISPLAY does not answer"; return 1; }
    bed_fix_keymap || { bed_log "the keymap of display $DISPLAY could not be fixed"; return 1; }
}

# Xvfb's default keymap also puts ( and ) on keycodes 187/188; VkKeyScanW then fails for both.
bed_fix_keymap() {
    xkbcomp -xkb "$DISPLAY" - 2>/dev/null | sed -E '/key <I18[78]> \{/d' | xkbcomp -w0 - "$DISPLAY" 2>/dev/null
}

# ---- prefix -----------------------------------------------------------------------------------

# The prefix is reused while its stamp matches this Wine and this setup.
bed_prefix_stamp() {
    printf '%s setup-3\n' "$("$BED_WINE" --version 2>/dev/null)"
}

bed_prefix_ready() {
    [ -f "$WINEPREFIX/.bed-stamp" ] && [ "$(cat "$WINEPREFIX/.bed-stamp")" = "$(bed_prefix_stamp)" ]
}

# Builds the prefix from nothing. Runs without a display (wineboot needs none).
bed_prefix_create() {
    rm -rf "$WINEPREFIX"
    # wineboot of a fresh prefix must not see an X server: it would try to show windows.
    env -u DISPLAY "$BED_WINE" wineboot -i >"$BED_DIR/wineboot.log" 2>&1 {BED_LOCK_FD}>&- || return 1
    # Without a window manager Wine must manage focus itself: unmanaged windows close without the
    # 2 s stall, and X focus no longer follows the pointer.
    # Song faces map to the one installed Chinese font so text renders the same on every machine.
    # The .reg file is UTF-16 so the Chinese value name survives whatever the code page is.
    local reg="$BED_DIR/tmp/bed-setup.reg"
    {
        printf '\xff\xfe'
        printf '%s\r\n' \
            'Windows Registry Editor Version 5.00' '' \
            '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
            '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
            '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' '' | iconv -f UTF-8 -t UTF-16LE
    } >"$reg"
    env -u DISPLAY "$BED_WINE" regedit /S "$(bed_winpath "$reg")" >>"$BED_DIR/wineboot.log" 2>&1 {BED_LOCK_FD}>&- ||
        return 1
    # Title-bar buttons are drawn with Marlett.
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
        cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    "$BED_WINESERVER" -w
    bed_prefix_stamp >"$WINEPREFIX/.bed-stamp"
}

# Creates the prefix in the background if it is missing or stale; bed_prefix_wait joins it.
bed_prefix_begin() {
    if bed_prefix_ready; then
        BED_PREFIX_PID=""
        return 0
    fi
    bed_prefix_create &
    BED_PREFIX_PID=$!
}

bed_prefix_wait() {
    if [ -n "$BED_PREFIX_PID" ]; then
        wait "$BED_PREFIX_PID" || { bed_log "prefix creation failed (see $BED_DIR/wineboot.log)"; return 1; }
        BED_PREFIX_PID=""
    fi
    bed_prefix_ready || { bed_log "no usable prefix at $WINEPREFIX"; return 1; }
    # One server for the whole run: each wine call then costs a fraction of a second, and every
    # program shares it, so they see each other's windows.
    if [ "$BED_SERVER_UP" = 0 ]; then
        "$BED_WINESERVER" -p {BED_LOCK_FD}>&-
        BED_SERVER_UP=1
    fi
}

# bed_copy_from BED_DIR: this bed's prefix and locale as copies of another bed's ready ones (a few
# seconds of copying in place of a wineboot). Nothing may run in either bed meanwhile.
bed_copy_from() {
    local from=$1
    [ -f "$from/prefix/.bed-stamp" ] && [ "$(cat "$from/prefix/.bed-stamp")" = "$(bed_prefix_stamp)" ] || return 1
    rm -rf "$WINEPREFIX" "$WINEPREFIX.copy"
    cp -a "$from/prefix" "$WINEPREFIX.copy" && mv "$WINEPREFIX.copy" "$WINEPREFIX" || return 1
    if [ -f "$from/locale/zh_CN.UTF-8/LC_CTYPE" ] && [ ! -f "$BED_DIR/locale/zh_CN.UTF-8/LC_CTYPE" ]; then
        rm -rf "$BED_DIR/locale"
        cp -a "$from/locale" "$BED_DIR/locale"
    fi
}

# bed_prepare BUILD_DIR [BED_DIR]: makes the prefix and the locale if they are missing and returns,
# leaving nothing running and no lock held; the test command calls it while the program still
# compiles. With BED_DIR, a missing prefix and locale are copied from that bed's ready ones.
bed_prepare() {
    bed_init "$1" || return 1
    local ok=1
    if [ -n "${2:-}" ] && ! bed_prefix_ready; then
        bed_copy_from "$2" || { bed_log "could not copy the prefix of $2; making one"; }
    fi
    bed_prefix_begin && bed_locale || ok=0
    if [ -n "$BED_PREFIX_PID" ]; then
        wait "$BED_PREFIX_PID" || { bed_log "prefix creation failed (see $BED_DIR/wineboot.log)"; ok=0; }
        BED_PREFIX_PID=""
    fi
    exec {BED_LOCK_FD}>&-
    [ "$ok" = 1 ] && bed_prefix_ready
}

# ---- code pages -------------------------------------------------------------------------------

# Wine takes its ANSI code page from the Unix locale. A zh_CN.UTF-8 locale built into the build
# tree (no root needed) gives 936 with working file names and arguments.
bed_locale() {
    local dir="$BED_DIR/locale"
    if [ ! -f "$dir/zh_CN.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$dir"
        localedef -i zh_CN -f UTF-8 "$dir/zh_CN.UTF-8" >"$BED_DIR/localedef.log" 2>&1 ||
            [ -f "$dir/zh_CN.UTF-8/LC_CTYPE" ] || { bed_log "localedef failed (see $BED_DIR/localedef.log)"; return 1; }
    fi
    BED_LOCPATH="$dir"
}

# The environment for the ANSI code page 936 or 1252, as a command prefix in BED_ENV.
bed_env936() {
    [ -n "${BED_LOCPATH:-}" ] || bed_locale || return 1
    BED_ENV=("${BED_FIXED[@]}" env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LOCPATH="$BED_LOCPATH" LANG=zh_CN.UTF-8 "$BED_WINE")
}

bed_env1252() {
    BED_ENV=("${BED_FIXED[@]}" env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LOCPATH LANG=C.UTF-8 "$BED_WINE")
}

# Runs a Windows program in the foreground with the ANSI code page 936 or 1252.
bed_wine936() { bed_env936 && "${BED_ENV[@]}" "$@" {BED_LOCK_FD}>&-; }
bed_wine1252() { bed_env1252 && "${BED_ENV[@]}" "$@" {BED_LOCK_FD}>&-; }

# bed_start936 / bed_start1252 PROGRAM ARGS...: in the background. setarch, env and the wine script
# all exec, so the id kept for bed_down (and left in BED_LAST_PID) is the Windows program's own
# process.
bed_start936() {
    bed_env936 || return 1
    "${BED_ENV[@]}" "$@" {BED_LOCK_FD}>&- &
    BED_LAST_PID=$!
    BED_PIDS+=("$BED_LAST_PID")
}

bed_start1252() {
    bed_env1252
    "${BED_ENV[@]}" "$@" {BED_LOCK_FD}>&- &
    BED_LAST_PID=$!
    BED_PIDS+=("$BED_LAST_PID")
}

# bed_wait_file FILE [SECONDS]: waits until FILE exists (a program's ready marker).
bed_wait_file() {
    local file=$1 limit=${2:-20} i
    for i in $(seq $((limit * 20))); do
        [ -e "$file" ] && return 0
        sleep 0.05
    done
    [ -e "$file" ]
}

# bed_wait_pid PID [SECONDS]: waits until that process has ended; false on timeout. Returns the
# process's exit code when it is a child of this shell.
bed_wait_pid() {
    local pid=$1 limit=${2:-10} i
    for i in $(seq $((limit * 20))); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return $?; }
        sleep 0.05
    done
    return 124
}

# ---- screenshots ------------------------------------------------------------------------------

# bed_screenshot FILE [X-WINDOW-ID]: the whole screen, or one X window (see xdotool search --name).
bed_screenshot() {
    local out=${1:?bed_screenshot needs a file name} win=${2:-root}
    import -display "$DISPLAY" -window "$win" "$out"
}

# bed_screenshot_window FILE TITLE: one window, found by its exact title among the X windows Wine
# made. False when no such window is mapped.
bed_screenshot_window() {
    local out=${1:?bed_screenshot_window needs a file name} title=${2?bed_screenshot_window needs a title}
    local pattern win
    pattern="^$(printf '%s' "$title" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\$"
    win=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$win" ] || { bed_log "no window titled '$title' to capture"; return 1; }
    import -display "$DISPLAY" -window "$win" "$out"
}

# ---- teardown ---------------------------------------------------------------------------------

# Stops the programs this bed started, then this prefix's wineserver, then Xvfb; by process id only.
bed_down() {
    local pid
    for pid in "${BED_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${BED_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    BED_PIDS=()
    if [ -n "$BED_PREFIX_PID" ]; then
        wait "$BED_PREFIX_PID" 2>/dev/null
        BED_PREFIX_PID=""
    fi
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$BED_WINESERVER" -k 2>/dev/null
        BED_SERVER_UP=0
    fi
    if [ -n "$BED_XVFB_PID" ]; then
        kill "$BED_XVFB_PID" 2>/dev/null
        wait "$BED_XVFB_PID" 2>/dev/null
        BED_XVFB_PID=""
    fi
}

# bed_up BUILD_DIR: everything at once, for runs that need no build in parallel.
bed_up() {
    bed_init "$1" && bed_prefix_begin && bed_locale && bed_display_start && bed_prefix_wait
}

# ---- the Python drivers -----------------------------------------------------------------------

# bed_python BUILD_DIR WORK_NAME SCRIPT.py [ARGS...]: brings the bed up for BUILD_DIR, hands its
# settings to a driver of tests/e2e/ui (ulmora_driver.py reads them) with a fresh work folder
# WORK_NAME, runs the script and takes the bed down again. Returns the script's exit code.
bed_python() {
    local build=$1 work=$2
    shift 2
    # Set first: a bed that came up only in part is taken down too.
    trap bed_down EXIT
    bed_up "$build" || { echo "FAIL wine test bed"; return 1; }
    export E2E_BUILD="$build" E2E_WINE="$BED_WINE" E2E_LOCPATH="$BED_LOCPATH" E2E_WINESERVER="$BED_WINESERVER"
    export E2E_WORK="$BED_DIR/$work" E2E_ARTIFACTS="${E2E_ARTIFACTS:-$build/artifacts}"
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK" "$E2E_ARTIFACTS"
    "${BED_FIXED[@]}" python3 "$@"
}
