#!/usr/bin/env bash
# Makes the download: dist/Ulmora-<version>-win64.zip, built from the committed tree (the version
# from ui/res/version.h). The program is built afresh from a copy of the commit in build/release;
# the same commit gives the same bytes wherever and whenever it is built. Prints the archive's path
# and its SHA-256.
#
#   bash tools/release.sh                 a release; refuses a tree with uncommitted changes
#   bash tools/release.sh --check [--exe FILE]
#       the same archive built from the working files as they are, named ...-UNRELEASED.zip and
#       kept in build/win-repro, never in dist/ (the test command checks it). With --exe it packs
#       FILE instead of building the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the archive holds, in this order; SHA256SUMS.txt with the hash of each follows them.
# NAME=KIND:PATH, PATH in the copied source; KIND says how the file is made (tools/pack_release.py).
contents=(
    "Ulmora.exe=exe:"                       # the program just built (or --exe)
    "使用说明.txt=guide:docs/guide.md"
    "示例内容.txt=gbk:tools/release/示例内容.txt"
    "示例方案.ulmora=copy:tools/release/示例方案.ulmora"
)

mode=release
exe=""
while [ $# -gt 0 ]; do
    case $1 in
        --check) mode=check ;;
        --exe) exe=$(realpath -e -- "${2:?--exe needs a file}"); shift ;;
        *) echo "usage: bash tools/release.sh [--check [--exe FILE]]" >&2; exit 2 ;;
    esac
    shift
done
if [ -n "$exe" ] && [ "$mode" != check ]; then
    echo "release.sh: --exe only with --check: a release builds its own program from the commit" >&2
    exit 2
fi
. "$root/tools/setup.sh"
ulmora_install_missing
cd "$root"

commit=$(git rev-parse HEAD)
# Every time that goes into the archive is the commit's, and so are the times the build tools read.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)

if [ "$mode" = release ]; then
    changes=$(git -c core.quotepath=false status --porcelain --untracked-files=normal)
    if [ -n "$changes" ]; then
        {
            echo "release.sh: refused: the working tree has uncommitted changes, and a release is built"
            echo "from a commit only, so that its bytes can be rebuilt from the source. Commit them (or"
            echo "stash them) first. To try the archive with them, use --check (not for release)."
            echo "$changes"
        } >&2
        exit 1
    fi
    work=$root/build/release
    rm -rf "$work"
    mkdir -p "$work/src"
    git archive --format=tar "$commit" | tar -xf - -C "$work/src"
    comment="Ulmora for 64-bit Windows, built from commit $commit"
else
    # The working files as they are: tracked ones (less those deleted) and new ones not ignored.
    # Their times are kept, so the build below recompiles only what changed since the last check.
    work=$root/build/win-repro
    rm -rf "$work/src"
    mkdir -p "$work/src"
    git ls-files -z --cached --others --exclude-standard --deduplicate |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -xf - -C "$work/src"
    comment="NOT FOR RELEASE: built from uncommitted working files on top of commit $commit"
fi
src=$work/src

version=$(sed -nE 's/^#define ULMORA_VERSION_TEXT "([^"]+)".*/\1/p' "$src/ui/res/version.h")
[ -n "$version" ] || { echo "release.sh: no ULMORA_VERSION_TEXT in ui/res/version.h" >&2; exit 1; }

if [ -z "$exe" ]; then
    # Only the program: the test programs and benchmarks are not shipped.
    echo "Building Ulmora.exe in $work/build (log: $work/build.log)"
    if ! { cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=Release && cmake --build "$work/build" -j2 --target Ulmora; } >"$work/build.log" 2>&1; then
        tail -n 30 "$work/build.log" >&2
        echo "release.sh: the build failed" >&2
        exit 1
    fi
    exe=$work/build/ui/Ulmora.exe
fi

if [ "$mode" = release ]; then
    name=Ulmora-$version-win64.zip
else
    name=Ulmora-$version-win64-UNRELEASED.zip
fi
args=()
for entry in "${contents[@]}"; do
    case $entry in
        *=exe:) args+=("$entry$exe") ;;
        *) args+=("$entry") ;;
    esac
done
python3 "$src/tools/pack_release.py" --source "$src" --epoch "$SOURCE_DATE_EPOCH" --out "$work/$name" \
    --comment "$comment" "${args[@]}"

out=$work/$name
if [ "$mode" = release ]; then
    mkdir -p "$root/dist"
    out=$root/dist/$name
    # One name, one content: an archive of this version that differs is kept, not replaced.
    if [ -f "$out" ] && ! cmp -s "$out" "$work/$name"; then
        echo "release.sh: $out already exists with other bytes (a different commit of version $version)." >&2
        echo "Raise the version in ui/res/version.h, or remove the old archive if it was never published." >&2
        exit 1
    fi
    cp "$work/$name" "$out"
else
    echo "NOT FOR RELEASE: built from the working files, not from a commit."
fi
echo "archive: $out"
echo "SHA-256: $(sha256sum "$out" | cut -d' ' -f1)"
echo "Ulmora.exe SHA-256: $(sha256sum "$exe" | cut -d' ' -f1)"
