#!/bin/bash
# Compares the FT8 decoding harness with jt9 -8 (package wsjtx) on the same
# ft8sim slots: decodes of the sent message and CPU seconds per slot, side
# by side, at -16, -18, -20, -21 and -22 dB; then 200 slots of noise alone.
# jt9 decodes a-priori ("a1".."a7" after the text, partly from what it
# decoded in earlier files of the same run); those are counted apart, as
# the harness has no a-priori decoding.
#
# Usage: ft8_compare.sh PATH/TO/ft8_decode [files per SNR, default 20]
set -euo pipefail
decoder=$1
count=${2:-20}
message="K1ABC W9XYZ EN37"
source "$(dirname "$0")/compare_common.sh"

printf '%-6s %5s | %8s %10s | %8s %8s %10s\n' "SNR" "slots" "harness" "CPU s/slot" "jt9 -8" "no AP" "CPU s/slot"
for snr in -16 -18 -20 -21 -22; do
  dir="$work/snr$snr"
  mkdir -p "$dir"
  (cd "$dir" && ft8sim "$message" 1500 0 0.1 1.0 "$count" "$snr" > /dev/null)
  compare_row "$snr" "$dir" -8
done

# Noise alone: a message 99 dB below the noise is no signal at all.
dir="$work/noise"
mkdir -p "$dir"
(cd "$dir" && ft8sim "$message" 1500 0 0 0 200 -99 > /dev/null)
compare_noise "$dir" -8 200
