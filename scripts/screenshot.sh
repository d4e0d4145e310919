#!/usr/bin/env bash
# Shows the program's main window on a private X server (Xvfb), opens its File menu as a user
# would (xdotool clicks the menu bar) and saves the screen as a PNG picture.
# Usage: screenshot.sh [program] [output.png] [menu]
#   (defaults: build/release/src/wxport/lumozefra, main_window_file_menu.png, File; the menu is
#   File, Edit, Device or Help)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath -m -- "${1:-$root/build/release/src/wxport/lumozefra}")
output=$(realpath -m -- "${2:-main_window_file_menu.png}")
if [ -z "${LZ_SCREENSHOT_INNER:-}" ]; then
  export LZ_SCREENSHOT_INNER=1
  exec bash "$root/scripts/xvfb_run.sh" bash "$0" "$program" "$output" "${3:-File}"
fi

work=$(mktemp -d /tmp/lz-screenshot-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
"$program" >"$work/out" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumo/Zefra' | head -n 1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
# The menu bar's titles from the left of the window (their x at the default font).
case "${3:-File}" in
  Edit) menu_x=68 ;;
  Device) menu_x=118 ;;
  Help) menu_x=172 ;;
  *) menu_x=18 ;;
esac
xdotool mousemove $((X + menu_x)) $((Y + 12)) click 1
sleep 3  # the menu is drawn after it is mapped
# The screen, then every mapped top-level window drawn over it bottom first (the root's image
# leaves pop-up menus black on Xvfb, so each window is read on its own).
xwd -root -silent >"$work/screen.xwd"
layers=()
n=0
for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}' | tac); do
  info=$(xwininfo -id "$id")
  grep -q 'Map State: IsViewable' <<<"$info" || continue
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  n=$((n + 1))
  xwd -id "$id" -silent >"$work/window$n.xwd" || continue
  layers+=("$work/window$n.xwd" "$x" "$y")
done
python3 - "$output" "$work/screen.xwd" 0 0 "${layers[@]}" <<'PY'
import struct, sys, zlib


def read_xwd(path):
    """Width, height and RGB rows of a depth-24 XWD image."""
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    header_size, depth, width, height, byte_order, bpp, stride, ncolors = h[0], h[3], h[4], h[5], h[7], h[11], h[12], h[19]
    # bits_per_pixel / 8 bytes a pixel, blue first when the byte order is LSB first.
    size = bpp // 8
    assert depth == 24 and size in (3, 4), 'a 24-bit screen is expected, not %r' % (h,)
    pixels = data[header_size + 12 * ncolors:]
    rows = []
    for y in range(height):
        line = pixels[y * stride:y * stride + width * size]
        out = bytearray()
        for x in range(width):
            p = line[size * x:size * x + size]
            out += bytes((p[2], p[1], p[0])) if byte_order == 0 else bytes(p[size - 3:size])
        rows.append(out)
    return width, height, rows


output = sys.argv[1]
layers = sys.argv[2:]
width, height, screen = read_xwd(layers[0])
for i in range(3, len(layers), 3):
    w, h, rows = read_xwd(layers[i])
    ox, oy = int(layers[i + 1]), int(layers[i + 2])
    for y in range(h):
        if 0 <= oy + y < height:
            x0, x1 = max(0, ox), min(width, ox + w)
            if x0 < x1:
                screen[oy + y][3 * x0:3 * x1] = rows[y][3 * (x0 - ox):3 * (x1 - ox)]


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


raw = b''.join(b'\0' + bytes(row) for row in screen)
open(output, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                         chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))
PY
echo "saved $output"
