# Shared set-up of the *_compare.sh scripts, sourced after their arguments
# are read: a work folder removed on exit and cpu(), which runs a command
# with its output in $work/out.txt and prints its user + system seconds.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu() {
  local TIMEFORMAT='%U %S'
  local t
  t=$( { time "$@" > "$work/out.txt" 2>/dev/null; } 2>&1 | tail -1)
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.3f", a[1] + a[2] }'
}
