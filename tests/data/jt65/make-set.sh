#!/bin/bash
# Builds the fixed JT65 test set: 20 jt65sim periods per placement and SNR
# step, with the message "PY2QRS SM5ABC JO89", whose calls jt9 does not know.
# jt65sim -p leaves its random generators unseeded, so every run gives the
# same noise: the set is made again identically wherever it is needed, and
# set.md5 (beside this script) checks that it is the same set.
#
#   make-set.sh OUT_DIR PLACEMENT SNR...
#
# PLACEMENT: on   sync tone on a channel (1499.249 Hz)
#            half half a channel off (1500.595 Hz)
#            tx   our transmitter's base for 1000 Hz (1000.016 Hz, 0.53 off)
# Files 1-5 have DT -1 s, 6-10 DT 0, 11-15 DT +1, 16-20 DT +2. Each DT group
# is cut from a run of 20 files, so every file has noise of its own.
# Writes OUT_DIR/PLACEMENT/SNR/NN.wav (12000 Hz, for jt9), rNN.wav (resampled
# to 11025 Hz by sox, for our decoder) and truth.txt (file, Hz, DT), and
# prints "PLACEMENT SNR MD5" per step (md5 of the 12000 Hz files in order).
set -euo pipefail
out=${1:?usage: make-set.sh OUT_DIR PLACEMENT SNR...}
placement=${2:?placement: on, half or tx}
shift 2
case $placement in
  on) hz=1499.249 ;;
  half) hz=1500.595 ;;
  tx) hz=1000.016 ;;
  *) echo "unknown placement $placement" >&2; exit 2 ;;
esac
message="PY2QRS SM5ABC JO89"
for t in jt65sim sox md5sum; do command -v $t >/dev/null || { echo "$t not installed" >&2; exit 2; }; done
# jt65sim takes a negative number only behind a backslash.
esc() { case $1 in -*) printf "\\%s" "$1" ;; *) printf "%s" "$1" ;; esac; }
for snr in "$@"; do
  d="$out/$placement/$snr"
  rm -rf "$d"; mkdir -p "$d/sim"
  : > "$d/truth.txt"
  group=0
  for dt in -1 0 1 2; do
    (cd "$d/sim" && rm -f ./*.wav && jt65sim -p -n 1 -F "$hz" -t "$(esc "$dt")" -s "$(esc "$snr")" -f 20 -M "$message" >/dev/null 2>&1)
    for k in 1 2 3 4 5; do
      n=$((group * 5 + k))
      nn=$(printf "%02d" $n)
      mv "$d/sim/$(printf "000000_%04d.wav" $n)" "$d/$nn.wav"
      sox "$d/$nn.wav" -r 11025 "$d/r$nn.wav"
      printf "%s\t%s\t%s\n" "$nn" "$hz" "$dt" >> "$d/truth.txt"
    done
    group=$((group + 1))
  done
  rm -rf "$d/sim"
  printf "%s %s %s\n" "$placement" "$snr" "$(cat "$d"/[0-9][0-9].wav | md5sum | cut -d' ' -f1)"
done
