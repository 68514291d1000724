#!/usr/bin/env python3
"""Draws the program's icon (32 x 32, 16 colours) and writes it as quorvane.ico.

Run from anywhere: python3 draw_icon.py [output path]. Standard library only."""

import struct
import sys
from pathlib import Path

SIZE = 32
# The standard 16-colour palette, as (blue, green, red) like the bitmap stores it.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0x80), (0x00, 0x80, 0x00), (0x00, 0x80, 0x80),
    (0x80, 0x00, 0x00), (0x80, 0x00, 0x80), (0x80, 0x80, 0x00), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0x00, 0x00, 0xFF), (0x00, 0xFF, 0x00), (0x00, 0xFF, 0xFF),
    (0xFF, 0x00, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0xFF, 0xFF),
]
RED, LIGHT_GREY, BRIGHT_GREEN, BLUE, MAGENTA, CYAN = 9, 7, 10, 12, 13, 14
CLEAR = None

# Capital letters, 3 wide and 5 high.
GLYPHS = {
    "S": ["###", "#..", "###", "..#", "###"],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
}


def draw():
    img = [[CLEAR] * SIZE for _ in range(SIZE)]

    # Two thick bars rising in a V from the top of the ellipse: blue to the upper left,
    # red to the upper right.
    for step in range(15):
        y = 17 - step
        for dx in range(-3, 3):
            for dy in range(0, 3):
                left_x, right_x = 14 - step + dx, 17 + step + dx
                if 0 <= y - dy < SIZE:
                    if 0 <= left_x < SIZE:
                        img[y - dy][left_x] = BLUE
                    if 0 <= right_x < SIZE:
                        img[y - dy][right_x] = RED

    # A wide ellipse across the lower half, cyan with a bright green outline.
    # Sized so that 417 of the 1,024 pixels stay transparent.
    cx, cy, rx, ry = 15.5, 23.0, 15.5, 8.5
    inside = lambda x, y: ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0
    for y in range(SIZE):
        for x in range(SIZE):
            if inside(x, y):
                edge = any(not inside(x + ex, y + ey) for ex, ey in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                img[y][x] = BRIGHT_GREEN if edge else CYAN

    # Magenta capitals edged with light grey.
    text, top, left = "SUB", 21, 9
    letters = set()
    for i, ch in enumerate(text):
        for row, line in enumerate(GLYPHS[ch]):
            for col, cell in enumerate(line):
                if cell == "#":
                    letters.add((left + i * 5 + col, top + row))
    for x, y in letters:
        for ex in (-1, 0, 1):
            for ey in (-1, 0, 1):
                if (x + ex, y + ey) not in letters:
                    img[y + ey][x + ex] = LIGHT_GREY
    for x, y in letters:
        img[y][x] = MAGENTA
    return img


def ico_bytes(img):
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        row = img[y]
        xor = bytearray()
        for x in range(0, SIZE, 2):
            hi, lo = (row[x] or 0), (row[x + 1] or 0)
            xor.append(hi << 4 | lo)
        mask = bytearray(SIZE // 8)
        for x in range(SIZE):
            if row[x] is CLEAR:
                mask[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for b, g, r in PALETTE)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("quorvane.ico")
    out.write_bytes(ico_bytes(draw()))


if __name__ == "__main__":
    main()
