#!/usr/bin/env bash
# Makes the small video fixtures in tests/data/video: one second of 16x16 grey frames in
# Matroska, MP4 and AVI at four frame rates, a short Matroska file at 120 frames per second, a
# Matroska file with sound only, short MPEG transport and program streams, FLV and ASF files, and
# the MP4 index bomb (by make_index_bomb.py beside them); then copies them to the video-rate fuzz
# target's seeds. Run by hand when a fixture must change;
# the files are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/video"
mkdir -p "$out"
common=(-hide_banner -loglevel error -y)
output=(-map_metadata -1 -fflags +bitexact -flags:v +bitexact)

for rate in 24000/1001 25 30000/1001 50; do
    name="${rate//\//_}"
    for ext in mkv mp4 avi; do
        ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=$rate:d=1" \
            -c:v mpeg4 -q:v 31 -g 1000 "${output[@]}" "$out/rate_$name.$ext"
    done
done
# Beyond the range a conversion takes.
ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=120:d=0.2" \
    -c:v mpeg4 -q:v 31 -g 1000 "${output[@]}" "$out/rate_120.mkv"
ffmpeg "${common[@]}" -f lavfi -i "anullsrc=r=8000:cl=mono" -t 0.2 -c:a pcm_s16le \
    "${output[@]}" "$out/sound_only.mkv"

# Containers that state no rate in their headers: it comes from the first packets.
for entry in "mpegts mpeg2video 25 0.3" "mpeg mpeg2video 30000/1001 0.5" "flv flv 25 1" \
    "asf wmv2 25 1"; do
    read -r format codec rate seconds <<<"$entry"
    ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=$rate:d=$seconds" \
        -c:v "$codec" -g 1000 -f "$format" "${output[@]}" "$out/rate_${rate//\//_}.$format"
done

python3 "$out/make_index_bomb.py" "$out/index_bomb.mp4"

# The video-rate fuzz target starts from the same files.
seeds="$out/../../../fuzz/corpus/fuzz_video_rate"
mkdir -p "$seeds"
find "$out" -maxdepth 1 -type f ! -name '*.py' -exec cp {} "$seeds"/ \;
