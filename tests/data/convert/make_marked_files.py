#!/usr/bin/env python3
"""Writes the marked fixtures: beside this script one SubRip text as UTF-8 with its mark, as
UTF-16 LE and BE and as UTF-32 LE with theirs, and a UTF-16 LE file whose last byte is odd; in
../ui the window's two-record fixture as UTF-16 BE. Run it again only to change them; the tests read the files as committed."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
TEXT = ("1\r\n00:00:01,000 --> 00:00:03,500\r\nGr\u00fc\u00dfe, \u4e16\u754c\r\n"
        "\U0001F600 smile\r\n\r\n2\r\n00:01:00,000 --> 00:01:02,040\r\nBye\r\n")

for name, mark, codec in [("marked_utf8.srt", b"\xef\xbb\xbf", "utf-8"),
                          ("marked_utf16le.srt", b"\xff\xfe", "utf-16-le"),
                          ("marked_utf16be.srt", b"\xfe\xff", "utf-16-be"),
                          ("marked_utf32le.srt", b"\xff\xfe\x00\x00", "utf-32-le")]:
    (HERE / name).write_bytes(mark + TEXT.encode(codec))

ODD = "1\r\n00:00:01,000 --> 00:00:02,000\r\nOdd"
(HERE / "odd_length_utf16le.srt").write_bytes(b"\xff\xfe" + ODD.encode("utf-16-le") + b"A")

# The window's Save on a marked source: the window's own two-record fixture as UTF-16 BE.
UI = HERE.parent / "ui"
TWO = (UI / "two_records.srt").read_bytes().decode("ascii")
(UI / "two_records_utf16be.srt").write_bytes(b"\xfe\xff" + TWO.encode("utf-16-be"))
