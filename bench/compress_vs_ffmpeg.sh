#!/bin/sh
# Times the previews of 16 one-minute PAL DV clips made with the
# "Medium (H.264 15fps)" setting through the Compress sheet's worker (clip
# after clip, as the sheet runs) against the ffmpeg command of
# preview_vs_ffmpeg.sh run on the 16 files one after another, and prints the
# ratio (ours / ffmpeg).
#   bench/compress_vs_ffmpeg.sh [BUILD_DIR] [CLIPS]
set -eu
build=${1:-build}
clips=${2:-16}
tool="$build/bench/rq_compress_tool"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/footage" "$work/theirs"

ffmpeg -v error -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 60 -ac 2 -target pal-dv -y "$work/clip.dv"
i=1
while [ $i -le "$clips" ]; do
    cp "$work/clip.dv" "$work/footage/clip$i.dv"
    i=$((i + 1))
done
rm "$work/clip.dv"

now() { date +%s.%N; }

start=$(now)
HOME="$work/home" "$tool" "$work/footage" "Medium (H.264 15fps)" >/dev/null
ours=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

start=$(now)
for f in "$work"/footage/*.dv; do
    ffmpeg -v error -y -i "$f" -c:v libx264 -b:v 400k -s 320x240 -r 15 -g 30 \
        -c:a aac -b:a 128k "$work/theirs/$(basename "$f" .dv).mov"
done
theirs=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

awk -v o="$ours" -v t="$theirs" -v n="$clips" \
    'BEGIN { printf "%d previews: %.2f s   ffmpeg one after another: %.2f s   ratio: %.2f\n", n, o, t, o / t }'
