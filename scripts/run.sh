#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DLZ_BUILD_TESTS=OFF -DLZ_BUILD_BENCH=OFF
# The desktop program is not built yet: run the plant demo, which builds a small
# plant and prints what the graph queries answer.
echo "The desktop program does not exist yet; running the plant demo instead."
exec build/release/tools/plant_demo/plant_demo "$@"
