#!/bin/sh
# Frame steps and seeks of the movie player on a one-minute PAL DV clip and on
# its "Medium (H.264 15fps)"-like preview (libx264 400 kbit/s, 320 x 240,
# 15 fps, key frame every 30), and the seek against ffmpeg decoding one frame
# of the same preview after -ss, run once per seek (the way a tool would show
# a frame); prints the ratio (ours / ffmpeg).
#   bench/playback_vs_ffmpeg.sh [BUILD_DIR]
set -eu
build=${1:-build}
tool="$build/bench/bench_playback"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 60 -ac 2 -target pal-dv -y "$work/clip.dv"
ffmpeg -v error -y -i "$work/clip.dv" -c:v libx264 -b:v 400k -s 320x240 -r 15 -g 30 \
    -c:a aac -b:a 128k "$work/preview.mov"

"$tool" "$work/clip.dv" "$work/preview.mov" --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
awk -F, '/^"BM_/ { gsub(/"/, "", $1); printf "%-22s %8.2f ms\n", $1, $3 }' "$work/ours.csv"
ours=$(awk -F, '/^"BM_SeekH264"/ { print $3 }' "$work/ours.csv")

now() { date +%s.%N; }
runs=20
start=$(now)
i=0
while [ $i -lt $runs ]; do
    t=$(awk -v i=$i 'BEGIN { srand(i + 1); printf "%.3f", rand() * 59 }')
    ffmpeg -v error -ss "$t" -i "$work/preview.mov" -frames:v 1 -f null - 
    i=$((i + 1))
done
theirs=$(awk -v a="$(now)" -v b="$start" -v n=$runs 'BEGIN { print (a - b) * 1000 / n }')
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "seek H.264: %.2f ms   ffmpeg -ss, one frame: %.2f ms   ratio: %.3f\n", o, t, o / t }'
