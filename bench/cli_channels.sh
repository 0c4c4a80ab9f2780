#!/usr/bin/env bash
# pelnatro-cli channels over a large generated catalogue, against one grep -c over the same
# file: the best of several runs of each (the file in the page cache), and their ratio.
#
# Usage: bench/cli_channels.sh [build folder] [items] [runs]
#   build folder  default build/startup-bench (configured as Release when new; the CLI and
#                 mainform_guibench, which writes the catalogue, are brought up to date)
#   items         default 118000 (about 54 MB)
#   runs          default 7
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build/startup-bench}")
items=${2:-118000}
runs=${3:-7}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELNATRO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target pelnatro-cli mainform_guibench --parallel 2 >/dev/null

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/mainform_guibench" --write-catalogue "$folder/DataTV.xml" \
    "$items"

# The best wall time of a command over the runs, in milliseconds.
best() {
    local fastest="" start elapsed
    for _ in $(seq 1 "$runs"); do
        start=$EPOCHREALTIME
        "$@" >/dev/null
        elapsed=$(echo "($EPOCHREALTIME - $start) * 1000" | bc)
        if [ -z "$fastest" ] || (($(echo "$elapsed < $fastest" | bc))); then
            fastest=$elapsed
        fi
    done
    printf '%.1f' "$fastest"
}

cat "$folder/DataTV.xml" >/dev/null  # into the page cache
grep_ms=$(best grep -c "<Record>" "$folder/DataTV.xml")
cli_ms=$(best "$build/bin/pelnatro-cli" --folder "$folder" channels)
echo "grep -c:               $grep_ms ms"
echo "pelnatro-cli channels: $cli_ms ms"
echo "ratio:                 $(echo "scale=1; $cli_ms / $grep_ms" | bc)"
