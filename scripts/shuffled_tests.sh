#!/usr/bin/env bash
# Runs every GoogleTest binary of a build folder whole, each in one shuffled order, so a test that
# depends on what another test left behind (a hook, a setting, a file) fails.
#   scripts/shuffled_tests.sh <build folder> [seed]
# The seed is random unless given (or set in LZ_SHUFFLE_SEED); it is printed, and the same seed
# repeats the same order.
#
# This pass is about order, not about the cases themselves (ctest has run each of them just
# before): the cases that took longer than $LZ_SHUFFLE_SLOW seconds (default 1) in the build
# folder's last ctest run are left out here. They are the ones that wait on real time-outs or
# start whole programs; what they wait for would only be waited for a second time. The times come
# from ctest's own record (Testing/Temporary/CTestCostData.txt) and, for the programs ctest runs
# whole (the GUI and end-to-end tests), from their GoogleTest XML reports. Without that record (no
# ctest run yet) every case runs; LZ_SHUFFLE_SLOW=0 also runs every case.
# The binaries run side by side, $LZ_SHUFFLE_JOBS at a time (default: the number of cores): each
# is a process of its own with its own configuration folder (and X server), as under ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
seed=${2:-${LZ_SHUFFLE_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}}
slow=${LZ_SHUFFLE_SLOW:-1}
jobs=${LZ_SHUFFLE_JOBS:-$(nproc)}
echo "== every test binary whole, shuffled with seed $seed (scripts/shuffled_tests.sh $1 $seed repeats it)"
export LZ_SOURCE_DIR="$root"

# The slow cases, one "suite.case" a line.
slow_list="$build/shuffled.slow.txt"
python3 - "$build" "$slow" > "$slow_list" <<'PY'
import glob, os, sys
import xml.etree.ElementTree as et
build, limit = sys.argv[1], float(sys.argv[2])
names = set()
if limit > 0:
    cost = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if os.path.exists(cost):
        for line in open(cost, encoding="utf-8", errors="replace"):
            fields = line.split()
            if line.startswith("---"):
                break  # the failed tests follow
            if len(fields) == 3 and "." in fields[0]:
                try:
                    if float(fields[2]) > limit:
                        names.add(fields[0])
                except ValueError:
                    pass
    # The reports ctest's whole-program runs write next to their binaries (no deeper: the GUI
    # tests' output folder holds symbolic-link loops of a stand-in /sys).
    reports = glob.glob(os.path.join(build, "tests", "*.xml")) + glob.glob(os.path.join(build, "tests", "*", "*.xml"))
    for report in reports:
        try:
            cases = et.parse(report).getroot().iter("testcase")
            for case in cases:
                if float(case.get("time", "0")) > limit:
                    names.add(case.get("classname", "") + "." + case.get("name", ""))
        except (et.ParseError, ValueError):
            pass
for name in sorted(names):
    # A name with a filter's special characters cannot be left out exactly; it runs.
    if not any(c in name for c in "*?:"):
        print(name)
PY
skip_count=$(wc -l < "$slow_list")
if [ "$skip_count" -gt 0 ]; then
  echo "   leaving out $skip_count cases that took over $slow s in the last ctest run (list: $slow_list)"
fi

run_one() {
  local binary=$1 name run filter
  name=$(basename "$binary")
  run=("$binary")
  if [ "$name" = test_wxport ]; then
    export LZ_TEST_OUTPUT="$build/tests/wxport/output"
    run=(bash "$root/scripts/xvfb_run.sh" "$binary")
  elif [ "$name" = test_e2e ] || [ "$name" = test_e2e_modular ]; then
    # The end-to-end tests start the program, which needs a display.
    run=(bash "$root/scripts/xvfb_run.sh" "$binary")
  fi
  filter=()
  if [ "$skip_count" -gt 0 ]; then
    filter=("--gtest_filter=-$(paste -sd: "$slow_list")")
  fi
  # From the binary's own folder, as ctest runs it.
  if (cd "$(dirname "$binary")" && timeout 900 "${run[@]}" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
        "${filter[@]}" > "$build/$name.shuffled.log" 2>&1); then
    echo "$name: ok"
  else
    tail -40 "$build/$name.shuffled.log"
    echo "$name: FAILED with seed $seed (log: $build/$name.shuffled.log)"
    return 1
  fi
}

failed=()
declare -A running=()
finish_one() {
  local pid
  # Waits for any one binary; a failure is remembered under its name.
  wait -n -p pid "${!running[@]}" && status=0 || status=$?
  [ "$status" -eq 0 ] || failed+=("${running[$pid]}")
  unset "running[$pid]"
}
while IFS= read -r binary; do
  while [ ${#running[@]} -ge "$jobs" ]; do finish_one; done
  run_one "$binary" &
  running[$!]=$(basename "$binary")
done < <(find "$build/tests" -type f -name 'test_*' -perm -u+x | sort)
while [ ${#running[@]} -gt 0 ]; do finish_one; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "shuffled run failed (seed $seed): ${failed[*]}"
  exit 1
fi
