#!/usr/bin/env bash
# 方案 files and the command line through the real window of Ulmora.exe under Wine: a 方案 named on
# the command line (with and without /start), saving through the system menu and opening the file
# again, a bad file and an open while sending, a content file on the command line, and a 方案
# dropped on the window. Usage: run_scheme_e2e.sh BUILD_DIR (E2E_ONLY=part of a case's function
# name runs only those). Prints PASS/FAIL per case.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_scheme_e2e.sh BUILD_DIR}" && pwd)
. "$here/wine_bed.sh"
bed_python "$build" scheme-e2e "$here/ui/scheme_e2e.py"
