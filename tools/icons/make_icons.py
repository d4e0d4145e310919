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
  icons/<name>.ico           16, 24 and 32 px in one file (icon resources)
  Graphics/<icon>.ico        the device icons (16, 24, 32 px) the trees and the palette show,
                             their "master-<icon>.ico" variants and the state overlays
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
    # Panel customisation: a panel's face with a painter's palette
    'vrelskin': [rect(1.5, 0.5, 9.5, 15.5, DARK, 1.6), rect(2.7, 1.7, 8.3, 14.3, LIGHT_BLUE, 0.9),
                 rect(3.6, 9, 7.4, 10, WHITE, 0.4), rect(3.6, 11.2, 7.4, 12.2, WHITE, 0.4),
                 circle(11.5, 10.5, 4.2, hex_colour('d9b98c')), circle(10.2, 8.6, 1.0, hex_colour('c0392b')),
                 circle(12.8, 8.8, 1.0, GREEN), circle(13.6, 11.4, 1.0, BLUE), circle(10.6, 12.6, 1.1, WHITE)],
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



# ---- device icons: one drawing per family, one table row per icon ------------------------
#
# Every device type names an icon file ("plate.ico"); the trees compose the state variants
# ("U-", "E-", "D-") at run time from the overlays below, and load "master-<icon>" as a file
# of its own. A device icon is (family, options): the family draws the shape every member
# shares, the options tell the members apart (colours and a small sign). Adding a type's
# icon is one row of DEVICE_ICONS.

TEAL = hex_colour('1f8a8a')
PURPLE = hex_colour('7a4fb0')
DARK_RED = hex_colour('8a2a2a')
NAVY = hex_colour('1f3f70')
GOLD = hex_colour('f0b400')


def sign(kind, colour=WHITE):
    """A small sign drawn in the lower right corner (x 10..15.5, y 10..15.5)."""
    if kind is None:
        return []
    if kind == 'ip':  # network arcs
        return network_arcs(10.8, 15.0, ORANGE, (2.4, 4.3), 1.2, 0, 90)
    disc = [circle(12.8, 12.8, 2.9, DARK), circle(12.8, 12.8, 2.3, colour)]
    ink = DARK if colour in (WHITE, YELLOW, LIGHT) else WHITE
    if kind == 'plus':
        return disc + [rect(11.3, 12.35, 14.3, 13.25, ink), rect(12.35, 11.3, 13.25, 14.3, ink)]
    if kind == 'question':
        return disc + [ring(12.8, 12.0, 0.9, 0.7, ink, 330, 200), rect(12.45, 12.7, 13.15, 13.6, ink),
                       circle(12.8, 14.4, 0.4, ink)]
    if kind == 'phone':
        return disc + [ring(12.8, 13.2, 1.4, 0.8, ink, 0, 180), rect(11.0, 12.9, 12.0, 13.9, ink),
                       rect(13.6, 12.9, 14.6, 13.9, ink)]
    if kind == 'dot':
        return disc + [circle(12.8, 12.8, 1.0, ink)]
    if kind == 'wifi':
        return disc + [circle(12.8, 14.0, 0.5, ink), ring(12.8, 14.0, 1.4, 0.6, ink, 45, 135),
                       ring(12.8, 14.0, 2.3, 0.6, ink, 45, 135)]
    if kind == 'star':
        return disc + [star(12.8, 12.9, 1.9, 0.8, ink)]
    if kind == 'lines':
        return disc + [rect(11.5, 11.7 + 1.1 * i, 14.1, 12.2 + 1.1 * i, ink) for i in range(3)]
    if kind == 'arrow':
        return disc + arrow_right(11.0, 14.6, 12.8, ink, 1.0)
    raise ValueError(kind)


def star(cx, cy, r, inner, colour):
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        d = r if i % 2 == 0 else inner
        points.append((cx + d * math.cos(a), cy + d * math.sin(a)))
    return polygon(points, colour)


