#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 build tested on this amd64 machine: cross-builds the programs and their tests into
# build-arm64/ (Debian's cross toolchain, the arm64 libraries through multiarch, Qt's tools from
# this machine) and runs the test suites that need no display under qemu-user-static. The emulator
# runs every arm64 program by name (binfmt need not be set up): ctest runs each test through it, and
# a test that starts corvgate or corvterm (the line-mode programs end to end over pty pairs,
# against kissutil and socat from this machine) starts them through it too. The windows' tests run
# on Qt's offscreen platform, as everywhere.
# Usage: scripts/test-arm64.sh [BUILD_DIR] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-arm64
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then dir=$1; shift; fi

say_prefix=test-arm64
source scripts/lib/common.sh
source scripts/lib/apt_packages.sh

scripts/deps.sh
add_foreign_architecture arm64
# The cross compiler and the emulator, and the arm64 libraries the programs and the tests link.
packages=(crossbuild-essential-arm64 qemu-user-static pkgconf:arm64 qt6-base-dev:arm64
          libcurl4-openssl-dev:arm64 libxml2-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
          libssl-dev:arm64 zlib1g-dev:arm64 libidn2-dev:arm64)
install_missing "${packages[@]}"

emulator=/usr/bin/qemu-aarch64-static
[ -x "$emulator" ] || fail "qemu-user-static left no $emulator."
configure_log=$(mktemp "${TMPDIR:-/tmp}/corvina-configure.XXXXXX")
trap 'rm -f "$configure_log"' EXIT
if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
     -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ \
     -DPKG_CONFIG_EXECUTABLE=/usr/bin/aarch64-linux-gnu-pkg-config \
     -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
     -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCORVINA_BUILD_BENCH=OFF >"$configure_log"; then
  cat "$configure_log" >&2
  fail "the arm64 build could not be configured (above)."
fi
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
file -b "$dir/bin/corvgate" | grep -q "ARM aarch64" || fail "$dir/bin/corvgate is not an arm64 program."

# Left out, as the emulator cannot show them: line speeds above 460800 bit/s (its terminal settings
# know none), a program's resident memory (the emulator's own translated code counts in it), and
# demo_check, a shell script that starts the programs itself, and the death tests, whose child
# starts the test program again by itself, not through the emulator. The windows' tests run offscreen.
skip='^(TncPortPty\.SetsRawEightNoneOneAtEverySpeedTermiosOffers|GatewaySoak\..*|demo_check|.*DeathTest\..*)$'
say "running the tests under $emulator"
QT_QPA_PLATFORM=offscreen CTEST_OUTPUT_ON_FAILURE=1 \
  ctest --test-dir "$dir" --parallel "${JOBS:-$(nproc)}" --timeout 600 -E "$skip" "$@"
