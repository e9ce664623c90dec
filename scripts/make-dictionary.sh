#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the preset dictionary of compressed replies from text this project writes (its guides and
# README, under the project's own licence): markup taken out, line ends made CR as readable text has
# them, and the last 32 KiB kept, the most deflate's window can reach.
# A dictionary once released is never changed: when the guides have moved on, make a new version.
# Usage: scripts/make-dictionary.sh VERSION     (writes radio/dictionary/reply-dictionary-VERSION.txt)
set -euo pipefail
version=${1:?usage: make-dictionary.sh VERSION}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/radio/dictionary/reply-dictionary-$version.txt"
sources=(docs/architecture.md docs/operator-guide.md docs/user-guide.md README.md)
for file in "${sources[@]}"; do
  # Code blocks and table rules out; emphasis, code and heading marks off; a link keeps its text.
  sed -e '/^```/,/^```/d' -e '/^|[- |:]*|$/d' \
      -e 's/\[\([^]]*\)\]([^)]*)/\1/g' -e 's/[`*#|]//g' -e 's/[[:blank:]]\{2,\}/ /g' -e 's/^ //' \
      "$root/$file" | cat -s
done | LC_ALL=C tr '\n' '\r' | tail -c 32768 > "$out"
echo "$out: $(wc -c < "$out") bytes" >&2