def fam_panel(body=DARK, face=GREY, video=False, keys=3, grid=False, display=False, mark=None):
    """Entrance panels: a tall plate; a lens for video panels, speaker, buttons or keypad."""
    shapes = [rect(3.5, 0.5, 12.5, 15.5, body, 1.8), rect(4.8, 1.8, 11.2, 14.2, face, 1.0)]
    if video:
        shapes += [circle(8, 3.6, 1.4, DARK), circle(8, 3.6, 0.6, LIGHT_BLUE)]
    shapes += [rect(6.2, 5.6 if video else 3.0, 9.8, 6.2 if video else 3.6, DARK, 0.3),
               rect(6.2, 6.8 if video else 4.3, 9.8, 7.4 if video else 4.9, DARK, 0.3)]
    top = 8.4
    if display:
        shapes += [rect(5.6, top - 0.6, 10.4, top + 1.6, NAVY, 0.3)]
        top += 2.6
    if grid:
        shapes += [rect(5.7 + 1.7 * c, top + 1.4 * r, 6.9 + 1.7 * c, top + 0.9 + 1.4 * r, LIGHT, 0.2)
                   for r in range(3) for c in range(3) if top + 0.9 + 1.4 * r < 14]
    else:
        shapes += [rect(6, top + 2.0 * i, 10, top + 1.2 + 2.0 * i, LIGHT, 0.5) for i in range(keys)
                   if top + 1.2 + 2.0 * i < 14.2]
    return shapes + sign(mark)


def fam_receiver(body=LIGHT, screen=None, handset=True, mark=None, colour=DARK):
    """Receivers: a wall unit, with a screen for video receivers and a handset when it has one."""
    left = 4.2 if handset else 1.5
    shapes = [rect(left, 1.5, 15, 14.5, colour, 1.4), rect(left + 1.0, 2.5, 14, 13.5, body, 0.9)]
    if screen:
        shapes += [rect(left + 1.8, 3.4, 13.2, 9.6, DARK, 0.5), rect(left + 2.4, 4.0, 12.6, 9.0, screen, 0.3)]
        shapes += [circle(left + 2.6 + 1.6 * i, 11.6, 0.7, GREY) for i in range(4) if left + 2.6 + 1.6 * i < 13.5]
    else:
        shapes += [circle((left + 15) / 2, 6.2, 2.3, GREY), circle((left + 15) / 2, 6.2, 1.0, DARK)]
        shapes += [rect(left + 2.4, 10.2, 13, 11.0, GREY, 0.3), rect(left + 2.4, 11.8, 13, 12.6, GREY, 0.3)]
    if handset:
        shapes += [rect(0.8, 2.0, 4.0, 14.0, colour, 1.5), rect(1.4, 3.6, 3.4, 12.4, GREY, 0.9)]
    return shapes + sign(mark)


def fam_user(colour=BLUE, count=1, mark=None):
    """Users: a head and shoulders; more than one for groups."""
    shapes = []
    if count > 1:
        shapes += [circle(11.2, 4.2, 2.4, hex_colour('9ab6d4')),
                   rect(7.6, 7.6, 15.2, 13.5, hex_colour('9ab6d4'), 3.0)]
    x = 6.8 if count > 1 else 8
    shapes += [circle(x, 5.0, 3.0, colour), rect(x - 5.2, 9.0, x + 5.2, 15.5, colour, 3.4)]
    return shapes + sign(mark)


def fam_badge(colour=BLUE, count=1, mark=None):
    """Users' keys: a card with its chip; a stack for groups."""
    shapes = []
    if count > 1:
        shapes += [rect(3.5, 1.5, 15.5, 10.5, hex_colour('9ab6d4'), 1.2)]
    shapes += [rect(0.5, 4.5, 12.5, 13.5, colour, 1.2), rect(2.0, 6.5, 5.2, 9.3, YELLOW, 0.5),
               rect(2.0, 11.0, 10.5, 11.8, WHITE)]
    return shapes + sign(mark)


