#!/usr/bin/env python3
"""Draws the program's icon.

python3 draw_icon.py [ICO]: the window's 32 x 32, 16-colour image, written as quorvane.ico
(beside this script unless ICO is given).
python3 draw_icon.py --windows ICO: the Windows program's icon, the 32 x 32, 16-colour image first
and then the design rendered at 16, 48 and 256 pixels (Explorer's views and HiDPI task bars).
python3 draw_icon.py --theme DIR NAME SIZE...: the same design redrawn as shapes, written as
DIR/scalable/apps/NAME.svg and, anti-aliased, as DIR/SIZExSIZE/apps/NAME.png for each size.
Standard library only."""

import math
import struct
import sys
import zlib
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


def bitmap_image(img):
    """The 32 x 32 16-colour image as an icon directory stores it: header, palette, XOR and AND."""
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
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def ico_bytes(img):
    return icon_file([(SIZE, 16, 4, bitmap_image(img))])


def icon_file(entries):
    """An .ico of (size, colour count, bits per pixel, image bytes), in the order given."""
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    heads, images = b"", b""
    for size, colours, bits, image in entries:
        heads += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(image),
                             offset + len(images))
        images += image
    return directory + heads + images


def rgba_bitmap(rows):
    """Rows of (r, g, b, a) as a 32-bit icon image: the alpha channel carries the transparency,
    the AND mask is set where a pixel is fully clear."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels, mask = bytearray(), bytearray()
    stride = (size + 31) // 32 * 4
    for row in reversed(rows):  # bottom-up
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def windows_ico_bytes():
    # The 256-pixel image as PNG, as Windows stores that size; the smaller ones as bitmaps, which
    # every version reads.
    shapes = design()
    return icon_file([(SIZE, 16, 4, bitmap_image(draw())),
                      (16, 0, 32, rgba_bitmap(render(shapes, 16))),
                      (48, 0, 32, rgba_bitmap(render(shapes, 48))),
                      (256, 0, 32, png_bytes(render(shapes, 256)))])


# The same design as shapes on the 32-unit square of the image above, for every size: the bars
# are the path the bitmap's 6 x 3 brush sweeps (each clipped at the V's middle, x = 15.5, and at
# the image's edge), the ellipse is the one whose pixels the bitmap fills with its outline one
# pixel wide, the capitals are the glyphs' cells on their light grey edging.
def colour(index):
    b, g, r = PALETTE[index]
    return f"#{r:02x}{g:02x}{b:02x}"


def glyph_outlines(ch, left, top):
    """A capital's cells as closed outlines (the B's two holes are outlines of their own)."""
    outlines = {
        "S": [[(0, 0), (3, 0), (3, 1), (1, 1), (1, 2), (3, 2), (3, 5), (0, 5), (0, 4), (2, 4),
               (2, 3), (0, 3)]],
        "U": [[(0, 0), (1, 0), (1, 4), (2, 4), (2, 0), (3, 0), (3, 5), (0, 5)]],
        "B": [[(0, 0), (2, 0), (2, 1), (3, 1), (3, 2), (2, 2), (2, 3), (3, 3), (3, 4), (2, 4),
               (2, 5), (0, 5)], [(1, 1), (2, 1), (2, 2), (1, 2)], [(1, 3), (2, 3), (2, 4), (1, 4)]],
    }[ch]
    return [[(left + x, top + y) for x, y in outline] for outline in outlines]


def design():
    """The shapes bottom first, as (colour, ("path", outlines) or ("ellipse", cx, cy, rx, ry));
    a path is filled by the even-odd rule."""
    text, top, left = "SUB", 21, 9
    letters = [o for i, ch in enumerate(text) for o in glyph_outlines(ch, left + i * 5, top)]
    return [
        (colour(BLUE), ("path", [[(0, 1), (3, 1), (15.5, 13.5), (15.5, 18), (11, 18), (0, 7)]])),
        (colour(RED), ("path", [[(15.5, 13.5), (28, 1), (32, 1), (32, 6), (20, 18), (15.5, 18)]])),
        (colour(BRIGHT_GREEN), ("ellipse", 15.5, 23, 15.5, 8.5)),
        (colour(CYAN), ("ellipse", 15.5, 23, 14.5, 7.5)),
        (colour(LIGHT_GREY), ("path", [[(8, 20), (22, 20), (22, 21), (23, 21), (23, 26), (22, 26),
                                        (22, 27), (8, 27)]])),
        (colour(MAGENTA), ("path", letters)),
    ]


def svg_text(shapes):
    def number(v):
        return f"{v:g}"

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
             f'viewBox="0 0 {SIZE} {SIZE}">']
    for fill, shape in shapes:
        if shape[0] == "ellipse":
            cx, cy, rx, ry = map(number, shape[1:])
            lines.append(f'  <ellipse fill="{fill}" cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}"/>')
        else:
            d = " ".join("M" + " L".join(f"{number(x)} {number(y)}" for x, y in outline) + " Z"
                         for outline in shape[1])
            lines.append(f'  <path fill="{fill}" fill-rule="evenodd" d="{d}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def spans(shape, y):
    """The x intervals a shape covers on the horizontal line at height y."""
    if shape[0] == "ellipse":
        _, cx, cy, rx, ry = shape
        t = 1 - ((y - cy) / ry) ** 2
        if t <= 0:
            return []
        half = rx * math.sqrt(t)
        return [(cx - half, cx + half)]
    crossings = []
    for outline in shape[1]:
        for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]):
            if (y0 <= y) != (y1 <= y):
                crossings.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    crossings.sort()
    return list(zip(crossings[::2], crossings[1::2]))


def render(shapes, size, rows_per_pixel=16):
    """Rows of (r, g, b, a): each pixel's exact share of every shape along a row, averaged over
    rows_per_pixel lines through its height; colours are averaged by their coverage."""
    scale = size / SIZE
    image = []
    for py in range(size):
        acc = [[0.0] * 4 for _ in range(size)]
        for sub in range(rows_per_pixel):
            y = (py + (sub + 0.5) / rows_per_pixel) / scale
            line = []  # disjoint (x0, x1, rgb), the topmost shape's colour wins
            for fill, shape in shapes:
                rgb = tuple(int(fill[i:i + 2], 16) for i in (1, 3, 5))
                for a, b in spans(shape, y):
                    a, b = max(a * scale, 0.0), min(b * scale, float(size))
                    if a >= b:
                        continue
                    kept = []
                    for x0, x1, c in line:
                        if x0 < a:
                            kept.append((x0, min(x1, a), c))
                        if x1 > b:
                            kept.append((max(x0, b), x1, c))
                    line = [s for s in kept if s[0] < s[1]] + [(a, b, rgb)]
            for x0, x1, rgb in line:
                for px in range(int(x0), min(size, math.ceil(x1))):
                    w = (min(x1, px + 1) - max(x0, px)) / rows_per_pixel
                    cell = acc[px]
                    cell[0] += w * rgb[0]
                    cell[1] += w * rgb[1]
                    cell[2] += w * rgb[2]
                    cell[3] += w
        row = []
        for r, g, b, a in acc:
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), min(255, round(a * 255))))
        image.append(row)
    return image


def png_bytes(rows):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    size = len(rows)
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_theme(out_dir, name, sizes):
    shapes = design()
    svg = out_dir / "scalable" / "apps" / f"{name}.svg"
    svg.parent.mkdir(parents=True, exist_ok=True)
    svg.write_text(svg_text(shapes), encoding="utf-8")
    for size in sizes:
        png = out_dir / f"{size}x{size}" / "apps" / f"{name}.png"
        png.parent.mkdir(parents=True, exist_ok=True)
        png.write_bytes(png_bytes(render(shapes, size)))


def main():
    args = sys.argv[1:]
    if args[:1] == ["--windows"]:
        if len(args) != 2:
            sys.exit(__doc__)
        Path(args[1]).write_bytes(windows_ico_bytes())
        return
    if args[:1] == ["--theme"]:
        if len(args) < 4:
            sys.exit(__doc__)
        write_theme(Path(args[1]), args[2], [int(size) for size in args[3:]])
        return
    out = Path(args[0]) if args else Path(__file__).with_name("quorvane.ico")
    out.write_bytes(ico_bytes(draw()))


if __name__ == "__main__":
    main()
