#!/usr/bin/env bash
# The two WAV tools of the multi-tone plug-ins against sox: the file
# mtfsk_encode writes is what soxi says (mono, 16 bit, the rate asked),
# mtfsk_decode gives the text back, also under white noise 3 dB above the
# modem's threshold at 8 tones / 250 Hz (-13 dB in 3 kHz, tests/fsk/
# tst_mtfskloopback), and refuses files that are not mono 16-bit PCM or are
# cut short with exit code 2; Olivia and Contestia give no text for a file
# at the wrong rate or a signal three spacings off; a signal starting at any
# phase puts at most four blocks' letters in front. Prints the CPU figures at
# 32 tones / 1000 Hz.
#
#   mtfsk_tools.sh MTFSK_ENCODE MTFSK_DECODE
set -u
enc=$1
dec=$2
for tool in sox soxi; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian package sox)"
    exit 0
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { # check WHAT CONDITION-RESULT
  if [ "$2" = 0 ]; then echo "PASS: $1"; else echo "FAIL: $1"; fail=1; fi
}
text="CQ CQ DE K4XYZ K4XYZ PSE K"

# Format, as soxi reads it.
for rate in 11025 48000; do
  "$enc" RTTYM 8 250 1000 "$rate" "$text" "$work/clean$rate.wav" 2>"$work/enc.txt"
  check "encode at $rate Hz" $?
  [ "$(soxi -c "$work/clean$rate.wav")" = 1 ] && [ "$(soxi -b "$work/clean$rate.wav")" = 16 ] \
    && [ "$(soxi -r "$work/clean$rate.wav")" = "$rate" ]
  check "soxi: mono, 16 bit, $rate Hz" $?
  "$dec" RTTYM 8 250 1000 "$work/clean$rate.wav" >"$work/out.txt" 2>/dev/null
  grep -qF "$text" "$work/out.txt"
  check "decode at $rate Hz: $(head -c 60 "$work/out.txt")" $?
done

# Noise 3 dB above the threshold: -10 dB in 3 kHz. The signal goes down by
# 26 dB first, so that signal and noise stay far from full scale.
rate=11025
sox "$work/clean$rate.wav" "$work/quiet.wav" vol 0.05
sig_rms=$(sox "$work/quiet.wav" -n trim 0.5 -0.5 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
dur=$(soxi -D "$work/quiet.wav")
sox -R -n -r "$rate" -b 16 -c 1 "$work/white.wav" synth "$dur" whitenoise vol 0.1
white_rms=$(sox "$work/white.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
# White noise of variance v holds v * 3000 / (rate / 2) of its power in 3 kHz.
gain=$(awk -v s="$sig_rms" -v w="$white_rms" -v r="$rate" \
  'BEGIN { snr = -10; v = s * s / (10 ^ (snr / 10) * 6000 / r); printf "%.6f", sqrt(v) / w }')
sox -m -v 1 "$work/quiet.wav" -v "$gain" "$work/white.wav" "$work/noisy.wav"
measured=$(awk -v s="$sig_rms" -v w="$white_rms" -v g="$gain" -v r="$rate" \
  'BEGIN { n = (w * g) ^ 2 * 6000 / r; printf "%.1f", 10 * log(s * s / n) / log(10) }')
"$dec" RTTYM 8 250 1000 "$work/noisy.wav" >"$work/out.txt" 2>/dev/null
grep -qF "$text" "$work/out.txt"
check "decode at $measured dB in 3 kHz: $(head -c 60 "$work/out.txt")" $?

# Files the decoder refuses.
sox "$work/clean$rate.wav" -c 2 "$work/stereo.wav"
sox "$work/clean$rate.wav" -b 24 "$work/b24.wav"
sox "$work/clean$rate.wav" -e floating-point -b 32 "$work/float.wav"
size=$(stat -c %s "$work/clean$rate.wav")
head -c $((size / 2)) "$work/clean$rate.wav" >"$work/short.wav"
for f in stereo b24 float short; do
  "$dec" RTTYM 8 250 1000 "$work/$f.wav" >/dev/null 2>"$work/err.txt"
  rc=$?
  [ "$rc" = 2 ] && [ -s "$work/err.txt" ]
  check "$f.wav refused with 2 ($(head -1 "$work/err.txt"))" $?
done

# Olivia and Contestia: a file read at the wrong rate (8000 Hz samples in a
# 16000 Hz header) and a signal three spacings off the centre end normally;
# Olivia gives no text. Contestia's default threshold (0.27) lies below the
# decisions of noise, so there only the sent text must not come through.
nothing() { # MODE OUTPUT
  if [ "$1" = OLIVIA ]; then [ -z "$2" ]; else ! printf '%s' "$2" | grep -qF "$text"; fi
}
for mode in OLIVIA CONTESTI; do
  "$enc" $mode 32 1000 1500 8000 "$text" "$work/mt.wav" 2>/dev/null
  "$dec" $mode 32 1000 1500 "$work/mt.wav" 2>/dev/null | grep -qF "$text"
  check "$mode 32/1000 decodes its own signal" $?
  sox "$work/mt.wav" -t raw - | sox -t raw -r 16000 -e signed -b 16 -c 1 - "$work/fast.wav"
  out=$("$dec" $mode 32 1000 1500 "$work/fast.wav" 2>/dev/null)
  rc=$?
  [ "$rc" = 0 ] && nothing $mode "$out"
  check "$mode at the wrong rate: exit $rc, ${#out} characters" $?
  "$enc" $mode 32 1000 1593.75 8000 "$text" "$work/off.wav" 2>/dev/null
  out=$("$dec" $mode 32 1000 1500 "$work/off.wav" 2>/dev/null)
  rc=$?
  [ "$rc" = 0 ] && nothing $mode "$out"
  check "$mode three spacings off: exit $rc, ${#out} characters" $?
done

# A signal's start at any phase of the receiver's block timing: before the
# text the receiver also decides the two blocks of the preamble, the lead
# block and the blocks that the start only partly fills, each passing the
# squelch with three letters at most; never more than four such blocks (12
# letters) come in front, and the text comes whole. 32 starts one 16 ms
# step apart cover a block of 8 tones / 250 Hz (512 ms), after 2 s of
# silence and at a quiet level (-40 dB), where most such blocks come in.
"$enc" RTTYM 8 250 1500 48000 "$text" "$work/start.wav" 2>/dev/null
worst=0
whole=0
for k in $(seq 0 31); do
  sox "$work/start.wav" "$work/late.wav" pad "$(awk -v k="$k" 'BEGIN { printf "%.3f", 2 + 0.016 * k }')" 0 vol 0.01
  out=$("$dec" RTTYM 8 250 1500 "$work/late.wav" 2>/dev/null)
  case "$out" in
    *"$text"*) front=${out%%"$text"*}; [ ${#front} -gt "$worst" ] && worst=${#front} ;;
    *) whole=1; echo "start $k: $out" ;;
  esac
done
[ "$whole" = 0 ] && [ "$worst" -le 12 ]
check "32 start phases: the text whole, at most $worst letters in front" $?

# The CPU figures (goal: below 0.1 s per second of audio).
"$enc" RTTYM 32 1000 1500 "$rate" "$text" "$work/w.wav" 2>&1 | sed 's/^/encode 32\/1000: /'
"$dec" RTTYM 32 1000 1500 "$work/w.wav" 2>&1 >/dev/null | sed 's/^/decode 32\/1000: /'
exit $fail
