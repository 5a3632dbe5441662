#!/bin/bash
# Start-up of the real program under a private Xvfb and a private sound
# server (tests/sound/with-pulse): fresh user data folders with an FT8
# receive window under a spectrum window on the null sink, one with an
# empty logbook and one with a logbook of QSOS QSOs. For each: N starts of
# `bin/Kova4 -log`, each timed from launch to the main window mapped and on
# to its first painted frame (the program logs the phase "first frame" once
# that frame is flushed to the screen; the bench sees the line within 5 ms),
# then, SETTLE seconds after that frame, IDLE seconds of idle CPU (the whole
# process and its busiest threads; the private sound server apart) and
# the resident memory; min/median/max per figure, and the start-up phases
# the program logs (ms since its static start) for the median start.
#
#   bench/startup.sh [-n N] [-i IDLE] [-s SETTLE] [-q QSOS] BUILD_DIR
#   bench/startup.sh -m MINUTES [-q QSOS] BUILD_DIR
#
# SETTLE (30 s): idle begins once the start is over. On silence the
# waterfall still draws its first screenful, a line at a time (each new line
# moves the picture: its constant first bin draws a column down the empty
# image), for its height in lines at ten lines a second: about 13 s in this
# screen. Until then every line is painted; afterwards nothing on screen
# changes but the slot's progress, its second and the clock.
#
# -m: one start on the QSOS home with white noise played into the null sink
# (FT8 decodes noise slots), resident memory printed every minute.
# The machine's load (uptime) is printed with every start.
# A start with no first frame within KOVA_STARTUP_LIMIT_MS (60000) is
# killed and left out of the figures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
starts=3 idle=30 settle=30 qsos=100000 minutes=0
start_limit_ms=${KOVA_STARTUP_LIMIT_MS:-60000}
while getopts "n:i:s:q:m:" o; do
  case $o in
    n) starts=$OPTARG ;; i) idle=$OPTARG ;; s) settle=$OPTARG ;; q) qsos=$OPTARG ;; m) minutes=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(cd "${1:?usage: startup.sh [-n N] [-i IDLE] [-s SETTLE] [-q QSOS] [-m MINUTES] BUILD_DIR}" && pwd)
shift
program="$build/bin/Kova4"
homer="$build/bench/startup_home"
for f in "$program" "$homer"; do [ -x "$f" ] || { echo "$f not built" >&2; exit 2; }; done
for t in Xvfb xwininfo pulseaudio pactl; do command -v $t >/dev/null || { echo "$t not installed" >&2; exit 2; }; done

# One figure list: "min / median / max".
stats() {
  tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s / %s / %s", v[1], m, v[NR] }'
}

ticks=$(getconf CLK_TCK)
# CPU ticks (user + system) of a process or one of its threads.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0; }
rss_mb() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The main window is the top-level window of the program of the normal
# kind (the splash screen and tool tips are of other kinds) that is
# viewable. Each window's kind is asked once (the array kinds of the
# caller).
main_window_mapped() {
  local w
  for w in $(xwininfo -root -children 2>/dev/null | awk '/"Kova4"/ { print $1 }'); do
    if [ -z "${kinds[$w]:-}" ]; then
      if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$'; then
        kinds[$w]=normal
      else
        kinds[$w]=other
      fi
    fi
    [ "${kinds[$w]}" = normal ] && xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}

