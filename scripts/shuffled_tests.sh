#!/usr/bin/env bash
# Runs every GoogleTest binary of a build folder whole, in one shuffled order, so a test that
# depends on what another test left behind (a hook, a setting, a file) fails.
#   scripts/shuffled_tests.sh <build folder> [seed]
# The seed is random unless given (or set in LZ_SHUFFLE_SEED); it is printed, and the same seed
# repeats the same order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
seed=${2:-${LZ_SHUFFLE_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}}
echo "== every test binary whole, shuffled with seed $seed (scripts/shuffled_tests.sh $1 $seed repeats it)"
export LZ_SOURCE_DIR="$root"
failed=()
while IFS= read -r binary; do
  name=$(basename "$binary")
  run=("$binary")
  if [ "$name" = test_wxport ]; then
    export LZ_TEST_OUTPUT="$build/tests/wxport/output"
    run=(bash "$root/scripts/xvfb_run.sh" "$binary")
  elif [ "$name" = test_e2e ] || [ "$name" = test_e2e_modular ]; then
    # The end-to-end tests start the program, which needs a display.
    run=(bash "$root/scripts/xvfb_run.sh" "$binary")
  fi
  # From the binary's own folder, as ctest runs it.
  if (cd "$(dirname "$binary")" && timeout 900 "${run[@]}" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 > "$build/$name.shuffled.log" 2>&1); then
    echo "$name: ok"
  else
    tail -40 "$build/$name.shuffled.log"
    echo "$name: FAILED with seed $seed (log: $build/$name.shuffled.log)"
    failed+=("$name")
  fi
done < <(find "$build/tests" -type f -name 'test_*' -perm -u+x | sort)
if [ ${#failed[@]} -gt 0 ]; then
  echo "shuffled run failed (seed $seed): ${failed[*]}"
  exit 1
fi
