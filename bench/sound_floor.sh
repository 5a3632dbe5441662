#!/bin/bash
# The idle sound threads' floor (bench/sound_floor/main.cpp) on a private
# sound server with a null sink, as bench/startup.sh runs the program:
#
#   bench/sound_floor.sh [-n RUNS] [SECONDS] BUILD_DIR
#
# One line per run: the whole process and each thread, in % of a core, and
# the machine's load.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=1
while getopts "n:" o; do
  case $o in
    n) runs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=20
[ $# -ge 2 ] && { seconds=$1; shift; }
build=$(cd "${1:?usage: sound_floor.sh [-n RUNS] [SECONDS] BUILD_DIR}" && pwd)
floor="$build/bench/bench_sound_floor"
[ -x "$floor" ] || { echo "$floor not built" >&2; exit 2; }
command -v pulseaudio >/dev/null || { echo "pulseaudio not installed" >&2; exit 2; }
for i in $(seq 1 "$runs"); do
  d=$(mktemp -d "${TMPDIR:-/tmp}/kova4-floor.XXXXXX")
  mkdir -p "$d/home" "$d/runtime"
  chmod 700 "$d/runtime"
  load=$(cut -d' ' -f1 /proc/loadavg)
  line=$(env -u QT_QPA_PLATFORM HOME="$d/home" XDG_RUNTIME_DIR="$d/runtime" \
    bash "$here/../tests/sound/with-pulse" "$floor" "$seconds" 2>/dev/null | grep '^Qt Multimedia floor' || true)
  echo "run $i: ${line:-no figures (no sound server?)} (load $load)"
  rm -rf "$d"
done
