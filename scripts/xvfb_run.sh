#!/usr/bin/env bash
# Runs a command on a private Xvfb server and stops the server afterwards; the command's exit
# code is the script's.
# The server picks a free display number itself (-displayfd), so servers started at the same
# moment (tests run in parallel, two checkouts on one machine) never end up sharing one, which
# `xvfb-run -a` cannot promise. Clients need the server's cookie: it is written before the
# server starts, for any display number, into an authority file of this run.
# -noreset: by default an X server resets itself when its last client leaves, and refuses
# connections while it does; a test that starts the program again right after closing it
# then fails with "Unable to initialize GTK+".
# Usage: xvfb_run.sh [-s WxHxD] command [arguments...]
set -u
screen=1024x768x24
if [ "${1:-}" = -s ]; then
  screen=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: xvfb_run.sh [-s WxHxD] command [arguments...]" >&2; exit 2; }

dir=$(mktemp -d /tmp/lz-xvfb-XXXXXX)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# One MIT-MAGIC-COOKIE-1 entry of the wildcard family with no display number: it matches
# whichever display the server takes.
: >"$dir/auth"
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31  0010 %s\n' "$(od -An -tx1 -N16 /dev/urandom | tr -d " \n")" |
  xauth -q -f "$dir/auth" nmerge - || exit 1

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$dir/auth" 3>"$dir/display" \
  >"$dir/server.log" 2>&1 &
server=$!
number=""
for _ in $(seq 1 300); do
  # The server writes its number and a newline once it accepts clients.
  if [ "$(wc -l <"$dir/display")" -ge 1 ]; then
    number=$(head -n 1 "$dir/display")
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "xvfb_run.sh: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

DISPLAY=:$number XAUTHORITY=$dir/auth "$@"
status=$?
# A failed command may have lost its display: say what the server wrote, and whether it is up.
if [ "$status" -ne 0 ] && [ -s "$dir/server.log" ]; then
  echo "xvfb_run.sh: the command ended with $status; the X server on :$number wrote:" >&2
  cat "$dir/server.log" >&2
fi
kill -0 "$server" 2>/dev/null || echo "xvfb_run.sh: the X server on :$number is no longer running" >&2
exit "$status"
