#!/usr/bin/env bash
# Times our DV metadata reader against ffprobe -show_frames and mediainfo on
# the same long raw DV file, and prints the ratios.
#
#   bench/dv_metadata_vs_peers.sh [build dir] [minutes of footage]
#
# The file is made by the fixture builder (10 seconds of PAL DV with timecode
# and recording date packs) and scaled to length by repeating it. Every tool
# reads it from the page cache; each is timed on its best of three runs.
set -euo pipefail

build=${1:-build}
minutes=${2:-3}
bin="$build/bench/bench_dv_metadata"
[[ -x "$bin" ]] || { echo "build $bin first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed="$work/seed.dv"
file="$work/long.dv"
"$bin" --make "$seed" 250
: > "$file"
for ((i = 0; i < minutes * 6; i++)); do cat "$seed" >> "$file"; done
rm -f "$seed"
cat "$file" > /dev/null
frames=$(( $(stat -c %s "$file") / 144000 ))
echo "file: $frames PAL frames ($minutes min, $(( $(stat -c %s "$file") / 1048576 )) MiB)"

best() {  # best wall time of three runs of the command, in seconds
    local best="" start end took
    for _ in 1 2 3; do
        start=$EPOCHREALTIME
        "$@" > /dev/null 2>&1
        end=$EPOCHREALTIME
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        if [[ -z "$best" ]] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
    done
    echo "$best"
}

ours=$(best "$bin" --read-all "$file")
"$bin" --read-all "$file"
printf '%-32s %8.3f s\n' "reelquill reader" "$ours"
for peer in ffprobe mediainfo; do
    if ! command -v "$peer" > /dev/null; then
        echo "$peer: not installed"
        continue
    fi
    if [[ $peer == ffprobe ]]; then
        took=$(best ffprobe -v error -show_frames "$file")
    else
        took=$(best mediainfo --ParseSpeed=1 --Full "$file")
    fi
    printf '%-32s %8.3f s   %6.1fx our time\n' "$peer" "$took" "$(awk -v t="$took" -v o="$ours" 'BEGIN { print t / o }')"
done
