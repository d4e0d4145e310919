#!/usr/bin/env bash
# format_changed.sh [BASE]: formats in place, with .clang-format, the C++ lines changed since BASE
# (default: the commit named in .ci/format-base); the lines nobody changed stay as they are.
# What scripts/check_format.sh checks then passes.
exec bash "$(dirname "$0")/check_format.sh" --fix "$@"
