#!/usr/bin/env bash
# The Windows window's picture for the README, as Wine shows it on an X server of its own:
#   tools/windows-screenshot.sh [docs/window-windows.png]
# Needs the Windows build (tools/build-windows.sh) with its quorvane-screenshot.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
# A prefix of its own, in which Wine draws the window's frame itself: the X server has no window
# manager to draw one.
prefix=$PWD/build-win64/wine-prefix-screenshot
out=${1:-docs/window-windows.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tools/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
tests/windows/with-x-server.sh "$prefix" \
    tools/wine-run.sh "$prefix" build-win64/bin/quorvane-screenshot.exe "$work/window.bmp"
python3 - "$work/window.bmp" "$out" <<'PYTHON'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
rows = []
for y in range(height - 1, -1, -1):  # the bitmap is stored bottom-up
    row = data[offset + y * width * 4: offset + (y + 1) * width * 4]
    rows.append(b"\0" + b"".join(bytes((row[x + 2], row[x + 1], row[x])) for x in range(0, len(row), 4)))
def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
open(sys.argv[2], "wb").write(png)
PYTHON
echo "$out"
