#!/usr/bin/env python3
"""Draws the program's own pictures and icons and writes them under resources/.

Plain Python 3 (no packages): every picture is a list of shapes on a 16 x 16 design grid,
rasterised with 4 x 4 supersampling at each size, so the 16, 24 and 32 pixel versions are
drawn, not scaled. Usage: make_icons.py <resources folder>

Written:
  Graphics/menu/<name>.png   16 px, menus and tool bar
  Graphics/<name>.png        32 px, the general picture folder (scaled to the icon size)
  Graphics/logo.png          64 px, About and Hints
  Graphics/lock.png          32 px, start-up password
  icons/<name>.ico           16, 24 and 32 px in one file (icon resources and image lists)
  icons/appicon.png          48 px, the frame icon; icons/appicon-<n>.png for n in 16..256
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel per axis


def hex_colour(text, alpha=255):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


BLUE = hex_colour('2a6fb0')
LIGHT_BLUE = hex_colour('6fa8dc')
DARK = hex_colour('3a3f45')
GREY = hex_colour('8a9099')
LIGHT = hex_colour('e8ebef')
WHITE = hex_colour('ffffff')
ORANGE = hex_colour('e08a1e')
BROWN = hex_colour('b5702a')
GREEN = hex_colour('3a9a48')
RED = hex_colour('c8402a')
YELLOW = hex_colour('f2c12e')


# ---- shapes: each is (bounding box, inside(x, y) -> bool, colour) on the 16-unit grid ------

def rect(x0, y0, x1, y1, colour, radius=0.0):
    def inside(x, y):
        if radius <= 0:
            return x0 <= x <= x1 and y0 <= y <= y1
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return ((x0, y0, x1, y1), inside, colour)


def circle(cx, cy, r, colour):
    return ((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)


def ring(cx, cy, r, width, colour, start=0.0, end=360.0):
    """A circular band; angles in degrees, 0 to the right, counter-clockwise (y up)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    o = r + width
    return ((cx - o, cy - o, cx + o, cy + o), inside, colour)


def polygon(points, colour):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return ((min(xs), min(ys), max(xs), max(ys)), inside, colour)


def line(x0, y0, x1, y1, width, colour):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    h = width / 2
    return ((min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h), inside, colour)


def polyline(points, width, colour):
    return [line(*points[i], *points[i + 1], width, colour) for i in range(len(points) - 1)]


def flatten(items):
    for item in items:
        if isinstance(item, list):
            yield from flatten(item)
        else:
            yield item


# ---- rendering ---------------------------------------------------------------------------

def render(shapes, size, grid=16.0):
    """RGBA rows (bytes) of the picture at size x size pixels."""
    scale = size / grid
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for (bx0, by0, bx1, by1), inside, colour in flatten(shapes):
        px0 = max(0, int(math.floor(bx0 * scale)))
        py0 = max(0, int(math.floor(by0 * scale)))
        px1 = min(size - 1, int(math.ceil(bx1 * scale)))
        py1 = min(size - 1, int(math.ceil(by1 * scale)))
        ca = colour[3] / 255.0
        for py in range(py0, py1 + 1):
            for px in range(px0, px1 + 1):
                hits = 0
                for sy in range(SS):
                    y = (py + (sy + 0.5) / SS) / scale
                    for sx in range(SS):
                        if inside((px + (sx + 0.5) / SS) / scale, y):
                            hits += 1
                if not hits:
                    continue
                a = ca * hits / (SS * SS)
                p = pixels[py * size + px]
                for c in range(3):
                    p[c] = colour[c] / 255.0 * a + p[c] * (1 - a)
                p[3] = a + p[3] * (1 - a)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            if a > 0:
                row += bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)))
            else:
                row += b'\0\0\0\0'
        rows.append(bytes(row))
    return rows


