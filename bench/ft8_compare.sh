#!/bin/bash
# Compares the FT8 engine (ft8_decode: slot after slot through one
# transceiver and its six decoding threads, as in the program), the old one-thread split of the deep window
# (ft8_decode -b) and jt9 -8 (package wsjtx) on the same faded ft8sim slots:
# decodes of the sent message and CPU seconds per slot, side by side, at
# -16, -18, -20, -21 and -22 dB; after each row the engine's GUI-thread time
# per hand-off and its latency from each hand-off to the bank's last decode;
# then 200 slots of noise alone. jt9 decodes a-priori ("a1".."a7" after the
# text, partly from what it decoded in earlier files of the same run); those
# are counted apart, as the engine has no a-priori decoding. A second table
# sets the settings dialog's decoder presets (Fast, Normal, Deep) beside the
# bench's built-in banks at -18, -20 and -21 dB.
#
# First, on the same slots, the engine as the program runs it beside
# jt9 -8 -d 2: the banks as the transceiver sets them up (a program without
# a stored preset; the bench's built-in banks are the same) and as the
# settings dialog's default preset (Normal) sets them, each against jt9's
# decodes without a-priori help and its CPU; the ratio ours / jt9 per SNR
# and over all rows, once per repetition (CPU is user + system seconds of
# the whole process, all threads; the machine's load moves it, so compare
# the ratios of one repetition).
#
# Usage: ft8_compare.sh [-r REPETITIONS] [-o] PATH/TO/ft8_decode
#        [files per SNR, default 40]
#   -r: the jt9 -d 2 table that many times on the same slots (default 1);
#   -o: that table alone.
set -euo pipefail
repetitions=1
only_d2=0
while getopts 'r:o' option; do
  case $option in
    r) repetitions=$OPTARG ;;
    o) only_d2=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
decoder=$1
count=${2:-40}
message="K1ABC W9XYZ EN37"
source "$(dirname "$0")/compare_common.sh"
snrs="-16 -18 -20 -21 -22"
for snr in $snrs; do
  mkdir -p "$work/snr$snr"
  (cd "$work/snr$snr" && ft8sim "$message" 1500 0 0.1 1.0 "$count" "$snr" > /dev/null)
  # jt9 plans its transforms on its first run in a folder and keeps the
  # plans there (jt9_wisdom.dat): one untimed run first, so that every
  # timed run, the first repetition's too, is a run with its plans made.
  (cd "$work/snr$snr" && jt9 -8 -d 2 -a "$work/snr$snr" -t "$work/snr$snr" ./000000_000001.wav > /dev/null)
done

