#!/bin/bash
# Compares the FT8 engine (ft8_decode: slots through the transceiver and its
# six decoding threads), the old one-thread split of the deep window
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
# Usage: ft8_compare.sh PATH/TO/ft8_decode [files per SNR, default 40]
set -euo pipefail
decoder=$1
count=${2:-40}
message="K1ABC W9XYZ EN37"
source "$(dirname "$0")/compare_common.sh"

printf '%-6s %5s | %8s %10s | %9s | %8s %8s %10s\n' "SNR" "slots" "engine" "CPU s/slot" "old split" "jt9 -8" "no AP" \
  "CPU s/slot"
for snr in -16 -18 -20 -21 -22; do
  dir="$work/snr$snr"
  mkdir -p "$dir"
  (cd "$dir" && ft8sim "$message" 1500 0 0.1 1.0 "$count" "$snr" > /dev/null)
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
