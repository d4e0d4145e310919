#!/usr/bin/env bash
# Runs the program with a table of command lines and checks how each ends: the exit code of a
# refused start, or, for a valid one, that the main window appears and the program keeps
# running until its window is closed (then the code is 0).
# An unattended run that cannot do its job must end by itself, quickly, with code 1 and a
# reason on stderr.
# Usage (under an X display, e.g. scripts/xvfb_run.sh): cmdline_test.sh <path of lumozefra> <a plant file>
set -u
exe=${1:?path of the program}
plant_source=${2:?a plant file}
work=$(mktemp -d /tmp/lz-cmdline-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
plant=$work/plant.quor-zefra
cp "$plant_source" "$plant"
# Runs write their files ("diagnostic.txt") into the current folder: the temporary one.
cd "$work" || exit 1
failures=0

# The X window id of the top-level window whose title begins with "Lumo/Zefra", or nothing.
main_window_id() {
  xwininfo -root -tree 2>/dev/null | awk '/"Lumo\/Zefra/ { print $1; exit }'
}
main_window_title() {
  xwininfo -root -tree 2>/dev/null | grep -o '"Lumo/Zefra[^"]*"' | head -n 1
}

# Asks the window to close as a window manager does (WM_DELETE_WINDOW).
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class client_message_t(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class event_t(ctypes.Union):
    _fields_ = [("xclient", client_message_t), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1], 16)
event = event_t()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
if not display or not x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
    sys.exit(1)
x.XFlush(display)
x.XCloseDisplay(display)
EOF
}

report() { # name, ok, detail
  if [ "$2" = ok ]; then
    printf 'PASS  %-45s %s\n' "$1" "$3"
  else
    printf 'FAIL  %-45s %s\n' "$1" "$3"
    failures=$((failures + 1))
  fi
}

# A start that the program refuses: the expected exit code (-1 is 255 for the shell) and a
# text that stderr must contain.
refused() { # name, expected code, text, arguments...
  local name=$1 expected=$2 text=$3
  shift 3
  timeout 30 "$exe" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  if [ "$code" -eq "$expected" ] && grep -qF -- "$text" "$work/err"; then
    report "$name" ok "exit $code"
  else
    report "$name" fail "exit $code (expected $expected), stderr: $(head -c 300 "$work/err")"
  fi
}

# A start that ends by itself: the expected exit code, a text stderr must contain, and at most
# `limit` seconds from start to exit (the run must not wait for a user).
ends() { # name, expected code, text, limit in seconds, arguments...
  local name=$1 expected=$2 text=$3 limit=$4
  shift 4
  local start=$(date +%s%N)
  timeout 60 "$exe" "$@" >"$work/out" 2>"$work/err"
  local code=$? ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$code" -eq "$expected" ] && grep -qF -- "$text" "$work/err" && [ "$ms" -le $((limit * 1000)) ]; then
    report "$name" ok "exit $code after $ms ms"
  else
    report "$name" fail "exit $code after $ms ms (expected $expected within ${limit} s), stderr: $(head -c 300 "$work/err")"
  fi
}

# A valid start: the main window appears, the program keeps running, and closing the window
# ends it with code 0.
# Without xwininfo (x11-utils) and python3 the window cannot be found or closed from here: a
# valid start then only has to keep running for two seconds.
have_x_tools=yes
command -v xwininfo >/dev/null && command -v python3 >/dev/null || have_x_tools=no

# $title, when set, must be part of the main window's caption.
runs() { # name, arguments...
  local name=$1
  shift
  if [ "$have_x_tools" = no ]; then
    "$exe" "$@" >"$work/out" 2>"$work/err" &
    local p=$!
    sleep 2
    if kill -0 "$p" 2>/dev/null; then
      kill "$p"
      wait "$p"
      report "$name" ok "still running after 2 s (xwininfo or python3 missing: window not checked)"
    else
      wait "$p"
      report "$name" fail "ended by itself with $?: $(head -c 300 "$work/err")"
    fi
    return
  fi
  "$exe" --trace "$@" >"$work/out" 2>"$work/err" &
  local pid=$! id="" i
  for i in $(seq 1 100); do
    id=$(main_window_id)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    report "$name" fail "no main window (exit $?): $(head -c 300 "$work/err")"
    return
  fi
  sleep 1
  local caption
  caption=$(main_window_title)
  if [ -n "${title:-}" ] && [[ "$caption" != *"$title"* ]]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
    report "$name" fail "caption $caption does not show $title"
    return
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    report "$name" fail "ended by itself with $?"
    return
  fi
  close_window "$id"
  local code=124
  for i in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      break
    fi
    sleep 0.1
  done
  if [ "$code" -eq 124 ]; then
    kill "$pid" 2>/dev/null
    wait "$pid"
  fi
  local startup
  startup=$(grep -o 'Start-up time to the main window: [0-9]* ms' "$work/err" | head -n 1)
  if [ "$code" -eq 0 ]; then
    report "$name" ok "window shown, closed, exit 0 (${startup:-no start-up time})"
  else
    report "$name" fail "exit $code after close: $(head -c 300 "$work/err")"
  fi
}

