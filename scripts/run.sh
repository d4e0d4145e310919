#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it; the arguments go to the program
# (a plant file, "--trace", the options listed by "--help").
# Without a display (no $DISPLAY) it runs on a private X server (scripts/xvfb_run.sh), so the unattended
# options ("--test-prog", "--collect-logs", "--device-plant") work on a headless machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DLZ_BUILD_TESTS=OFF -DLZ_BUILD_BENCH=OFF
program=build/release/src/wxport/lumozefra
# The desktop-menu entry and icon for this user (XDG data home, no root needed).
bash scripts/install_desktop.sh "$program" >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  exec bash scripts/xvfb_run.sh "$program" "$@"
fi
exec "$program" "$@"