# jt9_d2 DIR: jt9 -8 -d 2 on the slots of DIR; prints its decodes of
# $message without a-priori help and its CPU seconds.
jt9_d2() {
  local t
  t=$(cd "$1" && cpu jt9 -8 -d 2 -a "$1" -t "$1" ./*.wav)
  echo "$(grep -F "$message" "$work/out.txt" | grep -cvE 'a[0-9][[:space:]]*$' || true) $t"
}

for ((rep = 1; rep <= repetitions; ++rep)); do
  echo "Repetition $rep of $repetitions: the engine as the program runs it against jt9 -8 -d 2 (no a-priori)"
  printf '%-6s %5s | %8s %10s | %8s %10s | %8s %10s | %7s %7s\n' "SNR" "slots" "engine" "CPU s/slot" \
    "Normal" "CPU s/slot" "jt9 -d 2" "CPU s/slot" "engine/" "Normal/"
  sums="0 0 0 0 0 0"
  for snr in $snrs; do
    dir="$work/snr$snr"
    t1=$(cpu "$decoder" "$dir"/*.wav)
    n1=$(grep -c -F "$message" "$work/out.txt" || true)
    t2=$(cpu "$decoder" -p 1 "$dir"/*.wav)
    n2=$(grep -c -F "$message" "$work/out.txt" || true)
    read -r n3 t3 <<< "$(jt9_d2 "$dir")"
    awk -v s="$snr" -v c="$count" -v n1="$n1" -v t1="$t1" -v n2="$n2" -v t2="$t2" -v n3="$n3" -v t3="$t3" \
      'BEGIN { printf "%-6s %5d | %8d %10.3f | %8d %10.3f | %8d %10.3f | %7.2f %7.2f\n",
               s, c, n1, t1 / c, n2, t2 / c, n3, t3 / c, t1 / t3, t2 / t3 }'
    sums=$(awk -v s="$sums" -v n1="$n1" -v t1="$t1" -v n2="$n2" -v t2="$t2" -v n3="$n3" -v t3="$t3" \
      'BEGIN { split(s, a, " "); print a[1] + n1, a[2] + t1, a[3] + n2, a[4] + t2, a[5] + n3, a[6] + t3 }')
  done
  awk -v s="$sums" -v c="$count" -v k="$(wc -w <<< "$snrs")" \
    'BEGIN { split(s, a, " "); c *= k;
             printf "%-6s %5d | %8d %10.3f | %8d %10.3f | %8d %10.3f | %7.2f %7.2f\n",
               "total", c, a[1], a[2] / c, a[3], a[4] / c, a[5], a[6] / c, a[2] / a[6], a[4] / a[6] }'
  echo
done
[ "$only_d2" = 1 ] && exit 0

printf '%-6s %5s | %8s %10s | %9s | %8s %8s %10s\n' "SNR" "slots" "engine" "CPU s/slot" "old split" "jt9 -8" "no AP" \
  "CPU s/slot"
for snr in $snrs; do
  dir="$work/snr$snr"
  t1=$(cpu "$decoder" "$dir"/*.wav)
  n1=$(grep -c -F "$message" "$work/out.txt" || true)
  timing=$(grep '^# \(GUI\|ms\)' "$work/out.txt" || true)
  cpu "$decoder" -b "$dir"/*.wav > /dev/null
  n0=$(grep -c -F "$message" "$work/out.txt" || true)
  t2=$(cd "$dir" && cpu jt9 -8 -d 3 -a "$dir" -t "$dir" ./*.wav)
  n2=$(grep -c -F "$message" "$work/out.txt" || true)
  n3=$(grep -F "$message" "$work/out.txt" | grep -cvE 'a[0-9][[:space:]]*$' || true)
  awk -v s="$snr" -v c="$count" -v n1="$n1" -v t1="$t1" -v n0="$n0" -v n2="$n2" -v n3="$n3" -v t2="$t2" \
    'BEGIN { printf "%-6s %5d | %8d %10.3f | %9d | %8d %8d %10.3f\n", s, c, n1, t1 / c, n0, n2, n3, t2 / c }'
  sed 's/^/         /' <<< "$timing"
done

# The decoder presets of the settings dialog (ft8_decode -p) beside the
# bench's built-in banks, on the same slots: decodes of the sent message and
# CPU seconds per slot.
echo
printf '%-6s %5s | %8s %10s | %8s %10s | %8s %10s | %8s %10s\n' "SNR" "slots" "built-in" "CPU s/slot" \
  "Fast" "CPU s/slot" "Normal" "CPU s/slot" "Deep" "CPU s/slot"
for snr in -18 -20 -21; do
  dir="$work/snr$snr"
  row=$(printf '%-6s %5d' "$snr" "$count")
  for preset in "" 0 1 2; do
    if [ -z "$preset" ]; then
      t=$(cpu "$decoder" "$dir"/*.wav)
    else
      t=$(cpu "$decoder" -p "$preset" "$dir"/*.wav)
    fi
    n=$(grep -c -F "$message" "$work/out.txt" || true)
    row+=$(awk -v n="$n" -v t="$t" -v c="$count" 'BEGIN { printf " | %8d %10.3f", n, t / c }')
  done
  echo "$row"
done

# Noise alone: a message 99 dB below the noise is no signal at all.
dir="$work/noise"
mkdir -p "$dir"
(cd "$dir" && ft8sim "$message" 1500 0 0 0 200 -99 > /dev/null)
compare_noise "$dir" -8 200
