#!/usr/bin/env bash
# Installs what is missing, checks the format of the lines changed since the format base
# (scripts/check_format.sh), builds everything and runs every test:
#   1. the normal build (a warning in the program's own code fails it) with all unit, GUI (under
#      Xvfb) and integration tests, then every test binary once more as a whole, in a shuffled
#      order (ctest runs each case in a process of its own, which hides a test that depends on
#      what an earlier one left behind; the cases that took over a second under ctest, which
#      wait on time-outs, are not repeated there);
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build of the plant core and the file loader;
#   3. a ThreadSanitizer build of the command lists, the toolkit-neutral GUI layer, the device link,
#      the programming runs, the user merge and the module version dialog (their worker and
#      dialog threads);
#   4. a one-pass smoke run of every benchmark, a 60 s fuzzing run of the plant file loader, a
#      30 s one of the register-script compiler and a 20 s one of the program's reading of the
#      script host's messages.
# At the end (also after a failure) it prints each stage's time in seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Each stage's time, printed as a table when the script ends (also when a stage fails).
stage_names=()
stage_seconds=()
stage_name=""
stage_start=0
stage() {
  local now
  now=$(date +%s)
  if [ -n "$stage_name" ]; then
    stage_names+=("$stage_name")
    stage_seconds+=($(( now - stage_start )))
  fi
  stage_name=$1
  stage_start=$now
}
stage_table() {
  local status=$? i
  stage ""
  echo "== stage times (s) on $(nproc) cores"
  for i in "${!stage_names[@]}"; do
    printf '%-24s %6d\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
  done
  printf '%-24s %6d\n' total $(( $(date +%s) - start ))
  [ "$status" -eq 0 ] || echo "(stopped in the stage \"${stage_names[-1]}\")"
}
start=$(date +%s)
trap stage_table EXIT

stage setup
bash scripts/setup.sh

echo "== format of the changed lines"
stage "format"
bash scripts/check_format.sh

jobs=$(nproc)

echo "== normal build"
stage "build"
bash scripts/build.sh build/ci -DCMAKE_BUILD_TYPE=Release -DLZ_WERROR=ON
stage "ctest"
# Two more tests than cores: the GUI and end-to-end runs (minutes each, started first) spend
# most of their time waiting on the programs and devices they drive, not on a core.
(cd build/ci && ctest --output-on-failure --parallel "$(( jobs + 2 ))" --timeout 600)
stage "shuffled"
bash scripts/shuffled_tests.sh build/ci

stage "benchmarks"
echo "== benchmarks (smoke run: one short pass of each at its smaller sizes; figures go to build/ci/bench/*.txt)"
# The largest sizes (tens of thousands of nodes, hundreds of users over a 9600 bit/s link) take
# minutes and are skipped here; the stage prints "<benchmark>: ok" for each benchmark whose
# short pass finished.
smoke_skip='-/(400|14300|50000|65536|200000|262144)(/|$)'
for bench in build/ci/bench/*_bench; do
  [ -x "$bench" ] || continue
  # The window benchmark drives the program's main window: it needs a display.
  display=()
  [ "$(basename "$bench")" = window_bench ] && display=(bash scripts/xvfb_run.sh)
  "${display[@]}" "$bench" --benchmark_min_time=0.01 "--benchmark_filter=$smoke_skip" > "$bench.txt"
  echo "$(basename "$bench"): ok"
done

echo "== address and undefined-behaviour sanitizers (base, core)"
stage "asan build"
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Release -DLZ_SANITIZE=address \
  "-DLZ_LAYERS=base;core" -DLZ_BUILD_BENCH=OFF
stage "asan tests"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== thread sanitizer (command lists, toolkit-neutral GUI layer, device link, trace window model, programming runs, user merge, module version dialog)"
stage "tsan build"
LZ_BUILD_TARGETS="test_base test_gui test_link test_diagnostics test_programming test_views test_modular" bash scripts/build.sh build/tsan \
  -DCMAKE_BUILD_TYPE=Release -DLZ_SANITIZE=thread \
  "-DLZ_LAYERS=base;core;gui;shell;link;diagnostics;devtypes;addressing;programming;views;discovery;aspects;panels;panel_catalogue;modular" \
  -DLZ_BUILD_BENCH=OFF \
  "-DLZ_TEST_FILES_views=view_user_entries|user_merge|merge_dialog|views_fixture" \
  "-DLZ_TEST_FILES_modular=module_version"
# Of the modular panels, only the module firmware-version dialog (its worker, the link's reader
# and the GUI thread, a reply arriving while the dialog closes) is built here.
stage "tsan tests"
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 \
  ctest -L "^(base|gui|link|diagnostics|programming|modular)$" --output-on-failure --parallel "$jobs" --timeout 600)
# Of the views, only the user merge is built here (a programming worker, the GUI thread and the
# emulated device).
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 \
  ctest -L "^views$" --output-on-failure --parallel "$jobs" --timeout 600)

echo "== fuzzing the plant file loader (60 s, clang + libFuzzer, ASan + UBSan)"
stage "fuzz build"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# As in build.sh: without these the cache refuses the core's precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
if [ ! -f build/fuzz/build.ninja ]; then
  cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build build/fuzz --parallel "$jobs"
stage "fuzzing"
mkdir -p build/fuzz/corpus build/fuzz/findings
build/fuzz/plant_loader_fuzz -max_total_time=60 -rss_limit_mb=2048 -max_len=65536 \
  -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 build/fuzz/corpus tests/data/plants \
  > build/fuzz/fuzz.log 2>&1 || { tail -60 build/fuzz/fuzz.log; echo "fuzzing found a failure"; exit 1; }
grep -E "^Done|stat::number_of_executed_units" build/fuzz/fuzz.log || true

echo "== fuzzing the register-script compiler (30 s, clang + libFuzzer, ASan + UBSan)"
mkdir -p build/fuzz/register_corpus
build/fuzz/register_compiler_fuzz -max_total_time=30 -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
  -artifact_prefix=build/fuzz/findings/register- -print_final_stats=1 build/fuzz/register_corpus tests/fuzz/register_seeds \
  > build/fuzz/register_fuzz.log 2>&1 || { tail -60 build/fuzz/register_fuzz.log; echo "fuzzing found a failure"; exit 1; }
grep -E "^Done|stat::number_of_executed_units" build/fuzz/register_fuzz.log || true

echo "== fuzzing the program's reading of the script host's messages (20 s, clang + libFuzzer, ASan + UBSan)"
mkdir -p build/fuzz/script_channel_corpus
build/fuzz/script_channel_fuzz -max_total_time=20 -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
  -artifact_prefix=build/fuzz/findings/script-channel- -print_final_stats=1 build/fuzz/script_channel_corpus \
  tests/fuzz/script_channel_seeds > build/fuzz/script_channel_fuzz.log 2>&1 \
  || { tail -60 build/fuzz/script_channel_fuzz.log; echo "fuzzing found a failure"; exit 1; }
grep -E "^Done|stat::number_of_executed_units" build/fuzz/script_channel_fuzz.log || true

stage ""
echo "== all tests passed in $(( $(date +%s) - start )) s"
