#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project in DIR
# (only the targets named in $LZ_BUILD_TARGETS when it is set; $LZ_JOBS parallel jobs, default all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Test targets use a precompiled header; ccache caches such compiles only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Configured every time, so options given here replace what an earlier run cached.
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "${LZ_JOBS:-$(nproc)}" ${LZ_BUILD_TARGETS:+--target $LZ_BUILD_TARGETS}
