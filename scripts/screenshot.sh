#!/usr/bin/env bash
# Shows the program's main window on a private X server (Xvfb), opens its File menu as a user
# would (xdotool clicks the menu bar) and saves the screen as a PNG picture.
# Usage: screenshot.sh [program] [output.png]
#   (defaults: build/release/src/wxport/lumozefra and main_window_file_menu.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath -m -- "${1:-$root/build/release/src/wxport/lumozefra}")
output=$(realpath -m -- "${2:-main_window_file_menu.png}")
if [ -z "${LZ_SCREENSHOT_INNER:-}" ]; then
  export LZ_SCREENSHOT_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$program" "$output"
fi

work=$(mktemp -d /tmp/lz-screenshot-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
"$program" >"$work/out" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumo/Zefra' | head -n 1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
# "File" is the first entry of the menu bar, at the top left of the window.
xdotool mousemove $((X + 18)) $((Y + 12)) click 1
sleep 1
xwd -root -silent >"$work/screen.xwd"
python3 - "$work/screen.xwd" "$output" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
header_size, depth, width, height, byte_order, bpp, stride, ncolors = h[0], h[3], h[4], h[5], h[7], h[11], h[12], h[19]
assert bpp == 32, 'a 24-bit screen is expected'
pixels = data[header_size + 12 * ncolors:]
rows = []
for y in range(height):
    line = pixels[y * stride:y * stride + width * 4]
    out = bytearray(b'\0')
    for x in range(width):
        b0, b1, b2, _ = line[4 * x:4 * x + 4]
        out += bytes((b2, b1, b0)) if byte_order == 0 else bytes((b1, b2, line[4 * x + 3]))
    rows.append(bytes(out))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)
open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                              chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
PY
echo "saved $output"
