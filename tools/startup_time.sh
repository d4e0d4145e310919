#!/usr/bin/env bash
# Start-up time of the program to its main window, as it prints it with --trace ("Start-up
# time to the main window: N ms"): RUNS starts (default 7) on one private X server, each with a
# fresh user folder, the program ended (by its process id) once the line appears. Prints each
# figure with the processor time the start took and the phases the program traces, the
# medians, and the load average before and after, so a figure taken on a busy machine is
# recognised as such.
# Usage: tools/startup_time.sh [program] [runs] [plant file]
#   (default program build/ci/src/wxport/lumozefra; a plant file makes the start open it)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/ci/src/wxport/lumozefra}")
runs=${2:-7}
plant=${3:+$(realpath "$3")}
[ -x "$exe" ] || { echo "startup_time: no program at $exe" >&2; exit 2; }
if [ -z "${STARTUP_TIME_INNER:-}" ] && [ -z "${DISPLAY:-}" ]; then
  STARTUP_TIME_INNER=1 exec bash "$root/scripts/xvfb_run.sh" -s 1280x1024x24 "$0" "$exe" "$runs" "$plant"
fi

work=$(mktemp -d /tmp/lz-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
figures=()
cpu_figures=()
for run in $(seq 1 "$runs"); do
  home=$work/run$run
  mkdir -p "$home/home" "$home/config" "$home/state"
  HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
    "$exe" --trace ${plant:+"$plant"} >"$home/out" 2>"$home/err" &
  pid=$!
  line=""
  for _ in $(seq 1 600); do
    line=$(grep -o 'Start-up time to the main window: [0-9]* ms' "$home/err" | head -n 1)
    if [ -n "$line" ]; then
      # The processor time the start took (user + system, in clock ticks), which a busy
      # machine changes less than the elapsed time.
      ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$line" ]; then
    echo "run $run: no start-up line; stderr: $(head -c 300 "$home/err")" >&2
    exit 1
  fi
  ms=$(echo "$line" | grep -o '[0-9]* ms' | grep -o '[0-9]*')
  cpu_ms=$((${ticks:-0} * 1000 / $(getconf CLK_TCK)))
  phases=$(grep -o 'Start-up phases: .*' "$home/err" | head -n 1)
  echo "run $run: $ms ms (processor time $cpu_ms ms); ${phases#Start-up phases: }"
  echo "${phases#Start-up phases: }" >>"$work/phases"
  figures+=("$ms")
  cpu_figures+=("$cpu_ms")
done
median=$(printf '%s\n' "${figures[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
cpu_median=$(printf '%s\n' "${cpu_figures[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "median of $runs: $median ms (processor time $cpu_median ms)"
# The median of each phase over the runs (the trace names them in the same order each time).
if [ -s "$work/phases" ]; then
  fields=$(head -n 1 "$work/phases" | awk -F', ' '{ print NF }')
  line=""
  for i in $(seq 1 "$fields"); do
    name=$(head -n 1 "$work/phases" | awk -F', ' -v i="$i" '{ sub(/ [0-9]+ ms$/, "", $i); print $i }')
    value=$(awk -F', ' -v i="$i" '{ n = split($i, w, " "); print w[n - 1] }' "$work/phases" | sort -n |
      awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    line="$line${line:+, }$name $value ms"
  done
  echo "median of each phase: $line"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
