#!/bin/bash
# Compares the FT4 receiver (ft4_decode) with jt9 -5 (package wsjtx) on the
# same simulated slots: decodes of the sent message and CPU seconds per slot,
# side by side, at -10, -14, -16, -17 and -18 dB; then 200 slots of noise
# alone.
#
# The slots are built from ft4sim_mult's (the Debian package has no ft4sim),
# with the noise drawn here from SEED: the simulator draws its own noise and
# DT unseeded and does not go below -17 dB, so it writes the signal at
# +30 dB (one at 1500 Hz a slot) and noise.py scales that to the SNR, moves
# it to a DT drawn uniformly in -0.5 .. +0.5 s and adds Gaussian noise at
# the simulator's level (the simulator's own noise, 47 dB down at -17 dB,
# stays in). The same SEED gives the same noise and the same DT to within
# a sample, and both decoders read the same files. Decodes at the limit
# turn on smaller shifts than that (in either decoder): at -18 dB two runs
# of one seed share about a third of their decodes, so compare the means
# over several seeds, not one seed's row. jt9 decodes a-priori ("a1".."a7" after
# the text); those are counted apart, as ft4_decode has no a-priori
# decoding. ft4_decode runs without -f, so its figures are the slot's own
# decoding, which jt9 does once per file.
#
# Each row ends with the CPU ratio ours / jt9; after the rows of a seed, and
# at the end over all seeds, the -14 .. -18 dB rows are summed: decodes
# (ours, jt9 without a-priori) and CPU per slot, with their ratio. The noise
# slots are drawn and decoded for the first seed only.
#
# Usage: ft4_compare.sh PATH/TO/ft4_decode [files per SNR, 1..99, default 20]
#        [SEED..., default 1]
set -euo pipefail
decoder=$1
count=${2:-20}
seeds=("${@:3}")
[ ${#seeds[@]} -gt 0 ] || seeds=(1)
message="K1ABC W9XYZ EN37"
source "$(dirname "$0")/compare_common.sh"

# $count slots of one signal at +30 dB; the frequency field is 3/5 of the Hz.
mkdir -p "$work/sim"
for i in $(seq 1 "$count"); do
  printf 'File%2d\n%34s%3d%5.1f%5d %s\n' "$i" "" 30 0.0 900 "$message"
done > "$work/sim/messages.txt"
(cd "$work/sim" && ft4sim_mult 1 "$count" > /dev/null)

# noise.py slots SNR SEED FROM TO: the slots of FROM at SNR dB, into TO;
# noise.py alone N SEED LIKE TO: N slots of noise at the simulator's level.
cat > "$work/noise.py" <<'EOF'
import glob, math, os, random, struct, sys, wave

RATE = 12000
SENT = 60480  # 5.04 s of waveform at 12 kHz
SIM_SNR = 30.0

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

def noise_sigma(s):
    # The simulator's SNR is the power while sending over that of its noise
    # in 2500 of 6000 Hz; a slot holds SENT samples of signal.
    power = sum(x * x for x in s) / len(s)
    return math.sqrt(power / (10 ** (SIM_SNR / 10) * 2500.0 / 6000.0 * SENT / len(s) + 1.0))

def centre(s, sigma):
    # The middle of the waveform: halfway between where its power, over
    # 4-ms windows, first and last reaches half its mean while sending.
    # The ramps at both ends are alike, so their offsets cancel.
    w = 48
    prefix = [0.0]
    for x in s:
        prefix.append(prefix[-1] + x * x)
    half = 0.5 * (prefix[-1] - len(s) * sigma * sigma) / SENT
    power = [(prefix[i + w] - prefix[i]) / w for i in range(len(s) - w + 1)]
    first = next(i for i, p in enumerate(power) if p >= half)
    last = max(i for i, p in enumerate(power) if p >= half)
    # Crossings interpolated between windows.
    up = first - (power[first] - half) / (power[first] - power[first - 1]) if first > 0 else first
    down = last + (power[last] - half) / (power[last] - power[last + 1]) if last + 1 < len(power) else last
    return 0.5 * (up + down) + 0.5 * w

mode = sys.argv[1]
if mode == "slots":
    snr, seed, source, target = float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
    os.makedirs(target, exist_ok=True)
    gain = 10 ** ((snr - SIM_SNR) / 20.0)
    for path in sorted(glob.glob(source + "/*.wav")):
        name = os.path.basename(path)
        rng = random.Random("%s/%g/%s" % (seed, snr, name))
        params, s = read(path)
        sigma = noise_sigma(s)
        # Moved so that the waveform begins DT after 0.5 s.
        shift = int(round((0.5 + rng.uniform(-0.5, 0.5)) * RATE + 0.5 * SENT - centre(s, sigma)))
        moved = [0.0] * len(s)
        for i, x in enumerate(s):
            if 0 <= i + shift < len(s):
                moved[i + shift] = x * gain
        write(target + "/" + name, params, [x + rng.gauss(0.0, sigma) for x in moved])
else:
    n, seed, like, target = int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
    os.makedirs(target, exist_ok=True)
    params, s = read(like)
    sigma = noise_sigma(s)
    for i in range(1, n + 1):
        rng = random.Random("%s/noise/%d" % (seed, i))
        write("%s/000000_%06d.wav" % (target, i), params, [rng.gauss(0.0, sigma) for _ in s])
EOF

# total LABEL ROWS: the sum of the -14 .. -18 dB rows (as compare_row prints
# them, with the ratio appended) in ROWS.
total() {
  awk -v label="$1" '$1 >= -18 && $1 <= -14 { n += $2; a += $4; ta += $5 * $2; j += $7; b += $8; tb += $9 * $2 }
    END { printf "%-6s %5d | %8d %10.3f | %8d %8d %10.3f | %6.2f\n", label, n, a, ta / n, j, b, tb / n, ta / tb }' <<< "$2"
}

header() {
  printf '%-6s %5s | %8s %10s | %8s %8s %10s | %6s\n' "SNR" "slots" "ft4_dec" "CPU s/slot" "jt9 -5" "no AP" \
    "CPU s/slot" "ratio"
}

all=""
for seed in "${seeds[@]}"; do
  echo "seed $seed"
  header
  rows=""
  for snr in -10 -14 -16 -17 -18; do
    dir="$work/snr$snr"
    rm -rf "$dir"
    python3 "$work/noise.py" slots "$snr" "$seed" "$work/sim" "$dir"
    row=$(compare_row "$snr" "$dir" -5)
    row=$(awk '{ printf "%s | %6.2f\n", $0, ($9 > 0 ? $5 / $9 : 0) }' <<< "$row")
    echo "$row"
    rows+="$row"$'\n'
  done
  total "-14..18" "$rows"
  all+="$rows"
  if [ "$seed" = "${seeds[0]}" ]; then
    # Noise alone, at the simulator's noise level.
    dir="$work/noise"
    python3 "$work/noise.py" alone 200 "$seed" "$work/sim/000000_000001.wav" "$dir"
    compare_noise "$dir" -5 200
  fi
  echo
done
if [ ${#seeds[@]} -gt 1 ]; then
  echo "all seeds (${seeds[*]}), -14 .. -18 dB"
  header
  total "total" "$all"
fi
