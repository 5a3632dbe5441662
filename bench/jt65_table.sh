#!/bin/bash
# Ours against jt9 -6 at -d 1, 2 and 3 on the fixed JT65 set
# (tests/data/jt65/make-set.sh): per placement and SNR step the periods
# decoded, the 50 % threshold of each, and the CPU seconds per period.
#
#   bench/jt65_table.sh BUILD_DIR SET_DIR PLACEMENT SNR...
#
# SET_DIR is made by make-set.sh where a step is missing. With PEER=0 in
# the environment only our decoder runs (the peer's columns stay empty).
set -euo pipefail
build=${1:?usage: jt65_table.sh BUILD_DIR SET_DIR PLACEMENT SNR...}
set_dir=${2:?set folder}
placement=${3:?placement: on, half or tx}
shift 3
here=$(cd "$(dirname "$0")/.." && pwd)
decode="$(cd "$build" && pwd)/bench/jt65_decode"
message="PY2QRS SM5ABC JO89"
for t in jt65sim sox; do command -v $t >/dev/null || { echo "$t not installed" >&2; exit 2; }; done
[ "${PEER:-1}" = 0 ] || command -v jt9 >/dev/null || { echo "jt9 not installed" >&2; exit 2; }
[ -x "$decode" ] || { echo "$decode not built" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# cpu_of FILE: user + system seconds written by /usr/bin/time -f "%U %S".
cpu_of() { awk '{ s += $1 + $2 } END { printf "%.3f", s }' "$1"; }

declare -A thr
echo "# $placement: \"$message\""
printf "snr\tfiles\tours\td1\td2\td3\tours_cpu\td1_cpu\td2_cpu\td3_cpu\n"
for snr in "$@"; do
  d="$set_dir/$placement/$snr"
  [ -f "$d/truth.txt" ] || bash "$here/tests/data/jt65/make-set.sh" "$set_dir" "$placement" "$snr" >/dev/null
  files=$(wc -l < "$d/truth.txt")
  /usr/bin/time -f "%U %S" -o "$tmp/cpu" "$decode" "$d"/r[0-9][0-9].wav > "$tmp/ours" 2>/dev/null || true
  ours=$(grep -c -F "$message" "$tmp/ours" || true)
  row="$snr\t$files\t$ours"
  cpus="$(awk -v c="$(cpu_of "$tmp/cpu")" -v n="$files" 'BEGIN { printf "%.3f", c / n }')"
  [ $((2 * ours)) -ge "$files" ] && thr[ours]=$snr
  for depth in 1 2 3; do
    [ "${PEER:-1}" = 0 ] && continue
    : > "$tmp/cpu_all"; n=0
    for f in "$d"/[0-9][0-9].wav; do
      (cd "$tmp" && /usr/bin/time -f "%U %S" -o cpu_one jt9 -6 -d $depth -a "$tmp" -t "$tmp" "$f" > out 2>/dev/null || true)
      grep -q -F "$message" "$tmp/out" && n=$((n + 1))
      cat "$tmp/cpu_one" >> "$tmp/cpu_all"
    done
    row="$row\t$n"
    cpus="$cpus\t$(awk -v c="$(cpu_of "$tmp/cpu_all")" -v n="$files" 'BEGIN { printf "%.3f", c / n }')"
    [ $((2 * n)) -ge "$files" ] && thr[d$depth]=$snr
  done
  printf "%b\t%b\n" "$row" "$cpus"
done
echo "# 50 % threshold (lowest step with half decoded): ours ${thr[ours]:-none}, -d 1 ${thr[d1]:-none}, -d 2 ${thr[d2]:-none}, -d 3 ${thr[d3]:-none} dB"