def fam_block(colour=BROWN, roof=DARK_RED, floors=3, mark=None):
    """Blocks and plants: a building with its windows."""
    shapes = [polygon([(1.5, 6.0), (8, 0.8), (14.5, 6.0)], roof), rect(2.8, 5.6, 13.2, 15.5, colour)]
    for r in range(floors):
        y = 7.0 + 2.4 * r
        shapes += [rect(4.2 + 3.0 * c, y, 5.8 + 3.0 * c, y + 1.4, LIGHT) for c in range(3)]
    shapes += [rect(7.0, 13.6, 9.0, 15.5, DARK)]
    return shapes + sign(mark)


def fam_module(colour=GREY, face=LIGHT, glyph=None, mark=None):
    """Modules: a DIN-rail module with its terminals and a sign on its front."""
    shapes = [rect(1.0, 7.2, 15.0, 8.8, GREY), rect(3.0, 1.0, 13.0, 15.0, DARK, 1.0),
              rect(3.8, 1.8, 12.2, 14.2, colour, 0.7)]
    shapes += [circle(5.2 + 1.9 * i, 3.0, 0.6, DARK) for i in range(4)] + \
              [circle(5.2 + 1.9 * i, 13.0, 0.6, DARK) for i in range(4)]
    shapes += [rect(5.0, 4.6, 11.0, 11.4, face, 0.6)]
    if glyph == 'relay':
        shapes += polyline([(6.0, 10.0), (7.3, 10.0), (9.6, 7.2)], 0.8, DARK) + \
                  [rect(9.4, 9.6, 10.2, 10.4, DARK), circle(7.3, 10.0, 0.6, DARK)]
    elif glyph == 'door':
        shapes += [rect(6.3, 5.4, 9.7, 10.9, BROWN, 0.2), circle(9.0, 8.2, 0.4, YELLOW)]
    elif glyph == 'dooropen':
        shapes += [rect(6.3, 5.4, 9.7, 10.9, DARK), polygon([(6.3, 5.4), (8.9, 6.2), (8.9, 11.4), (6.3, 10.9)], BROWN)]
    elif glyph == 'light':
        shapes += [circle(8, 8, 2.2, GREEN), circle(8, 8, 1.0, hex_colour('b8f0c0'))]
    elif glyph == 'aux':
        shapes += [ring(8, 8, 2.0, 0.8, DARK), rect(7.6, 5.4, 8.4, 8.0, DARK)]
    elif glyph == 'input':
        shapes += arrow_right(5.6, 10.4, 8, BLUE, 1.4)
    elif glyph == 'camera':
        shapes += [rect(5.6, 6.8, 9.6, 9.8, DARK, 0.4), polygon([(9.6, 7.6), (10.6, 6.8), (10.6, 9.8), (9.6, 9.0)], DARK)]
    elif glyph == 'bolt':
        shapes += [polygon([(8.6, 5.0), (6.2, 8.4), (7.9, 8.4), (7.2, 11.0), (9.8, 7.4), (8.1, 7.4)], ORANGE)]
    elif glyph == 'key':
        shapes += [ring(6.8, 8, 1.3, 0.8, DARK), rect(7.9, 7.6, 10.6, 8.4, DARK), rect(9.6, 8.2, 10.2, 9.4, DARK)]
    return shapes + sign(mark)


def fam_camera(body=DARK, lens=LIGHT_BLUE, mark=None):
    """Cameras: a body with its lens on a bracket."""
    return [rect(1.0, 4.0, 11.5, 10.5, body, 1.2), polygon([(11.5, 5.5), (15.2, 3.6), (15.2, 10.9), (11.5, 9.0)], body),
            circle(4.0, 7.2, 1.8, lens), circle(4.0, 7.2, 0.8, DARK), rect(5.5, 10.5, 7.0, 13.5, GREY),
            rect(3.0, 13.5, 9.5, 15.0, GREY, 0.5)] + sign(mark)


