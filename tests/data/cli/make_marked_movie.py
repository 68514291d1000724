#!/usr/bin/env python3
"""Writes movie.srt (Latin-1) as UTF-16 LE with its mark, and the output expected of it at 25
frames per second: movie_25.txt as UTF-8, without a mark, as MicroDVD is written. Run it again
only to change them; the tests read the files as committed."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
movie = (HERE / "movie.srt").read_bytes().decode("latin-1")
(HERE / "movie_utf16le.srt").write_bytes(b"\xff\xfe" + movie.encode("utf-16-le"))
expected = (HERE / "movie_25.txt").read_bytes().decode("latin-1")
(HERE / "movie_25_utf8.txt").write_bytes(expected.encode("utf-8"))
