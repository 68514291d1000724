#!/usr/bin/env python3
"""Renders the window's icon (an .ico file) as the PNG images a desktop's icon theme wants.

python3 icon_png.py ICON OUTPUT_DIR NAME SIZE... writes OUTPUT_DIR/SIZExSIZE/apps/NAME.png for
each size. The largest image in the icon is resampled by area: each output pixel is the
coverage-weighted mean of the icon pixels under it, so whole-number enlargements keep hard pixel
edges. Standard library only."""

import struct
import sys
import zlib
from pathlib import Path


def read_icon(data):
    """The largest image of an .ico as (size, rows of (r, g, b, a)), top row first."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1 or count == 0:
        raise ValueError("not an icon file")
    entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(count)]
    entry = max(entries, key=lambda e: (e[0] or 256) * (e[1] or 256) + e[5])
    offset = entry[7]
    if data[offset:offset + 8] == b"\x89PNG\r\n\x1a\n":
        raise ValueError("icon images stored as PNG are not read here")
    (header_size, width, height2, _, bpp, compression, _, _, _, colours, _) = struct.unpack_from(
        "<IiiHHIIiiII", data, offset)
    if compression != 0 or bpp not in (1, 4, 8, 24, 32):
        raise ValueError(f"unsupported icon image: {bpp} bits, compression {compression}")
    height = height2 // 2
    pos = offset + header_size
    palette = []
    if bpp <= 8:
        for i in range(colours or (1 << bpp)):
            b, g, r, _ = data[pos + 4 * i:pos + 4 * i + 4]
            palette.append((r, g, b))
        pos += 4 * len(palette)
    row_bytes = (width * bpp + 31) // 32 * 4
    mask_bytes = (width + 31) // 32 * 4
    mask_pos = pos + row_bytes * height
    has_alpha = bpp == 32 and any(data[pos + 3:mask_pos:4])

    rows = []
    for y in range(height):
        stored = height - 1 - y  # bitmaps are stored bottom-up
        row = data[pos + stored * row_bytes:pos + (stored + 1) * row_bytes]
        mask = data[mask_pos + stored * mask_bytes:mask_pos + (stored + 1) * mask_bytes]
        pixels = []
        for x in range(width):
            if bpp <= 8:
                bit = x * bpp
                index = (row[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
                r, g, b = palette[index]
                a = 255
            else:
                step = bpp // 8
                b, g, r = row[x * step:x * step + 3]
                a = row[x * step + 3] if has_alpha else 255
            if not has_alpha and mask and mask[x // 8] & (0x80 >> (x % 8)):
                a = 0
            pixels.append((r, g, b, a))
        rows.append(pixels)
    if width != height:
        raise ValueError("the icon is not square")
    return width, rows


def resample(source_size, rows, size):
    """Area resampling with premultiplied alpha, so clear pixels lend no colour."""
    scale = source_size / size
    out = []
    for y in range(size):
        y0, y1 = y * scale, (y + 1) * scale
        line = []
        for x in range(size):
            x0, x1 = x * scale, (x + 1) * scale
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(int(y0), min(source_size, int(-(-y1 // 1)))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(source_size, int(-(-x1 // 1)))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    if w <= 0:
                        continue
                    r, g, b, a = rows[sy][sx]
                    total[0] += w * r * a
                    total[1] += w * g * a
                    total[2] += w * b * a
                    total[3] += w * a
            area = scale * scale
            alpha = total[3] / area
            if total[3] > 0:
                colour = tuple(round(c / total[3]) for c in total[:3])
            else:
                colour = (0, 0, 0)
            line.append(colour + (round(alpha),))
        out.append(line)
    return out


def png_bytes(rows):
    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    size = len(rows)
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    icon, out_dir, name = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    source_size, rows = read_icon(icon.read_bytes())
    for size in map(int, sys.argv[4:]):
        target = out_dir / f"{size}x{size}" / "apps" / f"{name}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png_bytes(resample(source_size, rows, size)))


if __name__ == "__main__":
    main()
