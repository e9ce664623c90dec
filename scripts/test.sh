#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: the normal build, then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded tests under ThreadSanitizer, then
# a short run of every fuzz target. The demo end to end in line mode is one of the tests (demo_check).
# Usage: scripts/test.sh [--quick]   (--quick: the normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

run_suite() {  # build dir, ctest arguments...
  local dir=$1; shift
  ctest --test-dir "$dir" --parallel "$jobs" --timeout 300 "$@"
}

echo "== normal build"
scripts/build.sh build
run_suite build

[ "${1:-}" = "--quick" ] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
BUILD_TYPE=Debug scripts/build.sh build-asan -DCORVINA_SANITIZE=address,undefined -DCORVINA_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -LE no_asan

echo "== ThreadSanitizer (threaded tests)"
BUILD_TYPE=Debug scripts/build.sh build-tsan -DCORVINA_SANITIZE=thread -DCORVINA_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" run_suite build-tsan -L threads

echo "== fuzzing, a short run of each target (scripts/fuzz.sh 300 for a long one)"
bash scripts/fuzz.sh 10
