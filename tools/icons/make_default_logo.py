#!/usr/bin/env python3
"""Draws the front logo that comes with the program: the picture a Vrel panel shows when the
installer keeps "<Default>" in the customisation window.

Plain Python 3 (no packages). The panels take a 128 x 48 picture, 24 bits per pixel, which the
program turns into one bit per pixel (dark where green is at most 127), so the logo is drawn in
black and white only: a frame, the application's panel mark and the program's name in a 5 x 7
letter grid, two pixels per grid step, in two lines.
Usage: make_default_logo.py <resources folder>   (writes vrel_skins/logo_quor.bmp)
"""
import os
import struct
import sys

WIDTH, HEIGHT = 128, 48

# 5 x 7 letters, one string per row, '#' set.
LETTERS = {
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'Z': ['#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
}


def draw():
    dark = [[False] * WIDTH for _ in range(HEIGHT)]

    def fill(x0, y0, x1, y1):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                dark[y][x] = True

    # Frame, two pixels wide, one pixel in from the edge.
    fill(1, 1, WIDTH - 1, 3)
    fill(1, HEIGHT - 3, WIDTH - 1, HEIGHT - 1)
    fill(1, 1, 3, HEIGHT - 1)
    fill(WIDTH - 3, 1, WIDTH - 1, HEIGHT - 1)
    # The panel mark: a plate with a speaker and two buttons.
    fill(8, 8, 24, 40)
    for y in range(11, 37):
        for x in range(11, 21):
            dark[y][x] = False
    fill(14, 13, 18, 17)
    fill(13, 23, 19, 25)
    fill(13, 28, 19, 30)
    # The name in two lines, "LUMO" over "ZEFRA", centred in the space right of the mark.
    step = 2
    advance = 6 * step
    lines = ['LUMO', 'ZEFRA']
    gap = 4
    top = (HEIGHT - (len(lines) * 7 * step + gap)) // 2
    for n, text in enumerate(lines):
        left = 30 + (WIDTH - 4 - 30 - (len(text) * advance - step)) // 2
        y0 = top + n * (7 * step + gap)
        for i, ch in enumerate(text):
            for row, bits in enumerate(LETTERS[ch]):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        x = left + i * advance + col * step
                        fill(x, y0 + row * step, x + step, y0 + (row + 1) * step)
    return dark


def bmp(dark):
    row_size = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(WIDTH):
            row += b'\x00\x00\x00' if dark[y][x] else b'\xff\xff\xff'
        row += b'\x00' * (row_size - len(row))
        pixels += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], 'vrel_skins')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'logo_quor.bmp'), 'wb') as out:
        out.write(bmp(draw()))


if __name__ == '__main__':
    main()