# The usage on stdout with exit 0, before the toolkit starts: also without a display. Every
# option's line says what it does.
usage() { # name, environment prefix...
  local name=$1
  shift
  timeout 30 env "$@" "$exe" --help >"$work/out" 2>"$work/err"
  local code=$? bare
  bare=$(grep -cE -- '^  --[a-z0-9-]+=<str>[[:space:]]*$' "$work/out")
  if [ "$code" -eq 0 ] && grep -qF -- "Usage:" "$work/out" && grep -qF -- "--test-prog=<str>" "$work/out" &&
    [ "$bare" -eq 0 ] && [ ! -s "$work/err" ]; then
    report "$name" ok "exit 0, $(grep -c -- '^  --' "$work/out") option lines"
  else
    report "$name" fail "exit $code, $bare options without a description, stderr: $(head -c 300 "$work/err")"
  fi
}

# A plant path that names no regular file (a FIFO no one writes, a link to an endless device):
# the program neither waits nor reads without end. The load-error message (written to the
# trace too) comes while the program starts (the wait here only guards against a hang), and
# the program then waits for the user to close the message, its memory where a start leaves it.
refused_plant() { # name, path
  local name=$1 path=$2
  local start=$(date +%s%N)
  "$exe" --trace "$path" >"$work/out" 2>"$work/err" &
  local pid=$! i ms="" rss="" shown=""
  for i in $(seq 1 200); do
    # The main window is shown before the plant is opened.
    if [ -z "$shown" ] && [ "$have_x_tools" = yes ] && [ -n "$(main_window_id)" ]; then
      shown=$(date +%s%N)
    fi
    if grep -q "Cannot load file .*not a regular file" "$work/err"; then
      ms=$(( ($(date +%s%N) - ${shown:-$start}) / 1000000 ))
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  rss=$(awk '/VmHWM/ { print $2 }' /proc/"$pid"/status 2>/dev/null)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -z "$ms" ]; then
    report "$name" fail "no load-error message within 10 s: $(head -c 300 "$work/err")"
  elif [ -z "$rss" ] || [ "$rss" -gt 1048576 ]; then
    report "$name" fail "peak memory ${rss:-unknown} kB"
  else
    local since="the start"
    [ -n "$shown" ] && since="the main window appeared"
    report "$name" ok "refused $ms ms after $since, peak memory $rss kB"
  fi
}
mkfifo "$work/fifo.quor-zefra"
ln -s /dev/zero "$work/zero.quor-zefra"
refused_plant "a FIFO named as the plant" "$work/fifo.quor-zefra"
refused_plant "a link to /dev/zero named as the plant" "$work/zero.quor-zefra"

runs   "no arguments"
runs   "trace switch and typed options" -t --delay=2000 --tarn-delay=7 --text-docs=1
usage  "help request"
usage  "help request without a display" -u DISPLAY
# An unattended programming run of a node that no gateway reaches ends by itself with 1.
ends   "test-prog on a node no gateway reaches" 1 "No gateway to plant!" 20 "--test-prog=Zefra/Single block Plant" "$plant"
# The unattended runs whose device side is not part of this version end by themselves.
ends   "test-prog naming no node of the plant" 1 "test-prog:" 5 --test-prog=Nobody "$plant"
# "device-plant" makes its plant and stays in interactive use; without a device type the plant stays empty.
runs   "device-plant naming a plant type, no device type" --device-plant=Tarn
# An unattended run with nothing to work on says why and ends with 1.
ends   "test-prog without a plant file" 1 "test-prog:" 5 --test-prog=Panel
printf 'not a plant' >"$work/damaged.quor-zefra"
ends   "test-prog on a file that is no plant" 1 "Cannot load file" 5 --test-prog=Panel "$work/damaged.quor-zefra"
ends   "collect-logs on a file that is no plant" 1 "Cannot load file" 5 --collect-logs=1 "$work/damaged.quor-zefra"
ends   "collect-logs without a plant file" 1 "collect-logs:" 5 --collect-logs=1
ends   "device-plant with no matching plant type" 1 "device-plant:" 5 --device-plant=NoSuchPlant
ends   "device-plant matched case-sensitively" 1 '"GSM block Plant"' 5 --device-plant=gsm
refused "unknown option" 255 "Usage:" --no-such-option=1
refused "unsigned option given -5" 255 "-5" --tarn-delay=-5
refused "integer option given text" 255 "abc" --delay=abc
refused "a second plant file" 255 "Usage:" first.quor-zefra second.quor-zefra

if [ "$failures" -ne 0 ]; then
  echo "$failures command line(s) failed"
  exit 1
fi
echo "all command lines behaved as expected"
