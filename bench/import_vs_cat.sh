#!/usr/bin/env bash
# Times importing a folder of DV files into a tape (no previews) against
# reading the same bytes once with cat, and prints the ratio.
#
#   bench/import_vs_cat.sh [build dir] [files] [seconds per file]
#
# The folder is made by the fixture builder (raw PAL DV with timecode and
# recording date packs). Both commands read from the page cache (the folder is
# read once before timing); each is timed on its best of three runs, and the
# import is timed with and without start/stop detection.
set -euo pipefail

build=${1:-build}
files=${2:-20}
seconds=${3:-60}
bin="$build/bench/bench_clip_import"
[[ -x "$bin" ]] || { echo "build $bin first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --make "$work/footage" "$files" "$seconds"
cat "$work"/footage/*.dv > /dev/null
echo "folder: $files files of $seconds s, $(( $(du -sb "$work/footage" | cut -f1) / 1048576 )) MiB"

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

readall() { cat "$work"/footage/*.dv > /dev/null; }
cat_time=$(best readall)
import_time=$(best "$bin" --import "$work/footage")
detect_time=$(best "$bin" --import "$work/footage" --detect)
printf 'cat > /dev/null      %8.3f s\n' "$cat_time"
printf 'import               %8.3f s   ratio %.2f\n' "$import_time" "$(awk -v a="$import_time" -v b="$cat_time" 'BEGIN { print a / b }')"
printf 'import with detect   %8.3f s   ratio %.2f\n' "$detect_time" "$(awk -v a="$detect_time" -v b="$cat_time" 'BEGIN { print a / b }')"
