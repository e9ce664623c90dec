#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into a build folder (default build/); extra arguments go to cmake.
# Usage: [JOBS=N] [BUILD_TYPE=T] scripts/build.sh [BUILD_DIR] [-DOPTION=VALUE ...]   (JOBS: default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then dir=$1; shift; fi
# The configure chatter is kept out of the way, but shown whole when configuring fails.
configure_log=$(mktemp "${TMPDIR:-/tmp}/corvina-configure.XXXXXX")
trap 'rm -f "$configure_log"' EXIT
if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >"$configure_log"; then
  cat "$configure_log" >&2
  exit 1
fi
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
