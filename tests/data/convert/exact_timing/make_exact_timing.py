#!/usr/bin/env python3
"""Writes exact_timing.txt: frames re-timed and turned into milliseconds, and SubRip times
shifted, computed here with exact fractions, apart from the product's own code.

Rates are the single-precision values of their texts, exactly: t = f / F, then
t' = (t + offset / 10) * (36000 + stretch) / 36000 (36000 + stretch wraps at 32 bits),
frames at R = trunc(t' * R) with the low 32 bits kept, ms = floor(t' * 1000 + 1/2).

Run from this folder: python3 make_exact_timing.py > exact_timing.txt
"""
import math
import struct
from fractions import Fraction

RATES = ["25", "23.976", "29.97"]
PAIRS = [("25", "23.976"), ("23.976", "25"), ("29.97", "25"),
         ("25", "25"), ("23.976", "23.976"), ("29.97", "29.97")]
SHIFTS = [(0, 0), (-20, 0), (15, 36), (0, -36), (-2**31, 2**31 - 1), (2**31 - 1, -2**31),
          (0, -36000), (7, 2**31 - 36000)]


def float32(text):
    """The float nearest the decimal text, checked against its neighbours exactly."""
    value = struct.unpack("<f", struct.pack("<f", float(text)))[0]
    bits = struct.unpack("<I", struct.pack("<f", value))[0]
    exact = Fraction(text)
    for neighbour_bits in (bits - 1, bits + 1):
        neighbour = struct.unpack("<f", struct.pack("<I", neighbour_bits))[0]
        assert abs(exact - Fraction(value)) <= abs(exact - Fraction(neighbour)), text
    return Fraction(value)


def wrap32(n):
    n %= 2**32
    return n - 2**32 if n >= 2**31 else n


def trunc(x):
    return x.numerator // x.denominator if x >= 0 else -((-x.numerator) // x.denominator)


def stretched(seconds, offset, stretch):
    return (seconds + Fraction(offset, 10)) * wrap32(36000 + stretch) / 36000


def frames():
    chosen = set(range(0, 51)) | {-1, -2, -25, -1000, -10_000_000, 2**31 - 1, -2**31}
    n = 51
    while n <= 10_000_000:
        chosen.add(n)
        n = n * 7 // 5 + 3
    chosen |= {9_999_999, 10_000_000, 1_234_567, 8_640_000, 2_158_272}
    return sorted(chosen)


def main():
    rates = {text: float32(text) for text in RATES}
    print("# frame FROM TO OFFSET STRETCH FRAME -> RETIMED MILLIS")
    for source, target in PAIRS:
        for offset, stretch in SHIFTS:
            for frame in frames():
                if (offset, stretch) != (0, 0) and frame % 3 != 0:
                    continue
                t = stretched(Fraction(frame) / rates[source], offset, stretch)
                retimed = wrap32(trunc(t * rates[target]))
                millis = math.floor(t * 1000 + Fraction(1, 2))
                print(f"frame {source} {target} {offset} {stretch} {frame} {retimed} {millis}")
    print("# subrip H M S MILLIS OFFSET STRETCH -> MILLIS")
    times = [(0, 0, 0, 0), (0, 1, 0, 0), (1, 2, 3, 4), (0, 0, 0, 1), (0, 0, 0, 999),
             (99, 59, 59, 999), (2**31 - 1, 2**31 - 1, 2**31 - 1, 2**31 - 1),
             (-2**31, -2**31, -2**31, -2**31), (0, 0, 1, -500), (12, 0, 0, 5)]
    for hours, minutes, seconds, millis in times:
        for offset, stretch in SHIFTS + [(1, 1), (-1, -1), (5, 0)]:
            ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis
            shifted = math.floor(stretched(Fraction(ms, 1000), offset, stretch) * 1000
                                 + Fraction(1, 2))
            shifted = max(-2**63, min(2**63 - 1, shifted))
            print(f"subrip {hours} {minutes} {seconds} {millis} {offset} {stretch} {shifted}")


if __name__ == "__main__":
    main()
