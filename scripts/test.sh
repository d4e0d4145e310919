#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build with all unit, GUI (under Xvfb) and integration tests;
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build of the plant core and the file loader;
#   3. a ThreadSanitizer build of the command lists and the toolkit-neutral GUI layer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

jobs=$(nproc)
start=$(date +%s)

echo "== normal build"
bash scripts/build.sh build/ci -DCMAKE_BUILD_TYPE=Release
(cd build/ci && ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== address and undefined-behaviour sanitizers (base, core)"
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Release -DLZ_SANITIZE=address \
  "-DLZ_LAYERS=base;core" -DLZ_BUILD_BENCH=OFF
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== thread sanitizer (command lists, toolkit-neutral GUI layer)"
bash scripts/build.sh build/tsan -DCMAKE_BUILD_TYPE=Release -DLZ_SANITIZE=thread \
  "-DLZ_LAYERS=base;gui" -DLZ_BUILD_BENCH=OFF
(cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== all tests passed in $(( $(date +%s) - start )) s"