def fam_server(colour=DARK, mark=None):
    """Servers and gateways: a rack of units."""
    return ([rect(2.5, 0.8 + 4.8 * i, 13.5, 4.4 + 4.8 * i, colour, 0.9) for i in range(3)] +
            [circle(4.6, 2.6 + 4.8 * i, 0.7, GREEN) for i in range(3)] +
            [rect(6.5, 2.1 + 4.8 * i, 11.8, 3.1 + 4.8 * i, LIGHT) for i in range(3)] + sign(mark))


BELL = [ring(8, 7.5, 4.0, 1.6, YELLOW, 0, 180), rect(3.2, 7.3, 12.8, 12.0, YELLOW),
        rect(1.8, 11.5, 14.2, 13.0, YELLOW, 0.6), circle(8, 14.0, 1.4, BROWN), rect(4.0, 7.0, 12.0, 11.5, YELLOW)]
INDEX = [rect(2.0, 1.0, 14.0, 15.0, GREY, 1.0), rect(3.0, 2.0, 13.0, 14.0, WHITE, 0.6)] + \
        [rect(4.2, 3.4 + 2.4 * i, 5.6, 4.6 + 2.4 * i, BLUE) for i in range(5)] + \
        [rect(6.6, 3.6 + 2.4 * i, 11.8, 4.4 + 2.4 * i, GREY) for i in range(5)]
FOLDER = [rect(1.0, 3.0, 7.0, 6.0, hex_colour('c8962a'), 0.8), rect(1.0, 4.6, 15.0, 14.0, hex_colour('e6b44a'), 1.0)]
NOTE = [polygon([(2.5, 1.0), (10.5, 1.0), (13.5, 4.0), (13.5, 15.0), (2.5, 15.0)], YELLOW)] + \
       [rect(4.2, 5.0 + 2.2 * i, 11.8, 5.8 + 2.2 * i, BROWN) for i in range(4)]
AND = [rect(1.0, 1.5, 15.0, 14.5, TEAL, 2.0), ring(6.0, 8.0, 2.6, 1.2, WHITE), ring(10.0, 8.0, 2.6, 1.2, WHITE)]
TRANSLATIONS = [rect(0.8, 1.5, 10.5, 9.0, BLUE, 1.5), polygon([(3.0, 8.5), (5.5, 8.5), (2.5, 11.5)], BLUE),
                rect(5.5, 6.5, 15.2, 13.5, GREEN, 1.5), polygon([(12.0, 13.0), (14.0, 13.0), (14.5, 15.5)], GREEN),
                rect(3.0, 4.0, 8.3, 4.9, WHITE), rect(3.0, 5.8, 7.0, 6.7, WHITE),
                rect(7.8, 9.0, 13.0, 9.9, WHITE), rect(7.8, 10.8, 12.0, 11.7, WHITE)]
TRADESMAN = [rect(6.6, 4.0, 9.4, 15.5, BROWN, 0.8), ring(8, 4.0, 3.0, 1.6, GREY, 120, 60),
             circle(8, 13.6, 0.7, DARK)]
UNKNOWN = [rect(2.0, 2.0, 14.0, 14.0, GREY, 1.5), ring(8, 6.4, 2.3, 1.5, WHITE, 320, 200),
           rect(7.25, 7.6, 8.75, 10.0, WHITE), circle(8, 12.0, 0.9, WHITE)]
DEFAULT = [rect(2.0, 2.0, 14.0, 14.0, GREY, 1.5), rect(3.5, 3.5, 12.5, 12.5, LIGHT, 0.8)]

