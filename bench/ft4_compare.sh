#!/bin/bash
# Compares the FT4 receiver (ft4_decode) with jt9 -5 (package wsjtx) on the
# same simulated slots: decodes of the sent message and CPU seconds per slot,
# side by side, at -10, -14, -16, -17 and -18 dB; then 200 slots of noise
# alone (fixed seeds).
#
# The slots come from ft4sim_mult (one signal at 1500 Hz a slot, DT drawn by
# the simulator); the Debian package has no ft4sim. The simulator does not go
# below -17 dB, so the -18 dB slots are its -17 dB slots with independent
# Gaussian noise added for one more dB (the noise level is taken from each
# file's power, of which the -17 dB signal is 0.8 %). jt9 decodes a-priori
# ("a1".."a7" after the text); those are counted apart, as ft4_decode has no
# a-priori decoding.
#
# Usage: ft4_compare.sh PATH/TO/ft4_decode [files per SNR, 1..99, default 20]
set -euo pipefail
decoder=$1
count=${2:-20}
message="K1ABC W9XYZ EN37"
source "$(dirname "$0")/compare_common.sh"

simulate() { # dir snr: $count slots of one signal; the frequency field is 3/5 of the Hz
  mkdir -p "$1"
  for i in $(seq 1 "$count"); do
    printf 'File%2d\n%34s%3d%5.1f%5d %s\n' "$i" "" "$2" 0.0 900 "$message"
  done > "$1/messages.txt"
  (cd "$1" && ft4sim_mult 1 "$count" > /dev/null)
}

# noise.py MODE DIR...: "add DB" lowers the SNR of a -17 dB slot by DB dB;
# "alone N" writes N slots of noise at the simulator's level.
cat > "$work/noise.py" <<'EOF'
import glob, random, struct, sys, wave

def read(path):
    w = wave.open(path)
    params = w.getparams()
    data = w.readframes(w.getnframes())
    w.close()
    return params, list(struct.unpack("<%dh" % (len(data) // 2), data))

def write(path, params, samples):
    w = wave.open(path, "wb")
    w.setparams(params)
    w.writeframes(struct.pack("<%dh" % len(samples), *[max(-32768, min(32767, int(round(x)))) for x in samples]))
    w.close()

mode = sys.argv[1]
if mode == "add":
    db, folder = float(sys.argv[2]), sys.argv[3]
    random.seed(18)
    for path in sorted(glob.glob(folder + "/*.wav")):
        params, s = read(path)
        power = sum(x * x for x in s) / len(s)
        noise = power / (1.0 + 10 ** (-1.7) * 2500.0 / 6000.0)
        sigma = (noise * (10 ** (db / 10.0) - 1.0)) ** 0.5
        write(path, params, [x + random.gauss(0.0, sigma) for x in s])
else:
    n, folder, like = int(sys.argv[2]), sys.argv[3], sys.argv[4]
    params, s = read(like)
    sigma = (sum(x * x for x in s) / len(s)) ** 0.5
    for i in range(1, n + 1):
        random.seed(1000 + i)
        write("%s/000000_%06d.wav" % (folder, i), params, [random.gauss(0.0, sigma) for _ in s])
EOF

printf '%-6s %5s | %8s %10s | %8s %8s %10s\n' "SNR" "slots" "ft4_dec" "CPU s/slot" "jt9 -5" "no AP" "CPU s/slot"
for snr in -10 -14 -16 -17 -18; do
  dir="$work/snr$snr"
  if [ "$snr" -lt -17 ]; then
    simulate "$dir" -17
    python3 "$work/noise.py" add $(( -17 - snr )) "$dir"
  else
    simulate "$dir" "$snr"
  fi
  compare_row "$snr" "$dir" -5
done

# Noise alone, at the simulator's noise level.
dir="$work/noise"
mkdir -p "$dir"
python3 "$work/noise.py" alone 200 "$dir" "$work/snr-10/000000_000001.wav"
compare_noise "$dir" -5 200
