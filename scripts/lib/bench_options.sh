# SPDX-License-Identifier: GPL-3.0-or-later
# A bench's command line: its own options, read by its function bench_own_option (if it has one),
# which sets bench_took to the words it read (0: not its own option); then those the benches share,
# each only where the bench takes it: --programs DIR, --keep and --path fifo|card (setting
# `programs`, `keep` and `shallow`); -h/--help, which prints the bench's header comment (below its
# licence line); and any other argument as a bad use. Needs common.sh (fail).
read_bench_options() {  # the shared options taken ("--programs --keep"), arguments...
  local shared=$1
  shift
  while [ $# -gt 0 ]; do
    bench_took=0
    if declare -F bench_own_option >/dev/null; then bench_own_option "$@"; fi
    [ "$bench_took" -gt 0 ] || shared_bench_option "$shared" "$@"
    shift "$bench_took"
  done
}

shared_bench_option() {  # the shared options taken, arguments...
  local shared=$1
  shift
  case $1 in
    -h | --help) sed -n '3,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  esac
  case " $shared " in
    *" $1 "*) ;;
    *) echo "${0##*/}: unknown option $1; run scripts/${0##*/} --help." >&2; exit 2 ;;
  esac
  case $1 in
    --programs) programs=${2:?--programs needs a folder holding corvgate and corvterm}; bench_took=2 ;;
    --keep) keep=1; bench_took=1 ;;
    --path)
      case ${2:-} in fifo) shallow="" ;; card) shallow=1 ;; *) fail "--path needs fifo or card." ;; esac
      bench_took=2 ;;
  esac
}