# run_home KIND QSOS: runs inside the private sound server's environment.
run_home() {
  local kind=$1 count=$2 user="$HOME/user" i
  "$homer" "$user" "$count" >/dev/null 2>&1
  local times="" frames="" idles="" rsses="" phases_of=() load
  for i in $(seq 1 "$starts"); do
    load=$(cut -d' ' -f1 /proc/loadavg)
    local t0 pid t1
    t0=$(now_ms)
    QT_LOGGING_RULES="kova.startup.phases.info=true" "$program" -log >"$HOME/run$i.log" 2>&1 &
    pid=$!
    declare -A kinds=()
    # A start that hangs is given up after start_limit_ms, so the bench goes
    # on with the next start instead of waiting for ever.
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - t0)) -lt "$start_limit_ms" ]; do
      main_window_mapped && break
      sleep 0.01
    done
    t1=$(now_ms)
    while kill -0 "$pid" 2>/dev/null && [ $(($(now_ms) - t0)) -lt "$start_limit_ms" ]; do
      grep -q 'start-up phase first frame ' "$HOME/run$i.log" && break
      sleep 0.005
    done
    local t2
    t2=$(now_ms)
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$kind start $i: the program ended before its first frame:" >&2
      tail -3 "$HOME/run$i.log" >&2
      continue
    fi
    if ! grep -q 'start-up phase first frame ' "$HOME/run$i.log"; then
      echo "$kind start $i: no first frame within $((start_limit_ms / 1000)) s; the start is left out:" >&2
      tail -3 "$HOME/run$i.log" >&2
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null || true
      continue
    fi
    # Settled: the first slot is past and the waterfall has its first
    # screenful (see SETTLE above).
    sleep "$settle"
    # The private sound server (a child of tests/sound/with-pulse, which
    # runs this script) plays and records for the program all the time.
    local c0 c1 tasks server s0=0 s1=0
    server=$(pgrep -x -P "$PPID" pulseaudio | head -1 || true)
    [ -n "$server" ] && s0=$(cpu_ticks "/proc/$server/stat")
    c0=$(cpu_ticks "/proc/$pid/stat")
    declare -A before=()
    for tasks in /proc/$pid/task/*; do before[${tasks##*/}]=$(cpu_ticks "$tasks/stat"); done
    sleep "$idle"
    c1=$(cpu_ticks "/proc/$pid/stat")
    [ -n "$server" ] && s1=$(cpu_ticks "/proc/$server/stat")
    local busiest=""
    for tasks in /proc/$pid/task/*; do
      local tid=${tasks##*/} d
      d=$(($(cpu_ticks "$tasks/stat") - ${before[$tid]:-0}))
      [ "$d" -gt 0 ] && busiest+="$d $(cat "$tasks/comm" 2>/dev/null | tr ' ' '_')"$'\n'
    done
    local ms=$((t1 - t0)) frame=$((t2 - t0)) pct rss spct
    pct=$(awk -v d=$((c1 - c0)) -v t="$ticks" -v s="$idle" 'BEGIN { printf "%.1f", 100 * d / t / s }')
    spct=$(awk -v d=$((s1 - s0)) -v t="$ticks" -v s="$idle" 'BEGIN { printf "%.1f", 100 * d / t / s }')
    rss=$(rss_mb "$pid")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    printf "%-7s start %d: first frame %5d ms (mapped %5d ms), idle CPU %5s %% of a core, RSS %4s MB (load %s); sound server %s %%; threads:" \
      "$kind" "$i" "$frame" "$ms" "$pct" "$rss" "$load" "$spct"
    printf "%s" "$busiest" | sort -rn | head -6 |
      awk -v t="$ticks" -v s="$idle" '{ printf " %s %.1f%%", $2, 100 * $1 / t / s }'
    echo
    times+="$ms " frames+="$frame " idles+="$pct " rsses+="$rss "
    cp "$user/kova4-debug.log" "$HOME/debug$i.log" 2>/dev/null || true
    phases_of+=("$frame:$i")
  done
  echo "$kind: first frame ms $(echo "$frames" | stats); mapped ms $(echo "$times" | stats); idle CPU % $(echo "$idles" | stats); RSS MB $(echo "$rsses" | stats)"
  local median
  median=$(printf "%s\n" "${phases_of[@]}" | sort -n | awk -F: -v n="$starts" 'NR == int((n + 1) / 2) { print $2 }')
  echo "$kind: phases of start $median (ms since the program's static start):"
  grep -oE '(start-up phase|worked-before preload:) .*' "$HOME/debug$median.log" 2>/dev/null |
    sed -e 's/^start-up phase /  /' -e 's/^worked-before/  (worker) worked-before/' -e 's/ ([^()]*)$//' || true
}

# run_memory QSOS MINUTES: one start with noise on the null sink.
run_memory() {
  local count=$1 mins=$2 user="$HOME/user"
  "$homer" "$user" "$count" >/dev/null 2>&1
  sox -q -n -r 48000 -c 1 -b 16 -e signed -t raw - synth $((mins * 60 + 120)) whitenoise vol 0.05 |
    pacat --device=kova_null --rate=48000 --channels=1 --format=s16le &
  local noise=$!
  "$program" -log >"$HOME/memory.log" 2>&1 &
  local pid=$! m t0
  t0=$(now_ms)
  echo "minute rss_mb cpu_s load"
  for m in $(seq 0 "$mins"); do
    [ "$m" -gt 0 ] && sleep $((60 - ($(now_ms) - t0) / 1000 % 60))
    kill -0 "$pid" 2>/dev/null || { echo "the program ended at minute $m" >&2; break; }
    echo "$m $(rss_mb "$pid") $(awk -v c="$(cpu_ticks "/proc/$pid/stat")" -v t="$ticks" 'BEGIN { printf "%.1f", c / t }') $(cut -d' ' -f1 /proc/loadavg)"
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  kill "$noise" 2>/dev/null; wait "$noise" 2>/dev/null || true
}

if [ "${KOVA_STARTUP_INNER:-}" = 1 ]; then
  [ -n "${KOVA_PULSE_READY:-}" ] || { echo "no private sound server" >&2; exit 2; }
  case $1 in
    home) run_home "$2" "$3" ;;
    memory) run_memory "$2" "$3" ;;
  esac
  exit
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kova4-startup.XXXXXX")
xpid=""
trap '[ -n "$xpid" ] && kill $xpid 2>/dev/null; rm -rf "$scratch"' EXIT
# Xvfb picks a free display itself and writes its number once it listens:
# two benches started together cannot take the same one.
: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xpid=$!
n=""
for _ in $(seq 100); do [ "$(wc -l <"$scratch/display")" -ge 1 ] && n=$(tr -dc 0-9 <"$scratch/display"); [ -n "$n" ] && break; sleep 0.1; done
[ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 2; }

# inner NAME ARGS...: a fresh home, XDG folders and sound server for one run.
inner() {
  local d="$scratch/$1"
  shift
  mkdir -p "$d/home" "$d/config" "$d/data" "$d/cache" "$d/runtime"
  chmod 700 "$d/runtime"
  env -u QT_QPA_PLATFORM HOME="$d/home" XDG_CONFIG_HOME="$d/config" XDG_DATA_HOME="$d/data" \
    XDG_CACHE_HOME="$d/cache" XDG_RUNTIME_DIR="$d/runtime" DISPLAY=:$n KOVA_STARTUP_INNER=1 \
    bash "$here/../tests/sound/with-pulse" bash ${KOVA_STARTUP_TRACE:+-x} "$here/startup.sh" -n "$starts" -i "$idle" -s "$settle" "$build" "$@"
}

echo "# $(date -u '+%F %T') UTC, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$minutes" -gt 0 ]; then
  inner memory memory "$qsos" "$minutes"
else
  inner empty home empty 0
  inner log home "log${qsos}" "$qsos"
fi
