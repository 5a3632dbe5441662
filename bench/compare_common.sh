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

# compare_row SNR DIR MODE: decodes the slots in DIR with $decoder and with
# jt9 MODE (-5 or -8) and prints one table row: our decodes of $message and
# CPU s/slot, jt9's decodes, those without a-priori help, its CPU s/slot.
compare_row() {
  local snr=$1 dir=$2 mode=$3 t1 n1 t2 n2 n3
  t1=$(cpu "$decoder" "$dir"/*.wav)
  n1=$(grep -c -F "$message" "$work/out.txt" || true)
  t2=$(cd "$dir" && cpu jt9 "$mode" -d 3 -a "$dir" -t "$dir" ./*.wav)
  n2=$(grep -c -F "$message" "$work/out.txt" || true)
  n3=$(grep -F "$message" "$work/out.txt" | grep -cvE 'a[0-9][[:space:]]*$' || true)
  awk -v s="$snr" -v c="$count" -v n1="$n1" -v t1="$t1" -v n2="$n2" -v n3="$n3" -v t2="$t2" \
    'BEGIN { printf "%-6s %5d | %8d %10.3f | %8d %8d %10.3f\n", s, c, n1, t1 / c, n2, n3, t2 / c }'
}

# compare_noise DIR MODE SLOTS: the same for slots of noise alone, where
# every decode is a false one.
compare_noise() {
  local dir=$1 mode=$2 slots=$3 t1 n1 t2 n2
  t1=$(cpu "$decoder" "$dir"/*.wav)
  n1=$(grep -vc '^#' "$work/out.txt" || true)
  t2=$(cd "$dir" && cpu jt9 "$mode" -d 3 -a "$dir" -t "$dir" ./*.wav)
  n2=$(grep -v 'DecodeFinished' "$work/out.txt" | grep -c . || true)
  awk -v c="$slots" -v n1="$n1" -v t1="$t1" -v n2="$n2" -v t2="$t2" \
    'BEGIN { printf "%-6s %5d | %8d %10.3f | %8d %8s %10.3f   (decodes in noise)\n", "noise", c, n1, t1 / c, n2, "", t2 / c }'
}
