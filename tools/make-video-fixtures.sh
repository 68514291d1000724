#!/usr/bin/env bash
# Makes the small video fixtures in tests/data/video (needs Debian's ffmpeg):
# - rates/: every container the README names with the codecs it usually carries, at 23.976, 24,
#   25, 29.97, 30, 50 and 59.94 frames per second where ffmpeg can write the pair. Each is named
#   CONTAINER-CODEC-RATE.EXT, RATE as NUMERATOR_DENOMINATOR, and kept only when ffprobe reads
#   back the rate it was made with (DV, for one, silently turns other rates into 25).
# - beside them: the files other tests name, a short Matroska file at 120 frames per second, one with sound only, a file
#   that changes from 30 to 15 frames per second, and the MP4 index bomb (by
#   make_index_bomb.py).
# Then copies them all to the video-rate fuzz target's seeds. Run by hand when a fixture must
# change; the files are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/video"
rates_out="$out/rates"
rm -rf "$rates_out"
mkdir -p "$rates_out"
common=(-hide_banner -loglevel error -y)
output=(-map_metadata -1 -fflags +bitexact -flags:v +bitexact)

# How each codec is asked for as small a file as it writes.
declare -A codec_options=(
    [h264]="-c:v libx264 -preset medium -crf 51 -bf 2 -g 250"
    [mpeg4]="-c:v mpeg4 -q:v 31 -g 250"
    [mpeg2]="-c:v mpeg2video -q:v 31 -g 15"
    [vp8]="-c:v libvpx -b:v 20k -deadline realtime -cpu-used 8"
    [vp9]="-c:v libvpx-vp9 -b:v 20k -deadline realtime -cpu-used 8"
    [theora]="-c:v libtheora -q:v 0"
    [wmv2]="-c:v wmv2 -q:v 31"
    [rv10]="-c:v rv10 -q:v 31"
    [dv]="-c:v dvvideo"
)
# CONTAINER EXTENSION CODEC...
containers=(
    "matroska mkv h264 mpeg4 vp9"
    "webm webm vp8 vp9"
    "mp4 mp4 h264 mpeg4"
    "mov mov h264 mpeg4"
    "avi avi h264 mpeg4"
    "mpeg mpg mpeg2"
    "mpegts ts h264 mpeg2"
    "flv flv h264"
    "ogg ogv theora vp8"
    "asf wmv h264 wmv2"
    "nut nut h264 mpeg4"
    "mxf mxf mpeg2"
    "dv dv dv"
    "rm rm rv10"
)
rates=(24000/1001 24 25 30000/1001 30 50 60000/1001)

# The picture a codec can take: DV's frame is fixed by its rate, Theora's is at least 32x32, the
# others take 16x16 (RealVideo and MPEG-2 in MXF want whole macroblocks, which 16x16 is).
picture_size() {
    local codec="$1" rate="$2"
    if [ "$codec" = theora ]; then
        echo "32x32 yuv420p"
    elif [ "$codec" != dv ]; then
        echo "16x16 yuv420p"
    elif [ "$rate" = 25 ]; then
        echo "720x576 yuv420p"
    elif [ "$rate" = 30000/1001 ]; then
        echo "720x480 yuv411p"
    else
        echo "1280x720 yuv422p"
    fi
}

# True when the file's rate, as ffprobe reads it, is within 0.001 of the one asked for.
has_rate() {
    local file="$1" rate="$2" read_rate
    read_rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate \
        -of csv=p=0 "$file") || return 1
    awk -v a="$rate" -v b="$read_rate" 'BEGIN {
        split(a, x, "/"); split(b, y, "/");
        if (x[2] == "") x[2] = 1; if (y[2] == "") y[2] = 1;
        d = x[1] / x[2] - y[1] / y[2]; exit !(y[2] > 0 && d < 0.001 && d > -0.001) }'
}

for entry in "${containers[@]}"; do
    read -r format ext codecs <<<"$entry"
    for codec in $codecs; do
        for rate in "${rates[@]}"; do
            read -r size pixels <<<"$(picture_size "$codec" "$rate")"
            # One frame is enough for DV (its frames are large); the others get half a second,
            # so that containers whose rate comes from the first packets have some.
            seconds=0.5
            [ "$codec" = dv ] && seconds=0.04
            file="$rates_out/$format-$codec-${rate//\//_}.$ext"
            # shellcheck disable=SC2086 # the codec's options are words
            if ! ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=$size:r=$rate:d=$seconds" \
                ${codec_options[$codec]} -pix_fmt "$pixels" -r "$rate" -f "$format" \
                "${output[@]}" "$file" 2>/dev/null || ! has_rate "$file" "$rate"; then
                echo "not made: $format $codec $rate"
                rm -f "$file"
            fi
        done
    done
done

# The files the other tests name: Matroska, MP4 and AVI at four rates, and containers whose rate
# comes from the first packets.
for rate in 24000/1001 25 30000/1001 50; do
    name="${rate//\//_}"
    for ext in mkv mp4 avi; do
        ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=$rate:d=1" \
            -c:v mpeg4 -q:v 31 -g 1000 "${output[@]}" "$out/rate_$name.$ext"
    done
done
for entry in "mpegts mpeg2video 25 0.3" "mpeg mpeg2video 30000/1001 0.5" "flv flv 25 1" \
    "asf wmv2 25 1"; do
    read -r format codec rate seconds <<<"$entry"
    ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=$rate:d=$seconds" \
        -c:v "$codec" -g 1000 -f "$format" "${output[@]}" "$out/rate_${rate//\//_}.$format"
done
# Beyond the range a conversion takes.
ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=120:d=0.2" \
    -c:v mpeg4 -q:v 31 -g 1000 "${output[@]}" "$out/rate_120.mkv"
ffmpeg "${common[@]}" -f lavfi -i "anullsrc=r=8000:cl=mono" -t 0.2 -c:a pcm_s16le \
    "${output[@]}" "$out/sound_only.mkv"
# Variable frame rate: a second at 30 frames per second, then one at 15.
ffmpeg "${common[@]}" -f lavfi -i "color=c=gray:s=16x16:r=30:d=1" \
    -f lavfi -i "color=c=gray:s=16x16:r=15:d=1" \
    -filter_complex "[0:v][1:v]concat=n=2:v=1[v]" -map "[v]" -fps_mode vfr \
    -c:v libx264 -crf 51 "${output[@]}" "$out/variable_30_then_15.mp4"

python3 "$out/make_index_bomb.py" "$out/index_bomb.mp4"

# The video-rate fuzz target starts from the same files.
seeds="$out/../../../fuzz/corpus/fuzz_video_rate"
mkdir -p "$seeds"
find "$out" -type f ! -name '*.py' -exec cp {} "$seeds"/ \;
