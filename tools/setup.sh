# Shared by the run and test commands: installs what is missing and builds the two trees.
# Source it from bash.

ULMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages for the native tests, the Windows build and the tests under Wine.
ULMORA_PACKAGES=(
    cmake make g++ libgtest-dev libgmock-dev python3 unzip
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64 wine wine64 xvfb xdotool x11-xkb-utils x11-utils fonts-wqy-microhei locales imagemagick
)

ulmora_install_missing() {
    local missing=() p
    for p in "${ULMORA_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The Windows program, its test programs and the benchmarks, cross-compiled with MinGW-w64; with
# targets named (ulmora_build_windows e2e_programs), only those.
ulmora_build_windows() {
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake -S "$ULMORA_ROOT" -B "$ULMORA_ROOT/build/win" \
        -DCMAKE_TOOLCHAIN_FILE="$ULMORA_ROOT/cmake/toolchain-mingw-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null &&
        cmake --build "$ULMORA_ROOT/build/win" -j2 "${targets[@]}"
}
