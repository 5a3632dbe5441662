#!/bin/bash
# Compares our JT65 decoder with the peer's (jt9 -6, Debian package wsjtx)
# on the same jt65sim files: decodes per SNR step, CPU time, and the SNR
# threshold (lowest step at which at least half of the files decode).
# Two messages, each in a table of its own: one with calls jt9 does not
# know (jt65sim -M), which is the fair comparison, and jt65sim's default
# message, whose calls jt9 knows and decodes a few dB lower by a-priori
# decoding.
#
#   bench/jt65_compare.sh BUILD_DIR [FILES_PER_STEP] [SNR...]
#
# jt65sim writes 12 kHz files; ours are resampled to 11025 Hz with sox.
# Its files are fresh noise each run, at jt65sim's default tone and DT 0.
# The same comparison per placement of the sync tone, over DT -1 ... +2 s
# on the fixed seeded set, against jt9 at -d 1, 2 and 3: jt65_table.sh;
# the stage that lost each period: jt65_classify.
set -euo pipefail
build=${1:?usage: jt65_compare.sh BUILD_DIR [FILES_PER_STEP] [SNR...]}
shift
files=${1:-10}
[ $# -gt 0 ] && shift
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(-10 -14 -16 -18 -19 -20 -21 -22 -23 -24 -25 -26)
decode="$(cd "$build" && pwd)/bench/jt65_decode"
for t in jt65sim jt9 sox; do command -v $t >/dev/null || { echo "$t not installed" >&2; exit 2; }; done
[ -x "$decode" ] || { echo "$decode not built" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# compare MESSAGE TITLE: one table and its thresholds.
compare() {
  local msg=$1 snr d ours peer pcpu ocpu out f
  local ours_thr=none peer_thr=none
  echo "# $2: \"$msg\""
  printf "snr\tfiles\tours\tpeer\tours_cpu_s\tpeer_cpu_s\n"
  for snr in "${steps[@]}"; do
    d="$work/s$snr"; rm -rf "$d"; mkdir -p "$d"; cd "$d"
    jt65sim -n 1 -s "\\$snr" -f "$files" -M "$msg" >/dev/null 2>&1
    for f in 0*.wav; do sox "$f" -r 11025 "r11_$f" 2>/dev/null; done
    ours=$( { /usr/bin/time -f "%U %S" -o cpu_ours "$decode" r11_*.wav 2>/dev/null || true; } | grep -c "$msg" || true)
    peer=0; pcpu=0
    for f in 0*.wav; do
      out=$( { /usr/bin/time -f "%U %S" -o cpu_one jt9 -6 "$f" 2>/dev/null || true; } )
      echo "$out" | grep -q "$msg" && peer=$((peer+1))
      pcpu=$(awk -v a="$pcpu" '{print a+$1+$2}' cpu_one)
    done
    ocpu=$(awk '{print $1+$2}' cpu_ours)
    printf "%s\t%s\t%s\t%s\t%.2f\t%.2f\n" "$snr" "$files" "$ours" "$peer" "$ocpu" "$pcpu"
    [ $((2*ours)) -ge "$files" ] && ours_thr=$snr
    [ $((2*peer)) -ge "$files" ] && peer_thr=$snr
    cd "$work"
  done
  echo "# threshold (>= 50% decoded): ours $ours_thr dB, peer $peer_thr dB"
}

compare "G4XYZ VK2ABC QF56" "calls unknown to the peer"
echo
compare "K1ABC W9XYZ EN37" "jt65sim's default message, whose calls the peer knows (a-priori decoding)"
