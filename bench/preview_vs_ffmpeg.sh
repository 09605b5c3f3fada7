#!/bin/sh
# Times the preview movie of a one-minute PAL DV clip made with the
# "Medium (H.264 15fps)" setting against the ffmpeg command that makes the same
# movie (libx264 at 400 kbit/s, 320 x 240, 15 frames a second, key frame every
# 30, AAC at 128 kbit/s) from the same file, and prints the ratio (ours / ffmpeg).
#   bench/preview_vs_ffmpeg.sh [BUILD_DIR]
set -eu
build=${1:-build}
tool="$build/bench/rq_preview_tool"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 60 -ac 2 -target pal-dv -y "$work/clip.dv"

now() { date +%s.%N; }

start=$(now)
"$tool" "$work/clip.dv" "$work/ours" "Medium (H.264 15fps)" >/dev/null 2>&1
ours=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

start=$(now)
ffmpeg -v error -y -i "$work/clip.dv" -c:v libx264 -b:v 400k -s 320x240 -r 15 -g 30 \
    -c:a aac -b:a 128k "$work/theirs.mov"
theirs=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "preview: %.2f s   ffmpeg: %.2f s   ratio: %.2f\n", o, t, o / t }'