# name -> drawing (16-unit grid). Names are the icon files without ".ico".
DEVICE_ICONS = {
    # Panels (entrance panels, their modules and accessories)
    'plate': fam_panel(NAVY, LIGHT_BLUE, video=True),
    'platea': fam_panel(NAVY, LIGHT_BLUE),
    'hxt': fam_panel(DARK, GREY, keys=2),
    'hxvt': fam_panel(DARK, GREY, video=True, keys=2),
    'corvane': fam_panel(GREEN, hex_colour('a8d8b0'), video=True, keys=2),
    'corvanea': fam_panel(GREEN, hex_colour('a8d8b0'), keys=2),
    'wwk': fam_panel(DARK_RED, hex_colour('e0b0a8'), keys=2),
    'wwrk': fam_panel(DARK_RED, hex_colour('e0b0a8'), video=True, keys=2),
    'plateadd': fam_panel(GREY, LIGHT, keys=4, mark='plus'),
    'rfid': fam_panel(TEAL, hex_colour('a8dcdc'), keys=0) + [ring(8, 9.5, r, 0.8, WHITE, 30, 150)
                                                              for r in (1.2, 2.6, 4.0)],
    'gorra': fam_panel(TEAL, hex_colour('a8dcdc'), grid=True),
    'combo': fam_panel(PURPLE, hex_colour('cdb8e6'), display=True, grid=True),
    'accessories': fam_panel(GREY, LIGHT, keys=0) + [circle(8, 9.5, 2.8, DARK), circle(8, 9.5, 1.2, LIGHT)],
    'plateactive': fam_module(LIGHT_BLUE, LIGHT, 'light'),
    'translations': TRANSLATIONS,
    'tradesman': TRADESMAN,
    'wenliip': fam_panel(NAVY, LIGHT_BLUE, video=True, display=True, keys=1, mark='ip'),
    'vocal': fam_panel(PURPLE, hex_colour('cdb8e6'), keys=1, mark='dot'),
    'display': fam_panel(NAVY, LIGHT, display=True, keys=2),
    'codeinput': fam_panel(ORANGE, hex_colour('f3c48b'), grid=True),
    # Receivers (monitors, telephones, switchboards)
    'sorvi': fam_receiver(WHITE, LIGHT_BLUE),
    'morrin': fam_receiver(LIGHT, hex_colour('9ad0a0')),
    'tazowenli': fam_receiver(WHITE, LIGHT_BLUE, handset=False),
    'yr301': fam_receiver(LIGHT, hex_colour('f3c48b')),
    'drassa': fam_receiver(WHITE, hex_colour('cdb8e6'), handset=False),
    'drassaxl': fam_receiver(WHITE, hex_colour('cdb8e6'), handset=False, mark='plus'),
    'voskav': fam_receiver(LIGHT, hex_colour('9ad0a0'), handset=False, mark='wifi'),
    'wr300': fam_receiver(LIGHT, None),
    'yq300': fam_receiver(LIGHT, hex_colour('f3c48b'), handset=False),
    'umbrin': fam_receiver(WHITE, None, handset=False),
    'ub300': fam_receiver(hex_colour('f3c48b'), None),
    'pesk': fam_receiver(WHITE, LIGHT_BLUE, mark='ip'),
    'belto': fam_receiver(LIGHT, None, handset=False, mark='dot'),
    'KESTRO': fam_receiver(WHITE, LIGHT_BLUE, handset=False, mark='ip'),
    'telephone': fam_receiver(LIGHT, None, mark='phone'),
    'porter': fam_receiver(LIGHT, LIGHT_BLUE, mark='star'),
    'porters': fam_receiver(LIGHT, LIGHT_BLUE, mark='lines'),
    # Users and their keys
    'user': fam_user(BLUE),
    'users': fam_user(BLUE, 2),
    'userip': fam_user(BLUE, mark='ip'),
    'usersip': fam_user(BLUE, 2, mark='ip'),
    'usersext': fam_user(TEAL, 2, mark='arrow'),
    'sipext': fam_user(TEAL, mark='phone'),
    'newname': fam_user(GREY, mark='plus'),
    'badge': fam_badge(BLUE),
    'badgegroup': fam_badge(BLUE, 2),
    # Blocks, plants and their groups
    'plant': fam_block(BROWN, DARK_RED, 3),
    'and': AND,
    'folder': FOLDER,
    'note': NOTE,
    # Modules (DIN rail and panel modules)
    'moduledin': fam_module(GREY, LIGHT),
    'relay': fam_module(GREY, LIGHT, 'relay'),
    'relayevent': fam_module(GREY, LIGHT, 'relay', mark='star'),
    'doorstatus': fam_module(GREY, LIGHT, 'door'),
    'opendoor': fam_module(GREY, LIGHT, 'dooropen'),
    'dooropen': fam_module(GREY, LIGHT, 'dooropen'),
    'aux2': fam_module(GREY, LIGHT, 'aux'),
    'input': fam_module(GREY, LIGHT, 'input'),
    'ios': fam_module(GREY, LIGHT, 'bolt'),
    'lock': fam_module(ORANGE, LIGHT, 'key'),
    # Cameras
    'camera': fam_camera(),
    # Servers and gateways
    'server': fam_server(),
    'srvlocal': fam_server(NAVY),
    'sipgw': fam_server(TEAL, mark='phone'),
    # Pads and the rest
    'bell': BELL,
    'index': INDEX,
    'unknown': UNKNOWN,
    'default': DEFAULT,
}

