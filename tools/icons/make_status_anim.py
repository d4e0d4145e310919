#!/usr/bin/env python3
"""Draws the busy animation of the worker dialogs and writes it as an animated GIF.

Plain Python 3 (no packages): twelve 32 x 32 frames of a ring of twelve dots in which a bright
dot runs round with a fading tail, 4 x 4 supersampled, on a transparent background, looping
for ever at 80 ms a frame. Usage: make_status_anim.py <resources folder>

Written: Graphics/status_anim.gif
"""
import math
import os
import struct
import sys

SIZE = 32
SS = 4
FRAMES = 12
DOTS = 12
DELAY_CS = 8  # hundredths of a second

BACKGROUND = (255, 255, 255)
HEAD = (42, 111, 176)   # the program's blue
TAIL = (200, 214, 230)  # the dots at rest
LEVELS = 8              # shades from the resting colour to the head


def shade(level):
    t = level / (LEVELS - 1)
    return tuple(round(TAIL[i] + (HEAD[i] - TAIL[i]) * t) for i in range(3))


# Palette: 0 transparent, then the shades blended over white at four coverages.
COVERAGES = (0.25, 0.5, 0.75, 1.0)
PALETTE = [BACKGROUND]
for level in range(LEVELS):
    colour = shade(level)
    for c in COVERAGES:
        PALETTE.append(tuple(round(BACKGROUND[i] + (colour[i] - BACKGROUND[i]) * c) for i in range(3)))
while len(PALETTE) < 64:
    PALETTE.append((0, 0, 0))
MIN_CODE_SIZE = 6


def frame_pixels(step):
    """Palette indexes of one frame, row by row."""
    centre = SIZE / 2.0
    radius = SIZE * 0.36
    dot_r = SIZE * 0.085
    dots = []
    for k in range(DOTS):
        angle = 2 * math.pi * k / DOTS - math.pi / 2
        behind = (step - k) % DOTS
        level = max(0, LEVELS - 1 - behind) if behind < LEVELS else 0
        dots.append((centre + radius * math.cos(angle), centre + radius * math.sin(angle), level))
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            best_level, best_cover = 0, 0
            for (dx, dy, level) in dots:
                if abs(x + 0.5 - dx) > dot_r + 1 or abs(y + 0.5 - dy) > dot_r + 1:
                    continue
                inside = 0
                for sy in range(SS):
                    for sx in range(SS):
                        px = x + (sx + 0.5) / SS
                        py = y + (sy + 0.5) / SS
                        if (px - dx) ** 2 + (py - dy) ** 2 <= dot_r ** 2:
                            inside += 1
                if inside > best_cover:
                    best_level, best_cover = level, inside
            cover = best_cover / (SS * SS)
            if cover < 0.125:
                pixels.append(0)
            else:
                band = min(range(len(COVERAGES)), key=lambda i: abs(COVERAGES[i] - cover))
                pixels.append(1 + best_level * len(COVERAGES) + band)
    return pixels


def lzw(pixels, min_code_size):
    """GIF LZW: the code stream packed least significant bit first."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    current = ()
    for p in pixels:
        candidate = current + (p,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = reset()
        current = (p,)
    if current:
        emit(table[current], width)
    emit(end, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif_bytes():
    depth = MIN_CODE_SIZE - 1  # palette of 2^(depth+1) entries
    out = bytearray(b'GIF89a')
    out += struct.pack('<HHBBB', SIZE, SIZE, 0x80 | (7 << 4) | depth, 0, 0)
    for colour in PALETTE:
        out += bytes(colour)
    # Loop for ever.
    out += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for step in range(FRAMES):
        # Graphic control: restore to background, transparent index 0.
        out += b'\x21\xf9\x04' + bytes([(2 << 2) | 1]) + struct.pack('<H', DELAY_CS) + b'\x00\x00'
        out += b'\x2c' + struct.pack('<HHHHB', 0, 0, SIZE, SIZE, 0)
        out.append(MIN_CODE_SIZE)
        out += sub_blocks(lzw(frame_pixels(step), MIN_CODE_SIZE))
    out += b'\x3b'
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], 'Graphics')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'status_anim.gif'), 'wb') as f:
        f.write(gif_bytes())


if __name__ == '__main__':
    main()