def png_bytes(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    raw = b''.join(b'\0' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def ico_bytes(images):
    """An ICO file of 32-bit BMP entries; images: list of (size, rows)."""
    header = struct.pack('<HHH', 0, 1, len(images))
    entries = b''
    payloads = b''
    offset = 6 + 16 * len(images)
    for size, rows in images:
        info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b''
        for row in reversed(rows):  # bottom-up, BGRA
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                xor += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x in range(size):
                if row[4 * x + 3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        data = info + xor + bytes(mask)
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        payloads += data
        offset += len(data)
    return header + entries + payloads


# ---- the pictures --------------------------------------------------------------------------

def device_box(colour=GREY):
    return [rect(2, 8, 14, 15, DARK, 1.5), rect(3, 9, 13, 14, colour, 1.0), circle(5, 11.5, 0.9, GREEN),
            rect(7, 11, 12, 12, LIGHT)]


def arrow_down(cx, top, bottom, colour, width=3.0):
    head = width * 1.2
    return [rect(cx - width / 2, top, cx + width / 2, bottom - head, colour),
            polygon([(cx - head * 1.2, bottom - head - 0.2), (cx + head * 1.2, bottom - head - 0.2), (cx, bottom)],
                    colour)]


def arrow_right(left, right, cy, colour, width=3.0):
    head = width * 1.2
    return [rect(left, cy - width / 2, right - head, cy + width / 2, colour),
            polygon([(right - head - 0.2, cy - head * 1.2), (right - head - 0.2, cy + head * 1.2), (right, cy)],
                    colour)]


def arrow_up(cx, top, bottom, colour, width=3.0):
    head = width * 1.2
    return [rect(cx - width / 2, top + head, cx + width / 2, bottom, colour),
            polygon([(cx - head * 1.2, top + head + 0.2), (cx + head * 1.2, top + head + 0.2), (cx, top)], colour)]


def chip(colour=DARK):
    pins = []
    for i in range(3):
        p = 5 + i * 3
        pins += [rect(p - 0.6, 1, p + 0.6, 3.5, GREY), rect(p - 0.6, 12.5, p + 0.6, 15, GREY),
                 rect(1, p - 0.6, 3.5, p + 0.6, GREY), rect(12.5, p - 0.6, 15, p + 0.6, GREY)]
    return pins + [rect(3, 3, 13, 13, colour, 1.2)]


def panel(body=DARK, face=GREY):
    """An entrance panel: tall plate with a speaker and a button column."""
    return [rect(3.5, 0.5, 12.5, 15.5, body, 1.8), rect(4.8, 1.8, 11.2, 14.2, face, 1.0),
            circle(8, 4.8, 1.9, DARK), circle(8, 4.8, 0.8, GREY),
            rect(6, 8.2, 10, 9.4, LIGHT, 0.5), rect(6, 10.4, 10, 11.6, LIGHT, 0.5), rect(6, 12.6, 10, 13.2, LIGHT, 0.3)]


def network_arcs(cx, cy, colour, radii=(3.5, 6.5), width=1.6, start=0, end=90):
    return [circle(cx, cy, 1.5, colour)] + [ring(cx, cy, r, width, colour, start, end) for r in radii]


PICTURES = {
    # Device menu and tool bar
    'arrowdn': arrow_down(8, 0.5, 9.5, BLUE, 3.2) + device_box(),
    'book': [rect(2.5, 1, 13.5, 15, hex_colour('1f4f80'), 1.2), rect(11, 2, 13, 14, LIGHT),
             rect(2.5, 1, 11, 15, BLUE, 1.2), rect(4, 1, 5, 15, hex_colour('1f4f80')),
             circle(8, 6, 1.8, WHITE), rect(5.8, 8.6, 10.2, 11.5, WHITE, 1.4)],
    'inspect': [rect(0.5, 2, 15.5, 13, DARK, 1.5), rect(1.7, 3.2, 14.3, 11.8, hex_colour('12261a')),
                polyline([(2.2, 8), (4.5, 8), (6, 4.5), (8, 10.5), (9.7, 6), (11, 8), (13.8, 8)], 1.2, GREEN),
                rect(6, 13, 10, 15, DARK)],
    'discover': network_arcs(3, 13, BLUE, (4.5, 8.5), 1.9) + [circle(12.5, 3.5, 2.2, ORANGE)],
    'advanced': [circle(8, 8, 5.2, GREY)] +
                [polygon([(8 + math.cos(a + d) * r, 8 + math.sin(a + d) * r) for d, r in
                          ((-0.28, 4.5), (-0.2, 7.6), (0.2, 7.6), (0.28, 4.5))], GREY)
                 for a in [i * math.pi / 4 for i in range(8)]] + [circle(8, 8, 2.2, WHITE)],
    'firmware': chip() + arrow_up(8, 4, 12, ORANGE, 2.4),
    'fwversion': chip() + [circle(8, 8, 3.6, BLUE), rect(7.3, 7, 8.7, 10.6, WHITE), circle(8, 5.6, 0.8, WHITE)],
    'capsa': [polygon([(1.5, 5), (8, 2), (14.5, 5), (8, 8)], hex_colour('e6a65a')),
              polygon([(1.5, 5), (8, 8), (8, 15), (1.5, 12)], ORANGE),
              polygon([(8, 8), (14.5, 5), (14.5, 12), (8, 15)], BROWN),
              polygon([(4.2, 3.8), (10.8, 6.5), (10.8, 8.6), (9.6, 9.1), (9.6, 7.1), (3.2, 4.3)], LIGHT)],
    'injection': [rect(8.5, 1, 15, 15, DARK, 1.2), rect(9.6, 2.2, 13.9, 13.8, GREY, 0.8),
                  circle(11.75, 4.8, 1.2, DARK)] + arrow_right(0.5, 11, 9.5, GREEN, 2.8),
    # Reload pictures of the plant types
    'tl08': panel(),
    'ossel': [rect(1, 5, 15, 12, DARK, 1.5), rect(2.2, 6.2, 13.8, 10.8, GREY, 0.8)] +
             [circle(4 + 2.6 * i, 8.5, 0.8, GREEN if i < 2 else LIGHT) for i in range(4)] +
             [rect(3, 12, 4.5, 14.5, DARK), rect(11.5, 12, 13, 14.5, DARK)],
    'server': [rect(3, 0.8 + 5 * i, 13, 4.6 + 5 * i, DARK, 1.0) for i in range(3)] +
              [circle(5, 2.7 + 5 * i, 0.8, GREEN) for i in range(3)] +
              [rect(7, 2.2 + 5 * i, 11.5, 3.2 + 5 * i, LIGHT) for i in range(3)],
    'plateip': panel(BLUE, LIGHT_BLUE) + network_arcs(13.2, 14.2, ORANGE, (2.6,), 1.3, 90, 180),
    # Status bar
    'connected': [circle(8, 8, 6.5, GREEN), polyline([(4.5, 8.2), (7, 10.8), (11.5, 5.2)], 2.0, WHITE)],
}

LOCK = [ring(8, 6.5, 3.5, 1.8, GREY, 0, 180), rect(4.5 - 0.9, 6.3, 4.5 + 0.9, 8.5, GREY),
        rect(11.5 - 0.9, 6.3, 11.5 + 0.9, 8.5, GREY), rect(2.5, 8, 13.5, 15.5, ORANGE, 1.2),
        circle(8, 11, 1.4, DARK), rect(7.4, 11, 8.6, 13.6, DARK)]

# The application: an entrance panel with a network arc, on a blue tile.
APP = ([rect(0.3, 0.3, 15.7, 15.7, BLUE, 3.0)] +
       [rect(4.2, 1.6, 11.8, 14.4, WHITE, 1.4), rect(5.2, 2.6, 10.8, 13.4, DARK, 0.8),
        circle(8, 5, 1.6, GREY), rect(6.2, 8, 9.8, 9, LIGHT, 0.4), rect(6.2, 10, 9.8, 11, LIGHT, 0.4)] +
       [ring(11.2, 12.2, 3.2, 1.2, YELLOW, 0, 90), ring(11.2, 12.2, 5.4, 1.2, YELLOW, 0, 90)])

ICONS = {
    # Zefra (IP and Plim) plant types: a panel with network arcs.
    'icon_1zefra': panel(BLUE, LIGHT_BLUE) + network_arcs(12.5, 13.5, ORANGE, (3.0,), 1.4, 45, 180),
    # Tarn (two-wire) plant types: a panel on its two-wire bus.
    'icon_2tarn': panel(ORANGE, hex_colour('f3c48b')) + [rect(0.5, 12, 15.5, 12.9, DARK), rect(0.5, 14, 15.5, 14.9, DARK)],
    # Programming report: a page with lines and a green tick.
    'icon_3rep': [rect(2.5, 0.8, 13.5, 15.2, GREY, 1.0), rect(3.3, 1.6, 12.7, 14.4, WHITE, 0.6)] +
                 [rect(4.5, 3.5 + 2.2 * i, 11.5, 4.3 + 2.2 * i, GREY) for i in range(4)] +
                 [circle(11, 12, 3.3, GREEN), polyline([(9.3, 12.1), (10.6, 13.4), (12.8, 10.7)], 1.1, WHITE)],
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    graphics = os.path.join(root, 'Graphics')
    for name, shapes in PICTURES.items():
        write(os.path.join(graphics, 'menu', name + '.png'), png_bytes(render(shapes, 16), 16))
        write(os.path.join(graphics, name + '.png'), png_bytes(render(shapes, 32), 32))
    write(os.path.join(graphics, 'lock.png'), png_bytes(render(LOCK, 32), 32))
    write(os.path.join(graphics, 'logo.png'), png_bytes(render(APP, 64), 64))
    icons = os.path.join(root, 'icons')
    for name, shapes in list(ICONS.items()) + [('appicon', APP)]:
        write(os.path.join(icons, name + '.ico'), ico_bytes([(s, render(shapes, s)) for s in (16, 24, 32)]))
    write(os.path.join(icons, 'appicon.png'), png_bytes(render(APP, 48), 48))
    for size in (16, 24, 32, 48, 64, 128, 256):
        write(os.path.join(icons, 'appicon-%d.png' % size), png_bytes(render(APP, size), size))
    return 0


if __name__ == '__main__':
    sys.exit(main())