# Pictures laid over a device icon by the trees (only their corner is drawn).
OVERLAYS = {
    'unassigned': [circle(12.5, 12.5, 3.4, WHITE), circle(12.5, 12.5, 2.8, RED), rect(10.9, 12.0, 14.1, 13.0, WHITE)],
    'edited': [polygon([(9.0, 15.4), (9.4, 13.0), (14.0, 8.4), (16.0, 10.4), (11.4, 15.0)], WHITE),
               polygon([(9.8, 14.6), (10.0, 13.3), (14.0, 9.3), (15.1, 10.4), (11.1, 14.4)], ORANGE),
               polygon([(9.8, 14.6), (10.0, 13.3), (11.1, 14.4)], DARK)],
    'disable': [circle(12.5, 12.5, 3.4, WHITE), ring(12.5, 12.5, 2.3, 1.1, GREY),
                line(10.9, 14.1, 14.1, 10.9, 1.1, GREY)],
    'delete': [line(9.8, 9.8, 15.2, 15.2, 2.6, WHITE), line(9.8, 15.2, 15.2, 9.8, 2.6, WHITE),
               line(10.2, 10.2, 14.8, 14.8, 1.5, RED), line(10.2, 14.8, 14.8, 10.2, 1.5, RED)],
    'nodrop': [ring(8, 8, 6.0, 2.2, RED), line(3.8, 12.2, 12.2, 3.8, 2.2, RED)],
}

# The "master-" variant of every device icon: the icon with a crown on its upper left corner.
MASTER_MARK = [polygon([(0.3, 5.2), (0.3, 1.2), (2.0, 2.8), (3.2, 0.4), (4.4, 2.8), (6.1, 1.2), (6.1, 5.2)], DARK),
               polygon([(0.9, 4.6), (0.9, 2.6), (2.2, 3.8), (3.2, 1.8), (4.2, 3.8), (5.5, 2.6), (5.5, 4.6)], GOLD)]


def icon_file(shapes):
    return ico_bytes([(s, render(shapes, s)) for s in (16, 24, 32)])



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
    for name, shapes in DEVICE_ICONS.items():
        write(os.path.join(graphics, name + '.ico'), icon_file(shapes))
        write(os.path.join(graphics, 'master-' + name + '.ico'), icon_file(list(shapes) + MASTER_MARK))
    for name, shapes in OVERLAYS.items():
        write(os.path.join(graphics, name + '.ico'), icon_file(shapes))
    for size in (16, 24, 32, 48, 64, 128, 256):
        write(os.path.join(icons, 'appicon-%d.png' % size), png_bytes(render(APP, size), size))
    return 0


if __name__ == '__main__':
    sys.exit(main())
