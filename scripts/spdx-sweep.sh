#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line within the first three lines of every tracked source file and script
# that lacks it: C++ (.cpp, .h) as a // comment, shell, Python, awk, CMake and any other #! script as
# a # comment, after the #! line (and after a Python coding line). Data, fixtures, pictures and the
# fuzz corpus are left alone. --check changes nothing: it lists the files that lack the line and
# fails if there are any.
# Usage: scripts/spdx-sweep.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: GPL-3.0-or-later'
check=0
[ "${1:-}" = "--check" ] && check=1

git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "spdx-sweep: not in a git work tree; it reads the tracked files." >&2; exit 2; }

# The comment leader for a file that must carry the line; nothing for one that need not.
leader() {
  case $1 in
    */corpus/* | corpus/* | */fixtures/* | */testdata/*) return ;;
    *.cpp | *.h) echo "//" ;;
    *.sh | *.py | *.awk | *.cmake | CMakeLists.txt | */CMakeLists.txt) echo "#" ;;
    *) if [ "$(head -c 2 "$1")" = "#!" ]; then echo "#"; fi ;;
  esac
}

lacking=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  mark=$(leader "$file")
  [ -n "$mark" ] || continue
  head -n 3 "$file" | grep -qF "$tag" && continue
  lacking+=("$file")
  [ "$check" -eq 1 ] && continue
  # Written through cat, so the file keeps its mode.
  new=$(mktemp)
  awk -v line="$mark $tag" '
    NR == 1 && /^#!/ { print; shebang = 1; next }
    NR == 2 && shebang && /coding[:=]/ { print; next }
    !done { print line; done = 1 }
    { print }
    END { if (!done) print line }
  ' "$file" >"$new"
  cat "$new" >"$file"
  rm -f "$new"
done < <(git ls-files -z)

if [ "$check" -eq 1 ]; then
  [ ${#lacking[@]} -eq 0 ] && exit 0
  printf '%s\n' "${lacking[@]}" >&2
  echo "spdx-sweep: ${#lacking[@]} file(s) above lack \"$tag\" in their first three lines; run scripts/spdx-sweep.sh." >&2
  exit 1
fi
echo "spdx-sweep: added the line to ${#lacking[@]} file(s)."
